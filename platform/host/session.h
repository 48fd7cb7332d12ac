// Session files: a user's sequence of clicks, keys and outside events for
// lumivex on the simulated machine, one action or observation a line, and
// their run through the scripted user.
//
// The whole file is parsed before anything runs, so a bad line stops the run
// before the machine or its folder is touched. The format is described in the
// README ("Session files").
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct SessionAction {
    enum class Kind {
        // The user.
        Tray,        // number: the mouse message the icon's window gets
        Menu,        // number: the command chosen
        DismissMenu, //
        Press,       // number: the control clicked
        Check,       // number: the check box set to checked (clicked only when needed)
        Uncheck,     // number: the check box set to unchecked
        Scroll,      // number: the scroll bar; code; position (thumb codes)
        Type,        // number: the edit box; text typed at the end of its text
        Replace,     // number: the edit box; text typed over the whole text
        Clear,       // number: the edit box, emptied
        Key,         // text: "enter", "esc" or "tab"
        Close,       // the open dialog's close box
        Answer,      // number: the button that answers the open message box
        Pointer,     // x, y
        // The outside world.
        Display, // number: bits per pixel; width, height (0: unchanged)
        Panel,   // number: 0 gamma, 1 chroma; values written first
        Quit,    // the tray window is closed, as End Task does
        Wait,    // nothing happens; what is pending gets handled
        // What to show.
        ShowTooltip, //
        ShowMenu,    //
        ShowDialog,  // text: a note printed with the dialog
        ShowRegistry,
        ShowBoard,
        Picture, // text: the stem of the files' names
        Say,     // text: printed as it is
    };
    Kind kind = Kind::Wait;
    int line = 0;       // 1-based line of the file
    std::string source; // the line as written, without its comment
    int number = 0;
    int code = 0;     // Scroll
    int position = 0; // Scroll with a thumb code
    int x = 0;        // Pointer; Display width
    int y = 0;        // Pointer; Display height
    std::string text;
    std::vector<std::pair<std::string, std::string>> values; // Panel: name, text
};

// Parses a session file's text into actions without running anything. On the
// first bad line returns false with *error "FILE: line N: what was expected".
bool ParseSession(const std::string& text, const std::string& fileName,
                  std::vector<SessionAction>* out, std::string* error);

// Reads and parses a session file ("-": standard input); *error names the file
// when it cannot be read, is a folder, or is longer than kMaxSessionBytes.
inline constexpr size_t kMaxSessionBytes = size_t{16} << 20;
bool LoadSessionFile(const std::string& path, std::vector<SessionAction>* out, std::string* error);

// The session's word for a menu item, a button pressed or a message box's
// answer ("about", "ok", "cancel"), or the number where it has none.
std::string SessionWord(SessionAction::Kind kind, int value);

// The committed default sessions, built into the program: one for a display
// with the corrections available, one for 256 colours or fewer.
const std::string& DefaultSessionText(int bitsPerPixel);
std::string DefaultSessionName(int bitsPerPixel);

// Where a run's text and pictures go.
struct SessionOutput {
    std::function<void(const std::string&)> print; // one or more whole lines
    std::string pictureFolder;                     // created when a picture is taken
    // Ends a run that cannot go on, with what stopped it in a session writer's
    // words ("at line 4 (answer cancel): ..."); it must not return. Without
    // one the process aborts with the message.
    std::function<void(const std::string&)> stop;
    std::function<void()> pictureFailed;           // called for a picture line that failed
};

// Queues the actions for the scripted user; they run once lumivex's entry
// point runs. Before each line runs it is checked against what is on the
// screen, and the lines running out while lumivex still waits for the user is
// a stop as well. The output must outlive the run.
void QueueSession(const std::vector<SessionAction>& actions, const SessionOutput& output);

// After lumivex's entry point has returned: empty when every line was played,
// otherwise what was left unplayed ("lumivex ended at line 1 (quit), ...").
std::string UnplayedLines(int exitCode);

} // namespace host
