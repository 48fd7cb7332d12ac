// The board-model build's state file, read by the Wine suite.
#include "platform/win32.h"

#include <string>

#include "platform/adapter_model/board_dump.h"
#include "platform/win_model/model_board.h"

namespace {

// Puts the temporary file in place of the state file. The replacing rename
// exists on the NT family (where this build runs); the first Windows 95 has
// only a plain rename, so there the old file goes first.
BOOL ReplaceFile(const char* from, const char* to) {
    typedef BOOL(WINAPI * MoveFileExProc)(LPCSTR, LPCSTR, DWORD);
    MoveFileExProc moveEx = reinterpret_cast<MoveFileExProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("KERNEL32"), "MoveFileExA")));
    if (moveEx != NULL && moveEx(from, to, MOVEFILE_REPLACE_EXISTING)) {
        return TRUE;
    }
    DeleteFileA(to);
    return MoveFileA(from, to);
}

} // namespace

void WriteModelBoardFile() {
    static bool looked = false;
    static char path[MAX_PATH];
    if (!looked) {
        looked = true;
        DWORD length = GetEnvironmentVariableA("LUMIVEX_BOARD_DUMP", path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH - 8) {
            path[0] = '\0';
        }
    }
    if (path[0] == '\0') {
        return;
    }
    std::string text = adapter_model::BoardDumpText(ModelBoard());
    std::string temporary = std::string(path) + ".tmp";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    BOOL ok = WriteFile(file, text.data(), (DWORD)text.size(), &written, NULL);
    ok = FlushFileBuffers(file) && ok;
    CloseHandle(file);
    // A reader sees the old file or the new one, never a part.
    if (!ok || written != text.size() || !ReplaceFile(temporary.c_str(), path)) {
        DeleteFileA(temporary.c_str());
    }
}
