#include "tests/wine/driver.h"

#include <stdarg.h>
#include <stdio.h>

#include <map>

namespace wine {

namespace {

Paths paths;
int failures = 0;
std::map<UINT, std::string> listened;
std::map<std::string, int> received;
HWND driverWindow = NULL;

// Every message send waits at most this long: a program that hangs fails
// the check that sent it.
constexpr UINT kSendTimeoutMs = 10000;

std::string menuLines;
long menuCount = -2; // -2: no answer

LRESULT CALLBACK DriverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const COPYDATASTRUCT* data = (const COPYDATASTRUCT*)lParam;
        menuCount = (long)(LONG_PTR)data->dwData;
        menuLines.assign((const char*)data->lpData, data->cbData);
        return TRUE;
    }
    auto it = listened.find(message);
    if (it != listened.end()) {
        received[it->second]++;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

const Paths& Where() {
    return paths;
}

void SetWhere(const Paths& where) {
    paths = where;
}

void Fail(const char* file, int line, const std::string& what) {
    failures++;
    const char* name = strrchr(file, '/');
    printf("FAILED %s:%d: %s\n", name != NULL ? name + 1 : file, line, what.c_str());
    fflush(stdout);
}

int Failures() {
    return failures;
}

std::string Format(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void Note(const std::string& line) {
    printf("%s\n", line.c_str());
    fflush(stdout);
}

HWND DriverWindow() {
    if (driverWindow == NULL) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DriverProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "LumivexWineDriver";
        RegisterClassA(&wc);
        // A hidden top-level window: broadcasts reach top-level windows only.
        driverWindow = CreateWindowExA(0, wc.lpszClassName, "lumivex wine driver", WS_POPUP, 0, 0,
                                       1, 1, NULL, NULL, wc.hInstance, NULL);
    }
    return driverWindow;
}

void Pump(DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        DWORD spent = GetTickCount() - start;
        if (spent >= ms) {
            return;
        }
        MsgWaitForMultipleObjects(0, NULL, FALSE, ms - spent, QS_ALLINPUT);
    }
}

HWND WaitWindow(const char* className, const char* title, DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        HWND window = FindWindowA(className, title);
        if (window != NULL && IsWindowVisible(window)) {
            return window;
        }
        if (window != NULL && className != NULL && strcmp(className, "TaskbarTrayClass") == 0) {
            return window; // the tray window is never shown
        }
        if (GetTickCount() - start >= ms) {
            return NULL;
        }
        Pump(20);
    }
}

bool WaitGone(HWND window, DWORD ms) {
    DWORD start = GetTickCount();
    while (IsWindow(window)) {
        if (GetTickCount() - start >= ms) {
            return false;
        }
        Pump(20);
    }
    return true;
}

Program& Program::operator=(Program&& other) noexcept {
    if (this != &other) {
        Kill(*this);
        info = other.info;
        running = other.running;
        other.running = false;
    }
    return *this;
}

Program::~Program() {
    Kill(*this);
}

Program Start(const std::string& exe, const std::string& arguments) {
    Program program;
    std::string path = paths.programs + "\\" + exe;
    std::string commandLine = "\"" + path + "\"";
    if (!arguments.empty()) {
        commandLine += " " + arguments;
    }
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    program.running = CreateProcessA(path.c_str(), line.data(), NULL, NULL, FALSE, CREATE_SUSPENDED,
                                     NULL, NULL, &startup, &program.info) != 0;
    REQUIRE(program.running, "cannot start " + path);
    // The launcher of the program's architecture loads the board into it.
    std::string launcher = paths.tools + "\\wine_launch.exe";
    std::string launch = "\"" + launcher + "\" --into " + std::to_string(program.info.dwProcessId);
    std::vector<char> launchLine(launch.begin(), launch.end());
    launchLine.push_back('\0');
    PROCESS_INFORMATION loader{};
    REQUIRE(CreateProcessA(launcher.c_str(), launchLine.data(), NULL, NULL, FALSE, 0, NULL, NULL,
                           &startup, &loader) != 0,
            "cannot start " + launcher);
    DWORD loaded = 1;
    bool ended = WaitForSingleObject(loader.hProcess, 60000) == WAIT_OBJECT_0;
    GetExitCodeProcess(loader.hProcess, &loaded);
    CloseHandle(loader.hProcess);
    CloseHandle(loader.hThread);
    REQUIRE(ended && loaded == 0, "the board library was not loaded into " + path);
    ResumeThread(program.info.hThread);
    return program;
}

long WaitExit(Program& program, DWORD ms) {
    if (!program.running) {
        return -1;
    }
    DWORD start = GetTickCount();
    while (WaitForSingleObject(program.info.hProcess, 0) == WAIT_TIMEOUT) {
        if (GetTickCount() - start >= ms) {
            return -1;
        }
        Pump(20);
    }
    DWORD code = 0;
    GetExitCodeProcess(program.info.hProcess, &code);
    CloseHandle(program.info.hProcess);
    CloseHandle(program.info.hThread);
    program.running = false;
    return (long)code;
}

void Kill(Program& program) {
    if (program.running) {
        TerminateProcess(program.info.hProcess, 99);
        WaitForSingleObject(program.info.hProcess, 5000);
        CloseHandle(program.info.hProcess);
        CloseHandle(program.info.hThread);
        program.running = false;
    }
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* ok) {
    DWORD_PTR result = 0;
    LRESULT sent =
        SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result);
    if (ok != nullptr) {
        *ok = sent != 0;
    }
    CHECK(sent != 0,
          Format("message %u to window %p was not handled in time", message, (void*)window));
    return (LRESULT)result;
}

std::string Text(HWND window) {
    char text[512];
    text[0] = '\0';
    Send(window, WM_GETTEXT, sizeof text, (LPARAM)text);
    text[sizeof text - 1] = '\0';
    return text;
}

std::string ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    CHECK(item != NULL, Format("control %d", id));
    return item != NULL ? Text(item) : "";
}

int ScrollPos(HWND dialog, int id) {
    HWND bar = GetDlgItem(dialog, id);
    CHECK(bar != NULL, Format("scroll bar %d", id));
    return (int)Send(bar, SBM_GETPOS, 0, 0);
}

bool ScrollBarEnabled(HWND dialog, int id) {
    HWND bar = GetDlgItem(dialog, id);
    CHECK(bar != NULL, Format("scroll bar %d", id));
    return IsWindowEnabled(bar) != 0;
}

bool Checked(HWND dialog, int id) {
    return Send(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Click(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    REQUIRE(button != NULL, Format("button %d", id));
    Send(button, BM_CLICK, 0, 0);
    Pump(50);
}

void Scroll(HWND dialog, int id, int code, int position) {
    HWND bar = GetDlgItem(dialog, id);
    REQUIRE(bar != NULL, Format("scroll bar %d", id));
    Send(dialog, WM_HSCROLL, MAKEWPARAM(code, (WORD)(short)position), (LPARAM)bar);
    Pump(20);
}

void Type(HWND dialog, int id, const std::string& text) {
    HWND box = GetDlgItem(dialog, id);
    REQUIRE(box != NULL, Format("edit box %d", id));
    Send(box, EM_SETSEL, 0, -1);
    for (char c : text) {
        Send(box, WM_CHAR, (WPARAM)(unsigned char)c, 1);
    }
    Pump(20);
}

std::vector<std::string> ChildTexts(HWND window) {
    std::vector<std::string> texts;
    for (HWND child = GetWindow(window, GW_CHILD); child != NULL;
         child = GetWindow(child, GW_HWNDNEXT)) {
        texts.push_back(Text(child));
    }
    return texts;
}

std::vector<MenuItem> ReadMenu(HWND menuWindow) {
    std::vector<MenuItem> items;
    // wine_hardware.dll hooked the program's thread when it was loaded.
    menuCount = -2;
    menuLines.clear();
    Send(menuWindow, RegisterWindowMessageA("Lumivex Wine Read Menu"), 0, (LPARAM)DriverWindow());
    REQUIRE(menuCount != -2, "the hook in the program did not answer");
    REQUIRE(menuCount >= 0, "the program's menu window has no menu");
    size_t at = 0;
    while (at < menuLines.size()) {
        size_t end = menuLines.find('\n', at);
        std::string line = menuLines.substr(at, end - at);
        at = end + 1;
        MenuItem item;
        char* rest = NULL;
        item.id = (UINT)strtoul(line.c_str(), &rest, 10);
        item.state = (UINT)strtoul(rest, &rest, 16);
        item.text = rest != NULL && *rest == ' ' ? rest + 1 : "";
        items.push_back(item);
    }
    CHECK_EQ_INT(items.size(), menuCount);
    return items;
}

void ListenFor(const char* name) {
    DriverWindow();
    listened[RegisterWindowMessageA(name)] = name;
}

int Received(const char* name) {
    Pump(100);
    return received[name];
}

void ResetReceived() {
    Pump(50);
    received.clear();
}

// The 32-bit programs see HKLM\\Software through its 32-bit view.
REGSAM View() {
    return paths.i686 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

void RegSet(const char* key, const char* name, const std::string& text) {
    HKEY handle;
    DWORD disposition;
    REQUIRE(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, (LPSTR) "", 0, KEY_ALL_ACCESS | View(),
                            NULL, &handle, &disposition) == ERROR_SUCCESS,
            key);
    RegSetValueExA(handle, name, 0, REG_SZ, (const BYTE*)text.c_str(), (DWORD)text.size() + 1);
    RegCloseKey(handle);
}

std::string RegGet(const char* key, const char* name) {
    HKEY handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | View(), &handle) != ERROR_SUCCESS) {
        return "(none)";
    }
    char data[256];
    DWORD size = sizeof data - 1;
    DWORD type = 0;
    LONG result = RegQueryValueExA(handle, name, NULL, &type, (BYTE*)data, &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS) {
        return "(none)";
    }
    data[size] = '\0';
    // The stored size includes the terminator: the text must end exactly there.
    std::string text(data);
    if (type != REG_SZ || size != text.size() + 1) {
        return "(not a terminated REG_SZ: " + text + ")";
    }
    return text;
}

bool RegKeyExists(const char* key) {
    HKEY handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | View(), &handle) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(handle);
    return true;
}

void RegCreate(const char* key) {
    HKEY handle;
    DWORD disposition;
    REQUIRE(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, (LPSTR) "", 0, KEY_ALL_ACCESS | View(),
                            NULL, &handle, &disposition) == ERROR_SUCCESS,
            key);
    RegCloseKey(handle);
}

void RegDeleteAll(const char* key) {
    HKEY handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS | View(), &handle) ==
        ERROR_SUCCESS) {
        RegDeleteTreeA(handle, NULL);
        RegCloseKey(handle);
    }
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key, View(), 0);
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteFileText(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    REQUIRE(file != INVALID_HANDLE_VALUE, "cannot write " + path);
    DWORD written = 0;
    WriteFile(file, text.data(), (DWORD)text.size(), &written, NULL);
    CloseHandle(file);
}

std::string ReadFileText(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return "";
    }
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, NULL) && got > 0) {
        text.append(buffer, got);
    }
    CloseHandle(file);
    return text;
}

std::string BoardFile() {
    return paths.out + "\\board.txt";
}

Board ReadBoard() {
    Board board;
    std::string text = ReadFileText(BoardFile());
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            break; // a line without its end: not a whole file
        }
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            first = false;
            if (line != "lumivex board") {
                return board;
            }
        } else if (line.rfind("register E0 ", 0) == 0) {
            board.control = (int)strtol(line.c_str() + 12, NULL, 16);
        } else if (line.rfind("palette256 ", 0) == 0) {
            board.palette256 = line.substr(11);
        } else if (line.rfind("palette32 ", 0) == 0) {
            board.palette32 = line.substr(10);
        } else if (line.rfind("port ", 0) == 0) {
            board.ports.push_back(line);
        } else if (line.rfind("write ", 0) == 0) {
            board.writes.push_back(line);
        } else if (line == "end") {
            board.whole = true;
        }
    }
    return board;
}

std::string TraceFile() {
    return paths.out + "\\trace.txt";
}

std::string FaultsFile() {
    return paths.out + "\\faults.txt";
}

Trace ReadTrace() {
    Trace trace;
    std::string text = ReadFileText(TraceFile());
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            break;
        }
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (sscanf(line.c_str(), "dac entries %ld unblanked %ld", &trace.dacEntries,
                   &trace.dacUnblanked) != 2) {
            trace.events.push_back(line);
        }
    }
    return trace;
}

void Screenshot(const char* name, HWND repaint) {
    if (paths.i686) {
        return;
    }
    if (repaint != NULL) {
        RedrawWindow(repaint, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    // Let the program paint (a busy machine paints slowly), then ask the
    // script for a picture of the screen.
    Pump(1000);
    std::string folder = paths.out + "\\screenshots";
    CreateDirectoryA(folder.c_str(), NULL);
    std::string request = folder + "\\" + name + ".request";
    std::string picture = folder + "\\" + name + ".png";
    DeleteFileA(picture.c_str());
    WriteFileText(request, name);
    DWORD start = GetTickCount();
    while (!FileExists(picture) && GetTickCount() - start < 20000) {
        Pump(50);
    }
    CHECK(FileExists(picture), "no screenshot " + picture);
}

} // namespace wine
