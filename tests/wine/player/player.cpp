// wine_player.exe: plays a session file on the real lumivex under Wine and
// prints the same transcript as the simulator's run of it. It works lumivex
// only from outside, as the user, the companion panel and the system would
// (windows by class, clicks, keys, scroll messages, broadcasts, the registry,
// the board's file), and reads the tooltip and the padlock inside lumivex with
// its helper library (probe.cpp).
//
//   wine_player.exe PROGRAM BOARD SESSION NAME BPP PICTURES
//   (LUMIVEX_PLAYER_LAUNCHER names the suite's wine_launch.exe, which loads
//   the board's library into lumivex)
//     PROGRAM   lumivex's executable (Windows path)
//     BOARD     the board file lumivex writes (LUMIVEX_BOARD_DUMP)
//     SESSION   the session file; NAME the name printed for it
//     BPP       the depth the screen was started at
//     PICTURES  the folder for picture lines ("-": pictures are not taken)
// Exits with lumivex's exit code, 2 on a bad session, 3 when the session
// cannot go on (as the simulator's run does).
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/session.h"
#include "tests/wine/driver.h"

namespace {

using host::SessionAction;
using Kind = SessionAction::Kind;

const char* const kCorrectionKey = "Software\\Veridane\\Corvantis";
const char* const kUtilityKey = "Software\\Veridane\\Lumivex";
const char* const kTrayClass = "TaskbarTrayClass";
const char* const kMenuClass = "#32768";
constexpr UINT kTrayNotify = WM_USER + 101;
constexpr UINT kTrayId = 101;

wine::Program lumivex;
HWND tray = NULL;
std::string boardFile;
std::string picturesFolder;
std::string currentLine;
std::vector<wine::MenuItem> lastMenu;
bool menuSeen = false;
bool ended = false;

// ---------------------------------------------------------------------------
// Output.

void Print(const std::string& text) {
    fputs(text.c_str(), stdout);
    fflush(stdout);
}

[[noreturn]] void Stop(const std::string& why) {
    fflush(stdout);
    fprintf(stderr, "lumivex: the session stopped: %s%s\n",
            currentLine.empty() ? "" : ("line \"" + currentLine + "\": ").c_str(), why.c_str());
    fflush(stderr);
    wine::Kill(lumivex);
    ExitProcess(3);
}

// The program's ANSI text as UTF-8, as the simulator prints it.
std::string Shown(const std::string& ansi) {
    if (ansi.empty()) {
        return ansi;
    }
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), NULL, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), &wide[0], n);
    int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, NULL, 0, NULL, NULL);
    std::string out(m, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, &out[0], m, NULL, NULL);
    return out;
}

std::string Quoted(const std::string& ansi) {
    return "\"" + Shown(ansi) + "\"";
}

// ---------------------------------------------------------------------------
// lumivex's windows.

DWORD LumivexProcessId() {
    return lumivex.running ? lumivex.info.dwProcessId : 0;
}

std::string Probe(HWND window, int what);

bool IsMessageBox(HWND window) {
    // A message box is a dialog whose procedure is the system's.
    return Probe(window, 3) == "system";
}

struct WindowSearch {
    const char* className;
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
    auto* s = (WindowSearch*)data;
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == s->pid && strcmp(name, s->className) == 0 && IsWindowVisible(window)) {
        s->found.push_back(window);
    }
    return TRUE;
}

// lumivex's visible top-level windows of a class, front to back.
std::vector<HWND> WindowsOf(const char* className) {
    WindowSearch search{className, LumivexProcessId(), {}};
    EnumWindows(CollectWindow, (LPARAM)&search);
    return search.found;
}

// The innermost dialog or message box: the one that is enabled.
HWND OpenBox() {
    for (HWND window : WindowsOf("#32770")) {
        if (IsWindowEnabled(window)) {
            return window;
        }
    }
    return NULL;
}

HWND OpenMenu() {
    std::vector<HWND> menus = WindowsOf(kMenuClass);
    return menus.empty() ? NULL : menus.front();
}

// Lets lumivex handle what was posted: a sent message is handled when its
// thread next asks for messages, that is after the message it is handling.
void Settle() {
    wine::Pump(30);
    for (int i = 0; i < 2 && tray != NULL && IsWindow(tray); ++i) {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(tray, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
        wine::Pump(15);
    }
}

HWND DialogOrStop() {
    HWND box = OpenBox();
    if (box == NULL || IsMessageBox(box)) {
        Stop(box == NULL ? "no dialog is open" : "it needs a dialog, but a message box is open");
    }
    return box;
}

HWND ControlOrStop(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (control == NULL) {
        Stop("the dialog has no control " + std::to_string(id));
    }
    return control;
}

// ---------------------------------------------------------------------------
// The helper library inside lumivex.

HWND answerWindow = NULL;
std::string answer;
bool answered = false;

LRESULT CALLBACK AnswerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* data = (const COPYDATASTRUCT*)lParam;
        answer.assign((const char*)data->lpData, data->cbData);
        answered = true;
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string ProbeLibrary() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string library(path, length);
    return library.substr(0, library.find_last_of('\\') + 1) + "wine_probe.dll";
}

// Asks the library inside lumivex, through a window of lumivex's thread.
std::string Probe(HWND window, int what) {
    if (answerWindow == NULL) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = AnswerProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "LumivexWinePlayerAnswers";
        RegisterClassA(&wc);
        answerWindow = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, NULL, NULL,
                                       wc.hInstance, NULL);
    }
    HMODULE module = LoadLibraryA(ProbeLibrary().c_str());
    auto hook = module != NULL ? (HOOKPROC)(void*)GetProcAddress(module, "ProbeHook") : NULL;
    if (hook == NULL) {
        return "(the probe library is missing)";
    }
    HHOOK handle =
        SetWindowsHookExA(WH_CALLWNDPROC, hook, module, GetWindowThreadProcessId(window, NULL));
    answered = false;
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, RegisterWindowMessageA("Lumivex Wine Probe"), (WPARAM)what,
                        (LPARAM)answerWindow, SMTO_NORMAL, 5000, &result);
    if (handle != NULL) {
        UnhookWindowsHookEx(handle);
    }
    return answered ? answer : "(no answer from inside lumivex)";
}

// Starts lumivex suspended and loads the library into it before its entry
// point runs, so the library sees the icon's first tip.
void StartLumivex(const std::string& exe) {
    SetEnvironmentVariableA("LUMIVEX_BOARD_DUMP", boardFile.c_str());
    DeleteFileA(boardFile.c_str());
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(exe.c_str(), &commandLine[0], NULL, NULL, FALSE, CREATE_SUSPENDED, NULL,
                        NULL, &startup, &lumivex.info)) {
        fprintf(stderr, "lumivex: cannot start %s (error %lu)\n", exe.c_str(), GetLastError());
        ExitProcess(2);
    }
    lumivex.running = true;
    // The board: the suite's launcher loads its library into the suspended
    // process first (it also reads the popup menu inside lumivex).
    char launcher[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("LUMIVEX_PLAYER_LAUNCHER", launcher, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        std::string line =
            "\"" + std::string(launcher) + "\" --into " + std::to_string(lumivex.info.dwProcessId);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        DWORD code = 125;
        if (CreateProcessA(launcher, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
            WaitForSingleObject(pi.hProcess, 60000);
            GetExitCodeProcess(pi.hProcess, &code);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        if (code != 0) {
            fprintf(stderr, "lumivex: the board's library was not loaded into lumivex\n");
            wine::Kill(lumivex);
            ExitProcess(3);
        }
    }
    std::string library = ProbeLibrary();
    void* remote = VirtualAllocEx(lumivex.info.hProcess, NULL, library.size() + 1,
                                  MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool loaded = false;
    if (remote != NULL && WriteProcessMemory(lumivex.info.hProcess, remote, library.c_str(),
                                             library.size() + 1, NULL)) {
        auto load = (LPTHREAD_START_ROUTINE)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                                  "LoadLibraryA");
        HANDLE thread = CreateRemoteThread(lumivex.info.hProcess, NULL, 0, load, remote, 0, NULL);
        if (thread != NULL) {
            loaded = WaitForSingleObject(thread, 20000) == WAIT_OBJECT_0;
            DWORD code = 0;
            loaded = loaded && GetExitCodeThread(thread, &code) && code != 0;
            CloseHandle(thread);
        }
    }
    if (!loaded) {
        fprintf(stderr, "lumivex: the probe library was not loaded before the entry point: "
                        "the tooltip cannot be read\n");
    }
    ResumeThread(lumivex.info.hThread);
    DWORD start = GetTickCount();
    while ((tray = FindWindowA(kTrayClass, NULL)) == NULL && GetTickCount() - start < 20000) {
        if (WaitForSingleObject(lumivex.info.hProcess, 0) == WAIT_OBJECT_0) {
            break;
        }
        wine::Pump(20);
    }
    if (tray != NULL) {
        WaitForInputIdle(lumivex.info.hProcess, 10000);
        Settle();
    }
}

// ---------------------------------------------------------------------------
// Observations, in the simulator's words.

void PrintTooltip() {
    if (tray == NULL || !IsWindow(tray)) {
        Print("tooltip: no icon in the notification area\n");
        return;
    }
    std::string tip = Probe(tray, 1);
    if (tip == "(no icon)") {
        Print("tooltip: no icon in the notification area\n");
    } else {
        Print("tooltip: " + Quoted(tip) + "\n");
    }
}

void PrintLastMenu() {
    if (!menuSeen) {
        Print("menu: no menu has been opened\n");
        return;
    }
    std::string out = "menu:\n";
    for (const wine::MenuItem& item : lastMenu) {
        if ((item.state & MF_SEPARATOR) != 0 || (item.text.empty() && item.id == 0)) {
            out += "  ----\n";
        } else {
            out += wine::Format("  %5u ", item.id) + Quoted(item.text) + "\n";
        }
    }
    Print(out);
}

std::string Mark(HWND dialog, int id, const char* on, const char* off) {
    return wine::Checked(dialog, id) ? on : off;
}

void PrintCorrectionDialog(HWND dialog, std::string* out) {
    *out += "  " + Mark(dialog, 1004, "[x] ", "[ ] ") + Shown(wine::ItemText(dialog, 1004)) + "\n";
    std::string padlock = Probe(GetDlgItem(dialog, 1005), 2);
    std::string picture = padlock == "closed"  ? "a closed padlock"
                          : padlock == "open"  ? "an open padlock"
                          : padlock == "none"  ? "no picture"
                          : padlock == "other" ? "a picture that is no padlock"
                                               : padlock;
    *out += "  lock button: " + picture + (wine::Checked(dialog, 1005) ? ", pressed in" : ", up") +
            "\n";
    *out += "  " + Mark(dialog, 1009, "(o) ", "( ) ") + Shown(wine::ItemText(dialog, 1009)) +
            "   " + Mark(dialog, 1010, "(o) ", "( ) ") + Shown(wine::ItemText(dialog, 1010)) + "\n";
    const char* const rows[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        *out += wine::Format("  %s scroll %4d  box \"%s\"%s\n", rows[i],
                             wine::ScrollPos(dialog, 1025 + i),
                             wine::ItemText(dialog, 1029 + i).c_str(),
                             wine::ScrollBarEnabled(dialog, 1025 + i) ? "" : "  (disabled)");
    }
}

void PrintOtherDialog(HWND dialog, std::string* out) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child != NULL;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) {
            continue;
        }
        char name[64] = "";
        GetClassNameA(child, name, sizeof name);
        LONG style = GetWindowLongA(child, GWL_STYLE);
        if (lstrcmpiA(name, "Button") == 0) {
            *out += "  [" + Shown(wine::Text(child)) + "]\n";
        } else if (lstrcmpiA(name, "Static") == 0) {
            if ((style & 0x1F) == SS_ICON) {
                *out += "  (the program's icon)\n";
            } else {
                *out += "  " + Quoted(wine::Text(child)) + "\n";
            }
        } else {
            *out += std::string("  ") + name + " " + Quoted(wine::Text(child)) + "\n";
        }
    }
}

void PrintDialog(const std::string& note) {
    HWND dialog = OpenBox();
    if (dialog == NULL || IsMessageBox(dialog)) {
        Print("dialog: none is open\n");
        return;
    }
    std::string out =
        "dialog " + Quoted(wine::Text(dialog)) + (note.empty() ? "" : " (" + note + ")") + ":\n";
    if (GetDlgItem(dialog, 1004) != NULL && GetDlgItem(dialog, 1025) != NULL) {
        PrintCorrectionDialog(dialog, &out);
    } else {
        PrintOtherDialog(dialog, &out);
    }
    // The About box is placed by the work area: it must be the simulator's,
    // the screen less a 28-pixel taskbar at the bottom (the probe keeps it so).
    std::string work = Probe(dialog, 5);
    std::string expected = wine::Format("0 0 %d %d", GetSystemMetrics(SM_CXSCREEN),
                                        GetSystemMetrics(SM_CYSCREEN) - 28);
    if (work != expected) {
        out += "  (lumivex's work area under Wine is " + work + ", not " + expected +
               ": the screen less a 28-pixel taskbar)\n";
    }
    Print(out);
}

void PrintRegistry() {
    std::string out = "registry:\n";
    bool any = false;
    for (const char* key : {kCorrectionKey, kUtilityKey}) {
        HKEY handle;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) {
            continue;
        }
        std::vector<std::pair<std::string, std::string>> values;
        for (DWORD i = 0;; ++i) {
            char name[256];
            DWORD nameSize = sizeof name;
            BYTE data[1024];
            DWORD dataSize = sizeof data - 1;
            DWORD type = 0;
            if (RegEnumValueA(handle, i, name, &nameSize, NULL, &type, data, &dataSize) !=
                ERROR_SUCCESS) {
                break;
            }
            data[dataSize] = 0;
            std::string text = type == REG_SZ ? "\"" + std::string((const char*)data) + "\""
                                              : std::string("(not text)");
            values.emplace_back(name, text);
        }
        RegCloseKey(handle);
        // In the order of the names without regard to case, as the simulator lists them.
        std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
            return lstrcmpiA(a.first.c_str(), b.first.c_str()) < 0;
        });
        for (const auto& [name, text] : values) {
            out += std::string("  HKLM\\") + key + " [" + name + "] = " + text + "\n";
            any = true;
        }
    }
    if (!any) {
        out += "  no correction values are stored\n";
    }
    Print(out);
}

const char* SourceName(int source) {
    switch (source) {
    case 0:
        return "no palette";
    case 1:
        return "the 256-entry palette";
    case 2:
        return "the 32-entry palette";
    default:
        return "an undefined source";
    }
}

std::string Entries(const std::string& hex, std::initializer_list<int> which) {
    std::string out;
    for (int i : which) {
        if (hex.size() < (size_t)(i + 1) * 6) {
            out += " (missing)";
            continue;
        }
        int rgb[3];
        for (int c = 0; c < 3; ++c) {
            rgb[c] = (int)strtol(hex.substr((size_t)i * 6 + (size_t)c * 2, 2).c_str(), NULL, 16);
        }
        out += wine::Format(" (%d,%d,%d)", rgb[0], rgb[1], rgb[2]);
    }
    return out;
}

void PrintBoard() {
    wine::Board board = wine::ReadBoard();
    if (!board.whole) {
        Print("board: lumivex has written no whole board file\n");
        return;
    }
    Print(wine::Format("board: register E0 = %02X: the desktop goes through %s, ", board.control,
                       SourceName(board.control & 3)) +
          "the video window through " + SourceName((board.control >> 2) & 3) + "\n" +
          "  256-entry palette, entries 0 64 128 192 255:" +
          Entries(board.palette256, {0, 64, 128, 192, 255}) + "\n" +
          "  32-entry palette, entries 0 8 16 24 31:" +
          Entries(board.palette32, {0, 8, 16, 24, 31}) + "\n");
}

// A picture of the whole screen, and of the open dialog or box cut out of
// it, taken by the script that runs the player (it watches for requests).
void TakePicture(const std::string& stem) {
    if (picturesFolder == "-") {
        Print("picture " + stem + ": no pictures here (" +
              "the program's drawing cannot be seen in this run)\n");
        return;
    }
    HWND box = OpenBox();
    if (box != NULL) {
        RedrawWindow(box, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    Settle();
    wine::Pump(300);
    std::string request = picturesFolder + "\\" + stem + ".request";
    // The request: the screen's size, then the open window's rectangle.
    std::string crop =
        wine::Format("%dx%d+0+0\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    RECT r;
    if (box != NULL && GetWindowRect(box, &r)) {
        crop +=
            wine::Format("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    }
    std::string done = picturesFolder + "\\" + stem + ".done";
    DeleteFileA(done.c_str());
    wine::WriteFileText(request, crop);
    DWORD start = GetTickCount();
    while (!wine::FileExists(done) && GetTickCount() - start < 30000) {
        wine::Pump(50);
    }
    std::string written = wine::ReadFileText(done);
    DeleteFileA(done.c_str());
    if (written.empty()) {
        Print("picture " + stem + ": nothing was written into " + picturesFolder + "\n");
    } else {
        Print("picture " + stem + ":\n" + written);
    }
}

void PrintMessageBox(HWND box) {
    std::string caption = wine::Text(box);
    std::string icon;
    std::string text;
    for (HWND child = GetWindow(box, GW_CHILD); child != NULL;
         child = GetWindow(child, GW_HWNDNEXT)) {
        char name[64] = "";
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, "Static") != 0) {
            continue;
        }
        if ((GetWindowLongA(child, GWL_STYLE) & 0x1F) == SS_ICON) {
            // The icon's handle is lumivex's: it is named inside lumivex.
            icon = Probe(child, 4);
        } else if (IsWindowVisible(child)) {
            text = wine::Text(child);
        }
    }
    std::string out = "message box " + Quoted(caption) + icon + ":\n";
    std::string shown = Shown(text);
    size_t at = 0;
    while (at <= shown.size() && !shown.empty()) {
        size_t end = shown.find('\n', at);
        std::string line =
            shown.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        out += "  " + line + "\n";
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    Print(out);
}

// ---------------------------------------------------------------------------
// Actions.

void SendChars(HWND box, const std::string& text) {
    for (unsigned char c : text) {
        wine::Send(box, WM_CHAR, (WPARAM)c, 1);
    }
}

void TypeInto(int id, bool all, const std::string& text) {
    HWND dialog = DialogOrStop();
    HWND box = ControlOrStop(dialog, id);
    if (!IsWindowEnabled(box)) {
        return;
    }
    // The click puts the caret at the end of the text.
    int length = (int)wine::Send(box, WM_GETTEXTLENGTH, 0, 0);
    wine::Send(box, EM_SETSEL, all ? 0 : length, all ? -1 : length);
    SendChars(box, text);
}

void Click(int id) {
    HWND dialog = DialogOrStop();
    HWND button = ControlOrStop(dialog, id);
    if (IsWindowEnabled(button)) {
        // The click as the button makes it from a mouse press and release.
        PostMessageA(button, BM_CLICK, 0, 0);
    }
}

// A key as the keyboard gives it: to the window with lumivex's focus.
void Key(UINT vk, char ch) {
    DialogOrStop();
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(lumivex.info.dwThreadId, &info);
    HWND target = info.hwndFocus != NULL ? info.hwndFocus : OpenBox();
    PostMessageA(target, WM_KEYDOWN, vk, 1);
    PostMessageA(target, WM_CHAR, (WPARAM)(unsigned char)ch, 1);
    PostMessageA(target, WM_KEYUP, vk, (LPARAM)0xC0000001u);
}

void ChooseMenu(UINT id) {
    HWND menu = OpenMenu();
    if (menu == NULL) {
        Stop("no menu is open");
    }
    int downs = 0;
    bool found = false;
    for (const wine::MenuItem& item : lastMenu) {
        if ((item.state & MF_SEPARATOR) != 0) {
            continue;
        }
        ++downs;
        if (item.id == id) {
            found = true;
            break;
        }
    }
    if (!found) {
        Stop("the open menu has no item " + std::to_string(id));
    }
    for (int i = 0; i < downs; ++i) {
        PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    }
    PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
    wine::WaitGone(menu, 5000);
    // A command opens its dialog or message box modally: wait until it is on
    // the screen (a command that opens nothing costs the bound).
    DWORD start = GetTickCount();
    while (OpenBox() == NULL && GetTickCount() - start < 3000 &&
           WaitForSingleObject(lumivex.info.hProcess, 0) == WAIT_TIMEOUT) {
        wine::Pump(20);
    }
}

void Display(int bits, int width, int height) {
    std::string note;
    int w = width != 0 ? width : GetSystemMetrics(SM_CXSCREEN);
    int h = height != 0 ? height : GetSystemMetrics(SM_CYSCREEN);
    if (width != 0 &&
        (width != GetSystemMetrics(SM_CXSCREEN) || height != GetSystemMetrics(SM_CYSCREEN))) {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        mode.dmPelsWidth = (DWORD)width;
        mode.dmPelsHeight = (DWORD)height;
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        LONG result = ChangeDisplaySettingsA(&mode, 0);
        wine::Pump(200);
        if (result != DISP_CHANGE_SUCCESSFUL) {
            Print(wine::Format("  (the X screen cannot be %dx%d here: it stays %dx%d)\n", width,
                               height, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN)));
            w = GetSystemMetrics(SM_CXSCREEN);
            h = GetSystemMetrics(SM_CYSCREEN);
        }
    }
    // The X server keeps its depth: the system's announcement of the new mode
    // is what lumivex acts on, and it is sent as the system sends it.
    DWORD_PTR result = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_DISPLAYCHANGE, (WPARAM)bits, MAKELPARAM(w, h),
                        SMTO_ABORTIFHUNG, 5000, &result);
}

void Panel(const SessionAction& a) {
    for (const auto& [name, text] : a.values) {
        wine::RegSet(kCorrectionKey, name.c_str(), text);
    }
    DWORD_PTR result = 0;
    SendMessageTimeoutA(
        HWND_BROADCAST,
        RegisterWindowMessageA(a.number == 0 ? "QV26 Gamma Changed" : "QV26 Chroma Changed"), 0, 0,
        SMTO_ABORTIFHUNG, 5000, &result);
}

void Answer(int button) {
    HWND box = OpenBox();
    if (box == NULL || !IsMessageBox(box)) {
        Stop(box == NULL ? "it needs a message box, but nothing is open"
                         : "it needs a message box, but a dialog is open");
    }
    HWND control = GetDlgItem(box, button);
    if (control == NULL) {
        Stop("the message box has no button " + std::to_string(button));
    }
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)control);
    wine::WaitGone(box, 5000);
}

void Quit() {
    if (tray == NULL || !IsWindow(tray)) {
        Stop("no top-level window of class \"TaskbarTrayClass\" exists");
    }
    PostMessageA(tray, WM_CLOSE, 0, 0);
    long code = wine::WaitExit(lumivex, 20000);
    if (code == -1) {
        Stop("lumivex did not end");
    }
    ended = true;
    Print(wine::Format("lumivex ended with exit code %ld\n", code));
    ExitProcess((UINT)code);
}

// A message box that has appeared since the last line is printed once, first
// thing on the next line, as the simulator's transcript has it.
void PrintNewMessageBox() {
    static HWND printed = NULL;
    HWND box = OpenBox();
    if (box != NULL && box != printed && IsMessageBox(box)) {
        printed = box;
        PrintMessageBox(box);
    }
}

void Play(const SessionAction& a) {
    currentLine = a.source;
    if (ended) {
        Stop("lumivex has ended");
    }
    PrintNewMessageBox();
    bool observation = a.kind == Kind::ShowTooltip || a.kind == Kind::ShowMenu ||
                       a.kind == Kind::ShowDialog || a.kind == Kind::ShowRegistry ||
                       a.kind == Kind::ShowBoard || a.kind == Kind::Picture || a.kind == Kind::Say;
    if (!observation) {
        Print("> " + a.source + "\n");
    }
    if (lumivex.running && WaitForSingleObject(lumivex.info.hProcess, 0) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(lumivex.info.hProcess, &code);
        Stop(wine::Format("lumivex has ended (exit code %lu)", code));
    }
    switch (a.kind) {
    case Kind::Tray:
        // The pointer on the icon, where the simulated taskbar has it.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 24, GetSystemMetrics(SM_CYSCREEN) - 14);
        PostMessageA(tray, kTrayNotify, kTrayId, (LPARAM)a.number);
        if (a.number == WM_LBUTTONDOWN && OpenBox() == NULL) {
            // The menu opens modally: it is read once it is there.
            HWND menu = wine::WaitWindow(kMenuClass, NULL, 3000);
            if (menu != NULL) {
                wine::Pump(100);
                lastMenu = wine::ReadMenu(menu);
                menuSeen = true;
            }
        }
        break;
    case Kind::Menu:
        ChooseMenu((UINT)a.number);
        break;
    case Kind::DismissMenu: {
        HWND menu = OpenMenu();
        if (menu == NULL) {
            Stop("no menu is open");
        }
        PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        wine::WaitGone(menu, 5000);
        break;
    }
    case Kind::Press:
        Click(a.number);
        break;
    case Kind::Check:
    case Kind::Uncheck: {
        HWND dialog = DialogOrStop();
        ControlOrStop(dialog, a.number);
        if (wine::Checked(dialog, a.number) != (a.kind == Kind::Check)) {
            Click(a.number);
        }
        break;
    }
    case Kind::Scroll: {
        HWND dialog = DialogOrStop();
        HWND bar = ControlOrStop(dialog, a.number);
        if (!IsWindowEnabled(bar)) {
            break;
        }
        bool thumb = a.code == SB_THUMBPOSITION || a.code == SB_THUMBTRACK;
        wine::Send(dialog, WM_HSCROLL, MAKEWPARAM(a.code, thumb ? (WORD)(short)a.position : 0),
                   (LPARAM)bar);
        if (a.code != SB_ENDSCROLL && IsWindow(bar)) {
            wine::Send(dialog, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), (LPARAM)bar);
        }
        break;
    }
    case Kind::Type:
        TypeInto(a.number, false, a.text);
        break;
    case Kind::Replace:
        TypeInto(a.number, true, a.text);
        break;
    case Kind::Clear:
        TypeInto(a.number, true, "\b");
        break;
    case Kind::Key:
        if (a.text == "enter") {
            Key(VK_RETURN, '\r');
        } else if (a.text == "esc") {
            Key(VK_ESCAPE, 0x1B);
        } else {
            Key(VK_TAB, '\t');
        }
        break;
    case Kind::Close:
        PostMessageA(DialogOrStop(), WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case Kind::Answer:
        Answer(a.number);
        break;
    case Kind::Pointer:
        SetCursorPos(a.x, a.y);
        break;
    case Kind::Display:
        Display(a.number, a.x, a.y);
        break;
    case Kind::Panel:
        Panel(a);
        break;
    case Kind::Quit:
        Quit();
        break;
    case Kind::Wait:
        break;
    case Kind::ShowTooltip:
        PrintTooltip();
        break;
    case Kind::ShowMenu:
        PrintLastMenu();
        break;
    case Kind::ShowDialog:
        PrintDialog(a.text);
        break;
    case Kind::ShowRegistry:
        PrintRegistry();
        break;
    case Kind::ShowBoard:
        PrintBoard();
        break;
    case Kind::Picture:
        TakePicture(a.text);
        break;
    case Kind::Say:
        Print(a.text + "\n");
        break;
    }
    Settle();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        fprintf(stderr, "usage: wine_player PROGRAM BOARD SESSION NAME BPP PICTURES\n");
        return 2;
    }
    std::string program = argv[1];
    boardFile = argv[2];
    picturesFolder = argv[6];
    wine::Paths where;
    where.out = boardFile.substr(0, boardFile.find_last_of('\\'));
    // lumivex's registry view is the player's: both are of one architecture.
    where.i686 = sizeof(void*) == 4;
    wine::SetWhere(where);
    std::vector<SessionAction> actions;
    std::string error;
    if (!host::LoadSessionFile(argv[3], &actions, &error)) {
        fprintf(stderr, "lumivex: %s\n", error.c_str());
        return 2;
    }
    // A fresh machine holds no correction values yet.
    wine::RegDeleteAll("Software\\Veridane");
    HDC screen = GetDC(NULL);
    int depth = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(NULL, screen);
    // A 32-bit player under WoW64 reads no depth: the board library tells
    // lumivex the one asked for.
    std::string depthText = depth != 0 ? wine::Format("%d (asked: %s)", depth, argv[5])
                                       : std::string(argv[5]) + " (as the board library reports)";
    Print(wine::Format("lumivex under Wine at %s bits per pixel, language %u, session %s\n",
                       depthText.c_str(), GetUserDefaultLangID(), argv[4]));
    StartLumivex(program);
    if (tray == NULL) {
        long code = wine::WaitExit(lumivex, 5000);
        fprintf(stderr, "lumivex: lumivex made no tray window (exit code %ld)\n", code);
        return 3;
    }
    for (const SessionAction& a : actions) {
        try {
            Play(a);
        } catch (const wine::CaseAbort&) {
            Stop("the player could not read what it needed (above)");
        }
    }
    currentLine.clear();
    if (OpenBox() != NULL) {
        Stop("the lines ran out with a dialog or message box open");
    }
    Stop("the lines ran out before lumivex ended");
}
