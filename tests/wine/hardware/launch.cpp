// wine_launch.exe: starts a program with wine_hardware.dll (the file beside
// the launcher) loaded before its entry point, so the program finds the
// suite's graphics board behind its own in/out/cli/sti and display-driver
// escape. One launcher per architecture: the i686 one for 32-bit programs
// (under Wine's WoW64 mode), the x86_64 one for 64-bit programs.
//
//   wine_launch.exe PROGRAM [ARGUMENTS...]
//       starts PROGRAM suspended, loads the library into it, lets it run,
//       waits for it and exits with its exit code (125 when it cannot start
//       it or load the library).
//   wine_launch.exe --into PID
//       loads the library into process PID, which its caller created
//       suspended and resumes itself; exits 0 when the library is loaded.
//
// The board is set by the environment the program inherits:
//   LUMIVEX_BOARD_DUMP=FILE     the board's state after each palette and
//                               change of register 0xE0 (board_dump.h format)
//   LUMIVEX_BOARD_TRACE=FILE    its first port accesses and interrupt-flag
//                               changes, and how many DAC writes fell outside
//                               blanking (tests/wine/hardware/board_files.cpp)
//   LUMIVEX_BOARD_FAULTS=FILE   a line for each instruction or port the board
//                               cannot serve (a test fails when it is there)
//   LUMIVEX_BOARD_DRIVER=none   the display driver answers no escape
//   LUMIVEX_BOARD_REPLY_XX=RESULT[,HEXBYTES[,ERROR]]
//                               the reply of driver function XX (IC, MS, BV,
//                               ID, VG), e.g. LUMIVEX_BOARD_REPLY_ID=1,0100165D
//                               for chip id 0x5D16
//   LUMIVEX_BOARD_SIGNATURE=XY  what sequencer registers 0x11 and 0x12 read
//                               (the board's signature, "KT" unless set)
//   LUMIVEX_DISPLAY_BITS=N      32-bit programs only: the colour depth
//                               GetDeviceCaps reports (the X screen's unless set)
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

std::string LibraryPath() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string own(path, length);
    return own.substr(0, own.find_last_of("\\/") + 1) + "wine_hardware.dll";
}

// LoadLibraryA in the other process's own thread; kernel32 sits at the same
// address in every process of one architecture.
bool Inject(HANDLE process) {
    std::string library = LibraryPath();
    if (GetFileAttributesA(library.c_str()) == INVALID_FILE_ATTRIBUTES) {
        fprintf(stderr, "wine_launch: no %s\n", library.c_str());
        return false;
    }
    void* remote =
        VirtualAllocEx(process, NULL, library.size() + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    SIZE_T written = 0;
    if (remote == NULL ||
        !WriteProcessMemory(process, remote, library.c_str(), library.size() + 1, &written)) {
        fprintf(stderr, "wine_launch: cannot write into the process (%lu)\n", GetLastError());
        return false;
    }
    LPTHREAD_START_ROUTINE load = (LPTHREAD_START_ROUTINE)(void*)GetProcAddress(
        GetModuleHandleA("kernel32.dll"), "LoadLibraryA");
    HANDLE thread = CreateRemoteThread(process, NULL, 0, load, remote, 0, NULL);
    if (thread == NULL) {
        fprintf(stderr, "wine_launch: cannot start a thread in the process (%lu)\n",
                GetLastError());
        return false;
    }
    DWORD loaded = 0;
    bool done = WaitForSingleObject(thread, 60000) == WAIT_OBJECT_0 &&
                GetExitCodeThread(thread, &loaded) && loaded != 0;
    CloseHandle(thread);
    if (!done) {
        fprintf(stderr, "wine_launch: the process did not load %s\n", library.c_str());
    }
    return done;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--into") == 0) {
        DWORD id = (DWORD)strtoul(argv[2], NULL, 10);
        HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, id);
        if (process == NULL) {
            fprintf(stderr, "wine_launch: no process %lu\n", id);
            return 125;
        }
        bool ok = Inject(process);
        CloseHandle(process);
        return ok ? 0 : 125;
    }
    if (argc < 2 || argv[1][0] == '-') {
        fprintf(stderr, "usage: wine_launch PROGRAM [ARGUMENTS...] | --into PID\n");
        return 125;
    }
    // The program's command line: the launcher's own, less its first word.
    const char* line = GetCommandLineA();
    if (*line == '"') {
        line = strchr(line + 1, '"');
        line = line != NULL ? line + 1 : "";
    } else {
        while (*line != '\0' && *line != ' ' && *line != '\t') {
            ++line;
        }
    }
    while (*line == ' ' || *line == '\t') {
        ++line;
    }
    std::string commandLine = line;
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    if (!CreateProcessA(NULL, &commandLine[0], NULL, NULL, TRUE, CREATE_SUSPENDED, NULL, NULL,
                        &startup, &info)) {
        fprintf(stderr, "wine_launch: cannot start %s (%lu)\n", argv[1], GetLastError());
        return 125;
    }
    if (!Inject(info.hProcess)) {
        TerminateProcess(info.hProcess, 125);
        return 125;
    }
    ResumeThread(info.hThread);
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 125;
    GetExitCodeProcess(info.hProcess, &code);
    return (int)code;
}
