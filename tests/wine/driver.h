// The Wine suite's driver: a Windows program of ours that drives lumivex and
// the uninstaller only as the outside world can (windows found by class and
// title, messages, typed characters, broadcasts, the registry, the board's
// state file, exit codes). One run checks one case and exits 0 when every
// check held, 1 otherwise.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wine {

// Where things are, from the command line: the programs' folder, the folder of
// wine_launch.exe and wine_hardware.dll for the programs' architecture, the
// folder for the board's files and screenshots, the source tree, and whether
// the programs are the 32-bit ones (their registry view is then the 32-bit
// one, and nothing they show is drawn).
struct Paths {
    std::string programs;
    std::string tools;
    std::string out;
    std::string source;
    bool i686 = true;
};
const Paths& Where();
void SetWhere(const Paths& paths);

// Checks. CHECK records a failure and goes on; REQUIRE ends the case.
void Fail(const char* file, int line, const std::string& what);
int Failures();
struct CaseAbort {};

#define CHECK(cond, what)                                                                          \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            ::wine::Fail(__FILE__, __LINE__, std::string(#cond " : ") + (what));                   \
        }                                                                                          \
    } while (0)
#define REQUIRE(cond, what)                                                                        \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            ::wine::Fail(__FILE__, __LINE__, std::string(#cond " : ") + (what));                   \
            throw ::wine::CaseAbort{};                                                             \
        }                                                                                          \
    } while (0)
// Each operand is evaluated once: WaitExit, for one, answers only once.
#define CHECK_EQ_STR(actual, expected)                                                             \
    do {                                                                                           \
        const std::string actual_(actual);                                                         \
        const std::string expected_(expected);                                                     \
        if (actual_ != expected_) {                                                                \
            ::wine::Fail(__FILE__, __LINE__,                                                       \
                         std::string(#actual " == " #expected " : got \"") + actual_ +             \
                             "\", expected \"" + expected_ + "\"");                                \
        }                                                                                          \
    } while (0)
#define CHECK_EQ_INT(actual, expected)                                                             \
    do {                                                                                           \
        const long long actual_ = (long long)(actual);                                             \
        const long long expected_ = (long long)(expected);                                         \
        if (actual_ != expected_) {                                                                \
            ::wine::Fail(__FILE__, __LINE__,                                                       \
                         std::string(#actual " == " #expected " : got ") +                         \
                             std::to_string(actual_) + ", expected " + std::to_string(expected_)); \
        }                                                                                          \
    } while (0)

std::string Format(const char* format, ...);
void Note(const std::string& line);

// Handles the driver's window's messages and sent messages for ms
// milliseconds: every wait of the driver pumps, so a program's broadcast
// (a SendMessage to every top-level window, ours included) never stalls.
void Pump(DWORD ms);

// Polls (pumping) until the window exists, up to ms; NULL after that.
HWND WaitWindow(const char* className, const char* title, DWORD ms = 10000);
bool WaitGone(HWND window, DWORD ms = 10000);

// A process of ours: started suspended, given the suite's board
// (wine_launch.exe --into), then let run; ended by its own exit (or by Kill,
// for a case that failed half-way).
struct Program {
    PROCESS_INFORMATION info{};
    bool running = false;

    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    Program(Program&& other) noexcept : info(other.info), running(other.running) {
        other.running = false;
    }
    Program& operator=(Program&& other) noexcept;
    // A program still running when its case ends (a failed case) is killed.
    ~Program();
};
Program Start(const std::string& exe, const std::string& arguments = "");
// Waits for the exit; returns the exit code, or -1 when it did not end in ms.
long WaitExit(Program& program, DWORD ms = 15000);
void Kill(Program& program);

// Messages across processes, each with a bound so a hung program fails the
// check instead of the suite.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* ok = nullptr);
std::string Text(HWND window);
std::string ItemText(HWND dialog, int id);
int ScrollPos(HWND dialog, int id);
// Whether the scroll bar control is enabled: disabling both its arrows
// (EnableScrollBar with ESB_DISABLE_BOTH) disables the control's window. The
// arrows' own state (GetScrollBarInfo) does not cross processes under Wine.
bool ScrollBarEnabled(HWND dialog, int id);
bool Checked(HWND dialog, int id);
void Click(HWND dialog, int id);
void Scroll(HWND dialog, int id, int code, int position = 0);
// Types text into an edit box as key presses do: its whole text selected,
// then one WM_CHAR per character ("\b" erases).
void Type(HWND dialog, int id, const std::string& text);
// The texts of a window's child windows in Z order (a message box's text).
std::vector<std::string> ChildTexts(HWND window);

// The items of another process's popup menu, given its menu window (class
// #32768). Wine keeps a menu's items in the process that made it, so they are
// read inside that process by a hook of wine_hardware.dll.
struct MenuItem {
    UINT id = 0;
    UINT state = 0;
    std::string text;
};
std::vector<MenuItem> ReadMenu(HWND menuWindow);

// Broadcasts that reach the driver's window, by registered message name.
void ListenFor(const char* name);
int Received(const char* name);
void ResetReceived();
HWND DriverWindow();

// The registry of HKEY_LOCAL_MACHINE, in the programs' view.
void RegSet(const char* key, const char* name, const std::string& text);
// The value's text, or "(none)" when the value does not exist.
std::string RegGet(const char* key, const char* name);
bool RegKeyExists(const char* key);
void RegCreate(const char* key);
void RegDeleteAll(const char* key);

// Files.
bool FileExists(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);
std::string ReadFileText(const std::string& path);

// The board's state as wine_hardware.dll last wrote it.
struct Board {
    bool whole = false;
    int control = -1;
    std::string palette256; // RRGGBB per entry, upper-case hex
    std::string palette32;
    std::vector<std::string> ports;  // "port PPPP reads N writes N"
    std::vector<std::string> writes; // "write PPPP VVVV"
};
std::string BoardFile();
Board ReadBoard();

// The board's first events, the DAC entries written and those not written
// right after a status read that reported blanking
// (tests/wine/hardware/board_files.cpp).
struct Trace {
    std::vector<std::string> events; // "in 03C4 16 0000 noif", "cli", ...
    long dacEntries = -1;
    long dacUnblanked = -1;
};
std::string TraceFile();
Trace ReadTrace();
// What the board could not serve (an instruction or port it does not know).
std::string FaultsFile();

// A screenshot of the whole X screen, saved as <out>/screenshots/<name>.png by
// the suite's script (it watches for requests while the driver runs). Only
// the x86_64 programs are pictured: nothing is drawn in a 32-bit process
// under Wine 8.0's WoW64 mode.
void Screenshot(const char* name, HWND repaint);

} // namespace wine
