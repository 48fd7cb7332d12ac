// Playing a session: each line becomes the scripted user's actions, and the
// observations print what the user sees.
#include "platform/host/session.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/host/options.h"
#include "platform/sim/board.h"
#include "platform/sim/codepage.h"
#include "platform/sim/gdi.h"
#include "platform/sim/msgbox.h"
#include "platform/sim/others.h"
#include "platform/sim/pictures.h"
#include "platform/sim/registry.h"
#include "platform/sim/resources.h"
#include "platform/sim/script.h"
#include "platform/sim/shell.h"
#include "platform/sim/ui.h"
#include "platform/sim/wm.h"
#include "platform/win32.h"

// The committed sessions, embedded by the build (cmake/EmbedText.cmake).
extern const char kDefaultSession[];
// DefaultSessionText picks this one over kDefaultSession at 8 bits per pixel or fewer.
extern const char kFewColoursSession[];

namespace host {

namespace {

using Kind = SessionAction::Kind;

// PrintRegistry lists the values under only these two keys and shows them under HKLM.
const char* const kCorrectionKey = "Software\\Veridane\\Corvantis";
const char* const kUtilityKey = "Software\\Veridane\\Lumivex";
const char* const kTrayClass = "TaskbarTrayClass";

// ---------------------------------------------------------------------------
// Running.

// The output of the run that is queued; actions run long after QueueSession.
const SessionOutput* gOutput = nullptr;

// Every printer goes through here, so QueueSession must set gOutput before any queued step runs.
void Print(const std::string& text) {
    gOutput->print(text);
}

// The program's ANSI text, in the code page of the user's language, as UTF-8.
std::string Shown(const std::string& ansi) {
    // The code page follows the user's language as it is when the step runs, so the same bytes can
    // show as other characters under another --lang.
    std::u16string wide = sim::AnsiToWide(ansi, sim::AnsiCodePageOf(GetUserDefaultLangID()));
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t c = wide[i];
        // A high surrogate followed by another unit is joined with it. D83D DE00 gives (0x3D <<
        // 10) + 0x200 + 0x10000 = 0x1F600, which the last branch writes as F0 9F 98 80.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        }
        // UTF-8 by range: one byte below 0x80, two below 0x800 (0xE9 becomes C3 A9), three below
        // 0x10000 and four above.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Quoted(const std::string& ansi) {
    return "\"" + Shown(ansi) + "\"";
}

// Prints one line per tray icon with its tip; with no icon there is a single note instead.
void PrintTooltip() {
    const auto& icons = sim::shell::TrayIcons();
    if (icons.empty()) {
        Print("tooltip: no icon in the notification area\n");
    }
    for (const sim::shell::TrayIcon& icon : icons) {
        Print("tooltip: " + Quoted(icon.tip) + "\n");
    }
}

void PrintLastMenu() {
    // Only the last menu in the record is printed, so menus opened before it are not shown.
    const auto& menus = sim::ui::TrackedMenus();
    if (menus.empty()) {
        Print("menu: no menu has been opened\n");
        return;
    }
    std::string out = "menu:\n";
    for (const sim::ui::MenuItemRecord& item : menus.back().items) {
        // An item with no text and id 0 is read as a separator.
        if (item.text.empty() && item.id == 0) {
            out += "  ----\n";
        } else {
            char id[16];
            std::snprintf(id, sizeof id, "%5u", static_cast<unsigned>(item.id));
            out += std::string("  ") + id + " " + Quoted(item.text) + "\n";
        }
    }
    Print(out);
}

// Two bitmaps with the same size and pixels show the same picture.
bool SamePicture(HBITMAP a, HBITMAP b) {
    // A null handle or a failed GetObject gives false, so a padlock bitmap that fails to load
    // never matches. Otherwise the pixels are compared one by one until the first difference.
    BITMAP ba{}, bb{};
    if (a == nullptr || b == nullptr || GetObject(a, sizeof ba, &ba) == 0 ||
        GetObject(b, sizeof bb, &bb) == 0 || ba.bmWidth != bb.bmWidth ||
        ba.bmHeight != bb.bmHeight) {
        return false;
    }
    for (int y = 0; y < ba.bmHeight; ++y) {
        for (int x = 0; x < ba.bmWidth; ++x) {
            if (sim::gdi::BitmapPixel(a, x, y) != sim::gdi::BitmapPixel(b, x, y)) {
                return false;
            }
        }
    }
    return true;
}

// The Lock button shows a padlock, not its text: which one, by comparing its
// picture with the two padlock bitmaps of the resources.
std::string Padlock(HWND dialog, int id) {
    // BM_GETIMAGE with IMAGE_BITMAP asks the button for the bitmap it shows; without one the text
    // stays "no picture".
    auto image =
        reinterpret_cast<HBITMAP>(SendDlgItemMessage(dialog, id, BM_GETIMAGE, IMAGE_BITMAP, 0));
    std::string picture = "no picture";
    if (image != nullptr) {
        picture = "a picture that is no padlock";
        // Going by the names set below, 122 is the closed padlock and 123 the open one. Each is
        // loaded afresh, compared and deleted again, so no handle outlives the call.
        for (WORD bitmap : {WORD{122}, WORD{123}}) {
            HBITMAP padlock = LoadBitmap(sim::ModuleInstance(), MAKEINTRESOURCE(bitmap));
            if (SamePicture(image, padlock)) {
                picture = bitmap == 122 ? "a closed padlock" : "an open padlock";
            }
            if (padlock != nullptr) {
                DeleteObject(padlock);
            }
        }
    }
    // The pressed state is reported apart from the picture: pressed in when the button is
    // BST_CHECKED.
    bool down = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    return "lock button: " + picture + (down ? ", pressed in" : ", up");
}

std::string Mark(HWND dialog, int id, const char* on, const char* off) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? on : off;
}

// Reads the correction dialog from its control ids: check box 1004, lock button 1005, the radio
// pair 1009 and 1010, and three rows of scroll bar and text box.
void PrintCorrectionDialog(HWND dialog, std::string* out) {
    *out += "  " + Mark(dialog, 1004, "[x] ", "[ ] ") + Shown(sim::ui::ControlText(dialog, 1004)) +
            "\n";
    *out += "  " + Padlock(dialog, 1005) + "\n";
    *out += "  " + Mark(dialog, 1009, "(o) ", "( ) ") + Shown(sim::ui::ControlText(dialog, 1009)) +
            "   " + Mark(dialog, 1010, "(o) ", "( ) ") + Shown(sim::ui::ControlText(dialog, 1010)) +
            "\n";
    const char* const rows[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        // Row i pairs scroll bar 1025+i with box 1029+i, so R is 1025 and 1029 and B is 1027 and
        // 1031.
        HWND bar = GetDlgItem(dialog, 1025 + i);
        char line[160];
        // The box text is printed as stored, not through Shown. A row is marked disabled unless
        // both of its arrows are enabled, so one disabled arrow is enough.
        std::snprintf(line, sizeof line, "  %s scroll %4d  box \"%s\"%s\n", rows[i],
                      GetScrollPos(bar, SB_CTL), sim::ui::ControlText(dialog, 1029 + i).c_str(),
                      sim::ui::ScrollBarArrows(bar) == ESB_ENABLE_BOTH ? "" : "  (disabled)");
        *out += line;
    }
}

// Any other dialog (the About box): its controls as a user reads them.
void PrintOtherDialog(HWND dialog, std::string* out) {
    const sim::wm::Window* w = sim::wm::Find(dialog);
    if (w == nullptr) {
        return;
    }
    for (HWND child : w->children) {
        const sim::wm::Window* c = sim::wm::Find(child);
        // Hidden controls are skipped, so the list follows child order and holds only what is on
        // screen.
        if (c == nullptr || !IsWindowVisible(child)) {
            continue;
        }
        switch (c->kind) {
        case sim::wm::Kind::Button:
            *out += "  [" + Shown(c->text) + "]\n";
            break;
        case sim::wm::Kind::Static:
            // The low five bits of a static's style hold its type. An icon static is named as the
            // icon instead of showing its text.
            if ((c->style & 0x1F) == SS_ICON) {
                *out += "  (the program's icon)\n";
            } else {
                *out += "  " + Quoted(c->text) + "\n";
            }
            break;
        default:
            *out += "  " + c->className + " " + Quoted(c->text) + "\n";
            break;
        }
    }
}

// Prints the window sim::ui::ActiveDialog returns, headed by its title and, when given, the
// session line's note in parentheses.
void PrintDialog(const std::string& note) {
    HWND dialog = sim::ui::ActiveDialog();
    if (dialog == nullptr) {
        Print("dialog: none is open\n");
        return;
    }
    std::string out = "dialog " + Quoted(sim::ui::WindowText(dialog)) +
                      (note.empty() ? "" : " (" + note + ")") + ":\n";
    // A dialog is read as the correction dialog only when it has both control 1004 and control
    // 1025; any other dialog gets the generic listing.
    if (GetDlgItem(dialog, 1004) != nullptr && GetDlgItem(dialog, 1025) != nullptr) {
        PrintCorrectionDialog(dialog, &out);
    } else {
        PrintOtherDialog(dialog, &out);
    }
    Print(out);
}

void PrintRegistry() {
    std::string out = "registry:\n";
    bool any = false;
    for (const char* key : {kCorrectionKey, kUtilityKey}) {
        for (const std::string& name : sim::registry::ValueNames(key)) {
            // Every value name is listed. A value GetString cannot read as text prints as (not
            // text) and is still listed.
            std::optional<std::string> text = sim::registry::GetString(key, name);
            out += std::string("  HKLM\\") + key + " [" + name +
                   "] = " + (text ? "\"" + *text + "\"" : std::string("(not text)")) + "\n";
            any = true;
        }
    }
    // Printed only when neither key holds any value.
    if (!any) {
        out += "  no correction values are stored\n";
    }
    Print(out);
}

// Names the board's source codes 0 to 2. Any other code is printed as undefined and not refused.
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

void PrintBoard() {
    const adapter_model::Board& board = sim::TheBoard();
    char line[200];
    // Register E0 is printed as two hex digits, beside the sources it selects for the desktop and
    // the video window.
    std::snprintf(line, sizeof line, "board: register E0 = %02X: the desktop goes through %s, ",
                  board.PaletteControl(), SourceName(board.DesktopSource()));
    std::string out =
        line + std::string("the video window through ") + SourceName(board.VideoSource()) + "\n";
    out += "  256-entry palette, entries 0 64 128 192 255:";
    // Only five sample entries of each palette are printed: the first, the last and three between.
    for (int i : {0, 64, 128, 192, 255}) {
        const auto& e = board.Palette256()[i];
        std::snprintf(line, sizeof line, " (%d,%d,%d)", e.r, e.g, e.b);
        out += line;
    }
    out += "\n  32-entry palette, entries 0 8 16 24 31:";
    for (int i : {0, 8, 16, 24, 31}) {
        const auto& e = board.Palette32()[i];
        std::snprintf(line, sizeof line, " (%d,%d,%d)", e.r, e.g, e.b);
        out += line;
    }
    Print(out + "\n");
}

// The folder is made again here, in case it is gone after the up-front check. An empty list from
// WritePictures prints one line saying nothing was written.
void TakePicture(const std::string& stem) {
    const std::string& folder = gOutput->pictureFolder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<std::string> written = sim::pictures::WritePictures(folder, stem);
    if (written.empty()) {
        Print("picture " + stem + ": nothing was written into " + folder + "\n");
        return;
    }
    std::string out = "picture " + stem + ":\n";
    for (const std::string& path : written) {
        out += "  wrote " + path + "\n";
    }
    Print(out);
}

// The open message box as the user sees it: caption, icon and text, each line
// of the text on its own line.
void PrintMessageBox() {
    // Runs in the step before an answer, key or close, so the box is read while it is still open.
    sim::wm::Frame* frame = sim::wm::InnermostFrame();
    if (frame == nullptr || frame->kind != sim::wm::Frame::Kind::MessageBox) {
        return; // the answer that follows says what is on the screen instead
    }
    const auto& shown = sim::msgbox::Shown();
    // The newest entry not yet answered (result 0) is taken as the open box.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (it->result != 0) {
            continue;
        }
        const char* icon = "";
        switch (it->type & MB_ICONMASK) {
        case MB_ICONHAND:
            icon = ", stop sign";
            break;
        case MB_ICONQUESTION:
            icon = ", question mark";
            break;
        case MB_ICONEXCLAMATION:
            icon = ", exclamation mark";
            break;
        case MB_ICONASTERISK:
            icon = ", information sign";
            break;
        default:
            break;
        }
        std::string out = "message box " + Quoted(it->caption) + icon + ":\n";
        std::istringstream lines(Shown(it->text));
        std::string line;
        while (std::getline(lines, line)) {
            // A line split at \n may keep the \r of a CRLF text; it is dropped before the
            // two-space indent is added.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            out += "  " + line + "\n";
        }
        Print(out);
        return;
    }
}

void Queue(const SessionAction& a) {
    namespace script = sim::script;
    // Observation lines print only their own output. Every other line first queues a step that
    // echoes its source as "> text", so the echo comes before anything the action causes.
    bool observation = a.kind == Kind::ShowTooltip || a.kind == Kind::ShowMenu ||
                       a.kind == Kind::ShowDialog || a.kind == Kind::ShowRegistry ||
                       a.kind == Kind::ShowBoard || a.kind == Kind::Picture || a.kind == Kind::Say;
    const std::string label = "session";
    // A line that may end a message box shows the box first, as the user reads it
    // before pressing a key.
    bool box = a.kind == Kind::Answer || a.kind == Kind::Key || a.kind == Kind::Close;
    if (!observation) {
        // Captured by value because the step runs later, after Queue has returned.
        script::Do(label, [source = a.source, box] {
            if (box) {
                PrintMessageBox();
            }
            Print("> " + source + "\n");
        });
    }
    switch (a.kind) {
    case Kind::Tray:
        script::ClickTrayIcon(static_cast<UINT>(a.number));
        break;
    case Kind::Menu:
        script::ChooseMenuItem(static_cast<UINT>(a.number));
        break;
    case Kind::DismissMenu:
        script::DismissMenu();
        break;
    case Kind::Press:
        script::PressButton(a.number);
        break;
    case Kind::Check:
    case Kind::Uncheck:
        script::SetCheckBox(a.number, a.kind == Kind::Check);
        break;
    case Kind::Scroll:
        script::Scroll(a.number, a.code, a.position);
        break;
    case Kind::Type:
        script::TypeText(a.number, a.text);
        break;
    case Kind::Replace:
        script::ReplaceText(a.number, a.text);
        break;
    case Kind::Clear:
        script::ClearText(a.number);
        break;
    case Kind::Key:
        // Only "enter" and "esc" are named; every other key text presses Tab.
        if (a.text == "enter") {
            script::PressEnter();
        } else if (a.text == "esc") {
            script::PressEsc();
        } else {
            script::PressTab();
        }
        break;
    case Kind::Close:
        script::CloseFromTitleBar();
        break;
    case Kind::Answer:
        script::AnswerMessageBox(a.number);
        break;
    case Kind::Pointer:
        script::MovePointer(a.x, a.y);
        break;
    case Kind::Display:
        script::ChangeDisplayMode(a.number, a.x, a.y);
        break;
    case Kind::Panel:
        script::Do(label, [a] {
            // One companion panel is made on the first Panel step and kept for the whole run, so
            // values written by one Panel line are still there for the next. A number of 0
            // announces a gamma change, any other number a chroma change.
            static sim::others::CompanionPanel* panel = new sim::others::CompanionPanel();
            for (const auto& [name, text] : a.values) {
                panel->WriteValue(name, text);
            }
            if (a.number == 0) {
                panel->AnnounceGammaChanged();
            } else {
                panel->AnnounceChromaChanged();
            }
        });
        break;
    case Kind::Quit:
        script::CloseWindowOfClass(kTrayClass);
        break;
    case Kind::Wait:
        // A wait line only echoes; it adds no action of its own.
        break;
    case Kind::ShowTooltip:
        script::Do(label, [] { PrintTooltip(); });
        break;
    case Kind::ShowMenu:
        script::Do(label, [] { PrintLastMenu(); });
        break;
    case Kind::ShowDialog:
        script::Do(label, [note = a.text] { PrintDialog(note); });
        break;
    case Kind::ShowRegistry:
        script::Do(label, [] { PrintRegistry(); });
        break;
    case Kind::ShowBoard:
        script::Do(label, [] { PrintBoard(); });
        break;
    case Kind::Picture:
        script::Do(label, [stem = a.text] { TakePicture(stem); });
        break;
    case Kind::Say:
        script::Do(label, [text = a.text] { Print(text + "\n"); });
        break;
    }
}

} // namespace

const std::string& DefaultSessionText(int bitsPerPixel) {
    // Copied into statics on first use, so the returned reference stays valid for the rest of the
    // program.
    static const std::string deep = kDefaultSession;
    static const std::string few = kFewColoursSession;
    // More than 8 bits per pixel picks the default session: 15 and 16 play it, 8 and below play
    // the few-colours one, as in DefaultSessionName.
    return bitsPerPixel > 8 ? deep : few;
}

std::string DefaultSessionName(int bitsPerPixel) {
    return bitsPerPixel > 8 ? "sessions/default.session" : "sessions/few-colours.session";
}

void QueueSession(const std::vector<SessionAction>& actions, const SessionOutput& output) {
    // Only the pointer is kept, so output must outlive the run; main keeps it in scope through
    // RunWinMain.
    gOutput = &output;
    for (const SessionAction& action : actions) {
        // SetLabel is called before each Queue, so the steps queued for a line carry that line's
        // number and text. It is cleared once the last action is queued.
        sim::script::SetLabel("line " + std::to_string(action.line) + " (" + action.source + "): ");
        Queue(action);
    }
    sim::script::SetLabel("");
}

} // namespace host
