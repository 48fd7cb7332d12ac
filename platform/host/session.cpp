// Playing a session: each line becomes the scripted user's actions, and the
// observations print what the user sees.
#include "platform/host/session.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
extern const char kFewColoursSession[];

namespace host {

namespace {

using Kind = SessionAction::Kind;

const char* const kCorrectionKey = "Software\\Veridane\\Corvantis";
const char* const kUtilityKey = "Software\\Veridane\\Lumivex";
const char* const kTrayClass = "TaskbarTrayClass";

// ---------------------------------------------------------------------------
// Running.

// The output of the run that is queued; actions run long after QueueSession.
const SessionOutput* gOutput = nullptr;

void Print(const std::string& text) {
    gOutput->print(text);
}

// The program's ANSI text, in the code page of the user's language, as UTF-8.
std::string Shown(const std::string& ansi) {
    std::u16string wide = sim::AnsiToWide(ansi, sim::AnsiCodePageOf(GetUserDefaultLangID()));
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t c = wide[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        }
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

void PrintTooltip() {
    const auto& icons = sim::shell::TrayIcons();
    if (icons.empty()) {
        Print("tooltip: no icon in the notification area\n");
    }
    for (const sim::shell::TrayIcon& icon : icons) {
        Print("tooltip: " + Quoted(icon.tip) + "\n");
    }
}

// The menu open now, item by item; a closed menu shows nothing.
void PrintOpenMenu() {
    sim::wm::Frame* frame = sim::wm::InnermostFrame();
    const auto& menus = sim::ui::TrackedMenus();
    if (frame == nullptr || frame->kind != sim::wm::Frame::Kind::Menu || menus.empty()) {
        Print("menu: none is open\n");
        return;
    }
    std::string out = "menu:\n";
    for (const sim::ui::MenuItemRecord& item : menus.back().items) {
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
    auto image =
        reinterpret_cast<HBITMAP>(SendDlgItemMessage(dialog, id, BM_GETIMAGE, IMAGE_BITMAP, 0));
    std::string picture = "no picture";
    if (image != nullptr) {
        picture = "a picture that is no padlock";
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
    bool down = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    return "lock button: " + picture + (down ? ", pressed in" : ", up");
}

std::string Mark(HWND dialog, int id, const char* on, const char* off) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? on : off;
}

void PrintCorrectionDialog(HWND dialog, std::string* out) {
    *out += "  " + Mark(dialog, 1004, "[x] ", "[ ] ") + Shown(sim::ui::ControlText(dialog, 1004)) +
            "\n";
    *out += "  " + Padlock(dialog, 1005) + "\n";
    *out += "  " + Mark(dialog, 1009, "(o) ", "( ) ") + Shown(sim::ui::ControlText(dialog, 1009)) +
            "   " + Mark(dialog, 1010, "(o) ", "( ) ") + Shown(sim::ui::ControlText(dialog, 1010)) +
            "\n";
    const char* const rows[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        HWND bar = GetDlgItem(dialog, 1025 + i);
        char line[160];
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
        if (c == nullptr || !IsWindowVisible(child)) {
            continue;
        }
        switch (c->kind) {
        case sim::wm::Kind::Button:
            *out += "  [" + Shown(c->text) + "]\n";
            break;
        case sim::wm::Kind::Static:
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

void PrintDialog(const std::string& note) {
    HWND dialog = sim::ui::ActiveDialog();
    if (dialog == nullptr) {
        Print("dialog: none is open\n");
        return;
    }
    std::string out = "dialog " + Quoted(sim::ui::WindowText(dialog)) +
                      (note.empty() ? "" : " (" + note + ")") + ":\n";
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
            std::optional<std::string> text = sim::registry::GetString(key, name);
            out += std::string("  HKLM\\") + key + " [" + name +
                   "] = " + (text ? "\"" + *text + "\"" : std::string("(not text)")) + "\n";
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

void PrintBoard() {
    const adapter_model::Board& board = sim::TheBoard();
    char line[200];
    std::snprintf(line, sizeof line, "board: register E0 = %02X: the desktop goes through %s, ",
                  board.PaletteControl(), SourceName(board.DesktopSource()));
    std::string out =
        line + std::string("the video window through ") + SourceName(board.VideoSource()) + "\n";
    out += "  256-entry palette, entries 0 64 128 192 255:";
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

void TakePicture(const std::string& stem) {
    using Status = sim::pictures::File::Status;
    sim::pictures::Result result = sim::pictures::WritePictures(gOutput->pictureFolder, stem);
    std::string out = "picture " + stem + ":\n";
    if (!result.folderError.empty()) {
        out += "  not written: " + result.folderError + "\n";
    }
    for (const sim::pictures::File& file : result.files) {
        switch (file.status) {
        case Status::Written:
            out += "  wrote " + file.path + "\n";
            break;
        case Status::Unchanged:
            out += "  " + file.what + " unchanged: " + file.path + "\n";
            break;
        case Status::Failed:
            out += "  not written: " + file.error + "\n";
            break;
        }
    }
    if (result.Failed() && gOutput->pictureFailed) {
        gOutput->pictureFailed();
    }
    Print(out);
}

// The message box open now (the innermost modal loop is its), or null.
const sim::msgbox::Box* OpenBox(size_t* index = nullptr) {
    sim::wm::Frame* frame = sim::wm::InnermostFrame();
    if (frame == nullptr || frame->kind != sim::wm::Frame::Kind::MessageBox) {
        return nullptr;
    }
    const auto& shown = sim::msgbox::Shown();
    for (size_t i = shown.size(); i-- > 0;) {
        if (shown[i].result == 0) {
            if (index != nullptr) {
                *index = i;
            }
            return &shown[i];
        }
    }
    return nullptr;
}

// A message box as the user sees it: caption, icon and text, each line of the
// text on its own line.
void PrintMessageBox(const sim::msgbox::Box& box) {
    const char* icon = "";
    switch (box.type & MB_ICONMASK) {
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
    std::string out = "message box " + Quoted(box.caption) + icon + ":\n";
    std::istringstream lines(Shown(box.text));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        out += "  " + line + "\n";
    }
    Print(out);
}

// ---------------------------------------------------------------------------
// Stops: what is on the screen, in the words of the session's lines.

struct Run {
    std::vector<SessionAction> actions;
    int current = -1; // the line that runs now, as an index into actions
    size_t boxPrinted = SIZE_MAX;
};

Run& R() {
    static Run run;
    return run;
}

std::string LineName(int index) {
    const SessionAction& a = R().actions[static_cast<size_t>(index)];
    return "line " + std::to_string(a.line) + " (" + a.source + ")";
}

[[noreturn]] void Stop(const std::string& what) {
    std::fflush(stdout);
    if (gOutput != nullptr && gOutput->stop) {
        gOutput->stop(what);
    }
    std::fprintf(stderr, "the session stopped %s\n", what.c_str());
    std::abort();
}

std::string WordList(const std::vector<std::string>& words, const char* last) {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        out += (i == 0                  ? ""
                : i + 1 == words.size() ? std::string(" ") + last + " "
                                        : ", ") +
               words[i];
    }
    return out;
}

// The innermost thing that waits for the user, as a session writer names it,
// and the lines that end it. Empty when only lumivex's own window waits.
void WhatIsOpen(std::string* what, std::string* howToEnd) {
    what->clear();
    howToEnd->clear();
    sim::wm::Frame* frame = sim::wm::InnermostFrame();
    if (frame == nullptr) {
        return;
    }
    switch (frame->kind) {
    case sim::wm::Frame::Kind::Menu: {
        *what = "the tray menu";
        std::vector<std::string> items;
        const auto& menus = sim::ui::TrackedMenus();
        if (!menus.empty()) {
            for (const sim::ui::MenuItemRecord& item : menus.back().items) {
                if (item.id != 0 && item.submenu.empty()) {
                    items.push_back("menu " + SessionWord(Kind::Menu, static_cast<int>(item.id)));
                }
            }
        }
        *howToEnd =
            (items.empty() ? "" : "choose an item with " + WordList(items, "or") + ", or ") +
            std::string("close it with menu dismiss");
        return;
    }
    case sim::wm::Frame::Kind::Dialog: {
        HWND dialog = frame->window;
        *what = "the dialog " + Quoted(sim::ui::WindowText(dialog));
        std::vector<std::string> ends;
        for (int id : {IDOK, IDCANCEL}) {
            if (GetDlgItem(dialog, id) != nullptr) {
                ends.push_back("press " + SessionWord(Kind::Press, id));
            }
        }
        if (GetWindowLong(dialog, GWL_STYLE) & WS_SYSMENU) {
            ends.push_back("close");
        }
        *howToEnd = ends.empty() ? "" : "end it with " + WordList(ends, "or");
        return;
    }
    case sim::wm::Frame::Kind::MessageBox: {
        const sim::msgbox::Box* box = OpenBox();
        *what = "the message box " + (box != nullptr ? Quoted(box->caption) : std::string("\"\""));
        std::vector<std::string> answers;
        for (int id : sim::msgbox::ButtonsOf(frame->boxType)) {
            answers.push_back("answer " + SessionWord(Kind::Answer, id));
        }
        *howToEnd = "answer it with " + WordList(answers, "or");
        return;
    }
    }
}

// A line that needs an open menu, dialog or message box, said of what the
// screen shows instead: "it needs an open dialog, but the tray menu is open
// (choose ...)".
std::string NeedsOpen(const std::string& noun) {
    std::string what, howToEnd;
    WhatIsOpen(&what, &howToEnd);
    if (what.empty()) {
        return "it needs an open " + noun +
               ", but nothing is open: lumivex waits in the notification area (tray lbuttondown "
               "opens its menu)";
    }
    return "it needs an open " + noun + ", but " + what + " is open" +
           (howToEnd.empty() ? "" : " (" + howToEnd + ")");
}

// The second word of a line: the control it names.
std::string ControlWord(const SessionAction& a) {
    std::istringstream words(a.source);
    std::string verb, name;
    words >> verb >> name;
    return name;
}

// Why a line for the open dialog cannot run on it; empty when it can.
std::string DialogMisfit(const SessionAction& a, HWND dialog) {
    std::string title = "the dialog " + Quoted(sim::ui::WindowText(dialog));
    if (a.kind == Kind::Key) {
        return "";
    }
    if (a.kind == Kind::Close) {
        return (GetWindowLong(dialog, GWL_STYLE) & WS_SYSMENU) ? "" : title + " has no close box";
    }
    const sim::wm::Window* control = sim::wm::Find(GetDlgItem(dialog, a.number));
    sim::wm::Kind needed = sim::wm::Kind::Button;
    std::string noun = "button";
    if (a.kind == Kind::Check || a.kind == Kind::Uncheck) {
        noun = "check box";
    } else if (a.kind == Kind::Scroll) {
        needed = sim::wm::Kind::ScrollBar;
        noun = "scroll bar";
    } else if (a.kind == Kind::Type || a.kind == Kind::Replace || a.kind == Kind::Clear) {
        needed = sim::wm::Kind::Edit;
        noun = "edit box";
    }
    bool fits = control != nullptr && control->kind == needed;
    if (fits && noun == "check box") {
        DWORD type = control->style & BS_TYPEMASK;
        fits = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
    }
    return fits ? "" : title + " has no " + noun + " " + ControlWord(a);
}

// Why the line cannot run on what the screen shows now; empty when it can.
std::string Misfit(const SessionAction& a) {
    sim::wm::Frame* frame = sim::wm::InnermostFrame();
    using FrameKind = sim::wm::Frame::Kind;
    bool menu = frame != nullptr && frame->kind == FrameKind::Menu;
    bool dialog = frame != nullptr && frame->kind == FrameKind::Dialog;
    bool box = frame != nullptr && frame->kind == FrameKind::MessageBox;
    switch (a.kind) {
    case Kind::Tray:
        return sim::shell::TrayIcons().empty() ? "there is no icon in the notification area" : "";
    case Kind::Menu:
    case Kind::DismissMenu: {
        if (!menu) {
            return NeedsOpen("menu");
        }
        std::vector<std::string> items;
        bool found = a.kind == Kind::DismissMenu;
        for (const sim::ui::MenuItemRecord& item : sim::ui::TrackedMenus().back().items) {
            if (item.id != 0 && item.submenu.empty()) {
                found = found || item.id == static_cast<UINT_PTR>(a.number);
                items.push_back(std::to_string(item.id) + " " + Quoted(item.text));
            }
        }
        return found ? ""
                     : "the tray menu has no item " + std::to_string(a.number) +
                           " (its items: " + WordList(items, "and") + ")";
    }
    case Kind::Answer: {
        if (!box) {
            return NeedsOpen("message box");
        }
        if (sim::msgbox::HasButton(frame->boxType, a.number)) {
            return "";
        }
        std::vector<std::string> buttons;
        for (int id : sim::msgbox::ButtonsOf(frame->boxType)) {
            buttons.push_back(sim::msgbox::ButtonName(id));
        }
        std::string what, howToEnd;
        WhatIsOpen(&what, &howToEnd);
        return what + " has no " + sim::msgbox::ButtonName(a.number) + " button (" +
               (buttons.size() == 1 ? "its only button is " : "its buttons are ") +
               WordList(buttons, "and") + ": " + howToEnd + ")";
    }
    case Kind::Key:
    case Kind::Close:
        // Enter, Esc and the close box work on a message box as well.
        if (box && a.text == "tab") {
            return "the simulated message box takes answer, key enter, key esc and close, "
                   "not key tab";
        }
        if (box) {
            return "";
        }
        return dialog ? DialogMisfit(a, frame->window) : NeedsOpen("dialog");
    case Kind::Press:
    case Kind::Check:
    case Kind::Uncheck:
    case Kind::Scroll:
    case Kind::Type:
    case Kind::Replace:
    case Kind::Clear:
        return dialog ? DialogMisfit(a, frame->window) : NeedsOpen("dialog");
    case Kind::Quit:
        return FindWindow(kTrayClass, nullptr) == nullptr ? "lumivex has no window left to close"
                                                          : "";
    default:
        return "";
    }
}

bool IsObservation(Kind kind) {
    return kind == Kind::ShowTooltip || kind == Kind::ShowMenu || kind == Kind::ShowDialog ||
           kind == Kind::ShowRegistry || kind == Kind::ShowBoard || kind == Kind::Picture ||
           kind == Kind::Say;
}

// A message box that has appeared since it was last looked at is printed once.
void PrintNewMessageBox() {
    size_t index = 0;
    const sim::msgbox::Box* box = OpenBox(&index);
    if (box != nullptr && R().boxPrinted != index) {
        R().boxPrinted = index;
        PrintMessageBox(*box);
    }
}

// Runs first on every line: a new message box is printed, an action is echoed,
// and one that does not fit the screen stops the run before the scripted user
// tries it.
void BeginLine(int index) {
    Run& run = R();
    run.current = index;
    PrintNewMessageBox();
    const SessionAction& a = run.actions[static_cast<size_t>(index)];
    if (IsObservation(a.kind)) {
        return;
    }
    Print("> " + a.source + "\n");
    std::string why = Misfit(a);
    if (!why.empty()) {
        Stop("at " + LineName(index) + ": " + why);
    }
}

// Runs when lumivex waits for the user once every line has run.
void EndOfLines() {
    Run& run = R();
    PrintNewMessageBox();
    std::string where = run.actions.empty() ? "with no line at all"
                                            : "after its last line, " + LineName(run.current);
    std::string what, howToEnd;
    WhatIsOpen(&what, &howToEnd);
    if (!what.empty()) {
        Stop(where + ": " + what + " is still open; " + (howToEnd.empty() ? "end it" : howToEnd) +
             ", then quit");
    }
    Stop(where + ": lumivex still runs; a session ends with quit");
}

void Queue(int index) {
    namespace script = sim::script;
    const SessionAction& a = R().actions[static_cast<size_t>(index)];
    const std::string label = "session";
    script::Do(label, [index] { BeginLine(index); });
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
        break;
    case Kind::ShowTooltip:
        script::Do(label, [] { PrintTooltip(); });
        break;
    case Kind::ShowMenu:
        script::Do(label, [] { PrintOpenMenu(); });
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
    static const std::string deep = kDefaultSession;
    static const std::string few = kFewColoursSession;
    return bitsPerPixel > 8 ? deep : few;
}

std::string DefaultSessionName(int bitsPerPixel) {
    return bitsPerPixel > 8 ? "sessions/default.session" : "sessions/few-colours.session";
}

void QueueSession(const std::vector<SessionAction>& actions, const SessionOutput& output) {
    gOutput = &output;
    Run& run = R();
    run = Run{};
    run.actions = actions;
    // Anything else the simulated machine cannot go on with stops the run at the
    // line that runs.
    sim::script::SetFailureHandler([](const std::string& what) {
        Stop(R().current < 0 ? "before its first line: " + what
                             : "at " + LineName(R().current) + ": " + what);
    });
    for (size_t i = 0; i < run.actions.size(); ++i) {
        Queue(static_cast<int>(i));
    }
    sim::script::Do("session", [] { EndOfLines(); });
}

std::string UnplayedLines(int exitCode) {
    const Run& run = R();
    const int count = static_cast<int>(run.actions.size());
    if (run.current + 1 >= count) {
        return "";
    }
    const int left = count - run.current - 1;
    std::string where =
        run.current < 0 ? "before its first line" : "after " + LineName(run.current);
    return where + ": lumivex ended (exit code " + std::to_string(exitCode) + "), so " +
           LineName(run.current + 1) +
           (left == 1   ? " was"
            : left == 2 ? " and the line after it were"
                        : " and the " + std::to_string(left - 1) + " lines after it were") +
           " not played: quit ends lumivex and must be the last line";
}

} // namespace host
