// lumivex.exe under Wine, as the user and the companion panel see it.
#include <windows.h>

#include <ctype.h>

#include <string>

#include "correction/curves.h"
#include "tests/wine/cases.h"
#include "tests/wine/driver.h"

namespace wine {

namespace {

const char* const kCorrectionKey = "Software\\Veridane\\Corvantis";
const char* const kUtilityKey = "Software\\Veridane\\Lumivex";
const char* const kTrayClass = "TaskbarTrayClass";
const char* const kDialogClass = "#32770";
const char* const kMenuClass = "#32768";
const char* const kDesktopTitle = "Desktop Gamma Correction";
const char* const kVideoTitle = "Video Chroma Correction";
const char* const kAboutTitle = "About Gamma Correction Utility";
const char* const kGammaChanged = "Lumivex Gamma Changed";
const char* const kChromaChanged = "Lumivex Chroma Changed";

constexpr UINT kTrayNotify = WM_USER + 101;
constexpr WPARAM kDesktopCommand = 40001;
constexpr WPARAM kVideoCommand = 40002;
constexpr WPARAM kAboutCommand = 40003;

const int kBars[3] = {1025, 1026, 1027};
const int kBoxes[3] = {1029, 1030, 1031};

struct Triple {
    int r, g, b;
};

std::string TripleText(Triple t) {
    return Format("%d %d %d", t.r, t.g, t.b);
}

// One target's stored settings, as the companion panel would write them.
struct Stored {
    int on = 0;
    int type = 0;
    Triple bright{0, 0, 0};
    Triple contrast{0, 0, 0};
    int lock = 0;
};

void StoreSettings(const Stored& gamma, const Stored& chroma) {
    RegDeleteAll("Software\\Veridane");
    const struct {
        const char* prefix;
        const Stored& s;
    } targets[] = {{"GAMMA_", gamma}, {"CHROMA_", chroma}};
    for (const auto& t : targets) {
        std::string p = t.prefix;
        RegSet(kCorrectionKey, (p + "ON/OFF").c_str(), Format("%d", t.s.on));
        RegSet(kCorrectionKey, (p + "CorrectionType").c_str(), Format("%d", t.s.type));
        RegSet(kCorrectionKey, (p + "PalBrightCtrls").c_str(), TripleText(t.s.bright));
        RegSet(kCorrectionKey, (p + "PalContrastCtrls").c_str(), TripleText(t.s.contrast));
        RegSet(kUtilityKey, (p + "LOCK").c_str(), Format("%d", t.s.lock));
    }
    RegSet(kUtilityKey, "Dialog Position", "100 120");
}

// The palettes the curves give, as the board file writes them.
std::string Hex(const PaletteEntry* entries, int count) {
    std::string hex;
    for (int i = 0; i < count; ++i) {
        hex += Format("%02X%02X%02X", entries[i].r, entries[i].g, entries[i].b);
    }
    return hex;
}

std::string Expected(int size, Triple bright, Triple contrast) {
    paletteMax = 255;
    PaletteEntry ramp[256];
    PaletteEntry work[256];
    ChannelTriple b{bright.r, bright.g, bright.b};
    ChannelTriple c{contrast.r, contrast.g, contrast.b};
    ComputeRamp(ramp, size);
    ComputeCorrectedPalette(&b, &c, ramp, size, work);
    return Hex(work, size);
}

std::string Ramp(int size) {
    return Expected(size, {0, 0, 0}, {0, 0, 0});
}

// The source fields of register 0xE0: desktop bits 0-1, video bits 2-3; bit 4
// (8-bit components) is forced on by every write lumivex makes.
void CheckRouting(const Board& board, int desktop, int video) {
    CHECK(board.whole, "the board file is not whole: " + BoardFile());
    CHECK_EQ_INT(board.control & 0x03, desktop);
    CHECK_EQ_INT((board.control >> 2) & 0x03, video);
    CHECK((board.control & 0x10) != 0, Format("register E0 = %02X", board.control));
}

void CheckPalettes(const std::string& p256, const std::string& p32) {
    Board board = ReadBoard();
    CHECK(board.palette256 == p256, "256-entry palette differs");
    CHECK(board.palette32 == p32, "32-entry palette differs");
}

void CheckShown(HWND dialog, Triple t) {
    const int values[3] = {t.r, t.g, t.b};
    for (int i = 0; i < 3; ++i) {
        CHECK_EQ_STR(ItemText(dialog, kBoxes[i]), Format("%d", values[i]));
        CHECK_EQ_INT(ScrollPos(dialog, kBars[i]), values[i]);
    }
}

void CheckStored(const char* prefix, const Stored& s) {
    std::string p = prefix;
    CHECK_EQ_STR(RegGet(kCorrectionKey, (p + "ON/OFF").c_str()), Format("%d", s.on));
    CHECK_EQ_STR(RegGet(kCorrectionKey, (p + "CorrectionType").c_str()), Format("%d", s.type));
    CHECK_EQ_STR(RegGet(kCorrectionKey, (p + "PalBrightCtrls").c_str()), TripleText(s.bright));
    CHECK_EQ_STR(RegGet(kCorrectionKey, (p + "PalContrastCtrls").c_str()), TripleText(s.contrast));
    CHECK_EQ_STR(RegGet(kUtilityKey, (p + "LOCK").c_str()), Format("%d", s.lock));
}

// The board's settings for the next program started (tests/wine/hardware/
// launch.cpp): NAME=VALUE pairs, each set while the program starts.
struct BoardSetting {
    const char* name;
    const char* value;
};

Program StartLumivex(std::initializer_list<BoardSetting> settings) {
    DeleteFileA(BoardFile().c_str());
    DeleteFileA(TraceFile().c_str());
    SetEnvironmentVariableA("LUMIVEX_BOARD_DUMP", BoardFile().c_str());
    for (const BoardSetting& s : settings) {
        SetEnvironmentVariableA(s.name, s.value);
    }
    Program program = Start("lumivex.exe");
    for (const BoardSetting& s : settings) {
        SetEnvironmentVariableA(s.name, NULL);
    }
    return program;
}

// A running lumivex.exe, closed with WM_CLOSE at the end of the case;
// killed only when a case fails half-way.
struct Session {
    Program program;
    HWND tray = NULL;

    explicit Session(std::initializer_list<BoardSetting> settings = {}) {
        program = StartLumivex(settings);
        tray = WaitWindow(kTrayClass, NULL);
        REQUIRE(tray != NULL, "lumivex made no tray window");
        // The window exists before its WM_CREATE (the corrections, the icon)
        // has run: wait until the program waits for input.
        WaitForInputIdle(program.info.hProcess, 10000);
        Send(tray, WM_NULL, 0, 0);
        ListenFor(kGammaChanged);
        ListenFor(kChromaChanged);
        ResetReceived();
    }
    ~Session() { Kill(program); }

    HWND OpenDialog(WPARAM command, const char* title) {
        PostMessageA(tray, WM_COMMAND, command, 0);
        HWND dialog = WaitWindow(kDialogClass, title);
        REQUIRE(dialog != NULL, std::string("no dialog ") + title);
        Pump(300); // the dialog's posted On/Off and Lock commands
        return dialog;
    }

    void Close() {
        PostMessageA(tray, WM_CLOSE, 0, 0);
        CHECK_EQ_INT(WaitExit(program), 0);
        CHECK(FindWindowA(kTrayClass, NULL) == NULL, "the tray window outlived the program");
    }
};

// Opens the menu, checks its four items (texts, ids, a separator third,
// nothing greyed or checked) and closes it with Esc.
void CheckMenuItems(HWND tray, const std::vector<std::string>& texts) {
    PostMessageA(tray, kTrayNotify, 101, WM_LBUTTONDOWN);
    HWND menuWindow = WaitWindow(kMenuClass, NULL, 5000);
    REQUIRE(menuWindow != NULL, "a left-button press opened no menu");
    CHECK(Send(menuWindow, MN_GETHMENU, 0, 0) != 0, "MN_GETHMENU gave no menu");
    std::vector<MenuItem> items = ReadMenu(menuWindow);
    REQUIRE(items.size() == 4, Format("the menu has %d items", (int)items.size()));
    const UINT ids[] = {40001, 40002, 0, 40003};
    for (int i = 0; i < 4; ++i) {
        if (i == 2) {
            CHECK((items[i].state & MF_SEPARATOR) != 0, "item 3 is no separator");
            continue;
        }
        CHECK_EQ_INT(items[i].id, ids[i]);
        CHECK_EQ_STR(items[i].text, texts[i < 2 ? i : 2]);
        CHECK((items[i].state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT)) == 0,
              Format("item %d state %x", i + 1, items[i].state));
    }
    PostMessageA(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    CHECK(WaitGone(menuWindow, 5000), "Esc left the menu open");
}

bool MenuAppears(DWORD ms) {
    return WaitWindow(kMenuClass, NULL, ms) != NULL;
}

void RequireSixteenBits() {
    HDC screen = GetDC(NULL);
    int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(NULL, screen);
    REQUIRE(bits == 16, Format("the screen has %d bits per pixel, the suite needs 16", bits));
}

} // namespace

// A second copy ends with 0 and leaves the first alone; so does any program's
// window of the tray class.
void SingleInstance() {
    StoreSettings({}, {});
    Session first;
    Program second = Start("lumivex.exe");
    CHECK_EQ_INT(WaitExit(second), 0);
    CHECK(FindWindowA(kTrayClass, NULL) == first.tray, "the first copy's window changed");
    first.Close();

    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = kTrayClass;
    RegisterClassA(&wc);
    HWND foreign =
        CreateWindowExA(0, kTrayClass, "", 0, 0, 0, 0, 0, NULL, NULL, wc.hInstance, NULL);
    REQUIRE(foreign != NULL, "cannot make a window of the tray class");
    Program blocked = Start("lumivex.exe");
    CHECK_EQ_INT(WaitExit(blocked), 0);
    CHECK(FindWindowExA(NULL, foreign, kTrayClass, NULL) == NULL &&
              FindWindowA(kTrayClass, NULL) == foreign,
          "lumivex started beside another program's tray-class window");
    DestroyWindow(foreign);
    UnregisterClassA(kTrayClass, wc.hInstance);
}

// The quit message's value is the program's exit code: WinMain returns it and
// the entry point ends the process with it, whatever it is.
void QuitCode() {
    StoreSettings({}, {});
    for (WPARAM code : {(WPARAM)7, (WPARAM)300}) {
        Session s;
        REQUIRE(PostThreadMessageA(s.program.info.dwThreadId, WM_QUIT, code, 0),
                "cannot post to lumivex's thread");
        CHECK_EQ_INT(WaitExit(s.program), code);
    }
}

// The menu opens on a left-button press only, with its texts and ids; a
// choice reaches the tray window as its command.
void TrayMenu() {
    RequireSixteenBits();
    StoreSettings({}, {});
    Session s;
    for (LPARAM mouse : {(LPARAM)WM_RBUTTONDOWN, (LPARAM)WM_LBUTTONUP, (LPARAM)WM_MOUSEMOVE,
                         (LPARAM)WM_LBUTTONDBLCLK}) {
        PostMessageA(s.tray, kTrayNotify, 101, mouse);
        CHECK(!MenuAppears(400), Format("mouse message %d opened the menu", (int)mouse));
    }
    CheckMenuItems(s.tray, {"Desktop Gamma Correction ", "Video Chroma Correction ", "About"});
    // Each item chosen with the keyboard, the menu's own way to its command,
    // is known by what it opens.
    const struct {
        int downs;
        const char* title;
    } items[] = {{1, kDesktopTitle}, {2, kVideoTitle}, {3, kAboutTitle}};
    for (const auto& item : items) {
        PostMessageA(s.tray, kTrayNotify, 101, WM_LBUTTONDOWN);
        HWND menuWindow = WaitWindow(kMenuClass, NULL, 5000);
        REQUIRE(menuWindow != NULL, "a left-button press opened no menu");
        CHECK(Send(menuWindow, MN_GETHMENU, 0, 0) != 0, "MN_GETHMENU gave no menu");
        for (int i = 0; i < item.downs; ++i) {
            PostMessageA(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
        }
        PostMessageA(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
        HWND dialog = WaitWindow(kDialogClass, item.title, 5000);
        CHECK(dialog != NULL, Format("item %d opened no \"%s\"", item.downs, item.title));
        if (dialog == NULL) {
            continue;
        }
        // A click while a dialog is open opens no menu.
        PostMessageA(s.tray, kTrayNotify, 101, WM_LBUTTONDOWN);
        CHECK(!MenuAppears(500), "a click opened the menu over an open dialog");
        Click(dialog, item.downs == 3 ? IDOK : IDCANCEL);
        CHECK(WaitGone(dialog), "the dialog stayed");
    }
    // Esc closes the menu and chooses nothing.
    PostMessageA(s.tray, kTrayNotify, 101, WM_LBUTTONDOWN);
    HWND menuWindow = WaitWindow(kMenuClass, NULL, 5000);
    REQUIRE(menuWindow != NULL, "a left-button press opened no menu");
    PostMessageA(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    Pump(500);
    CHECK(FindWindowA(kDialogClass, NULL) == NULL ||
              !IsWindowVisible(FindWindowA(kDialogClass, NULL)),
          "Esc opened a dialog");
    s.Close();
}

// Opening with the target on: controls, position, routing and palette.
void DialogOpensOn() {
    RequireSixteenBits();
    // The Desktop dialog on its stored target, then the Video dialog on its
    // own; the other target is off and stays so.
    const struct {
        WPARAM command;
        const char* title;
        bool video;
    } dialogs[] = {{kDesktopCommand, kDesktopTitle, false}, {kVideoCommand, kVideoTitle, true}};
    for (const auto& d : dialogs) {
        Stored on;
        on.on = 1;
        on.bright = {5, -3, 0};
        on.contrast = {0, 2, 0};
        Stored off;
        off.bright = {9, 9, 9};
        StoreSettings(d.video ? off : on, d.video ? on : off);
        Session s;
        HWND dialog = s.OpenDialog(d.command, d.title);
        CheckShown(dialog, {5, -3, 0});
        for (int bar : kBars) {
            CHECK(ScrollBarEnabled(dialog, bar), Format("scroll bar %d disabled", bar));
        }
        CHECK(Checked(dialog, 1004), "On/Off not checked");
        CHECK(Checked(dialog, 1009) && !Checked(dialog, 1010), "Brightness not the checked one");
        CHECK(!Checked(dialog, 1005), "Lock checked");
        CHECK_EQ_STR(ItemText(dialog, 1004), "ON/OFF");
        CHECK_EQ_STR(ItemText(dialog, 1009), "Brightness");
        CHECK_EQ_STR(ItemText(dialog, 1010), "Contrast");
        RECT r;
        GetWindowRect(dialog, &r);
        CHECK(r.left == 100 && r.top == 120, Format("dialog at %ld,%ld", r.left, r.top));
        // What the font makes of the dialog's 187 by 100 units (for comparison:
        // Windows 95's 8-point MS Sans Serif makes it about 287 pixels wide).
        RECT client;
        GetClientRect(dialog, &client);
        Note(Format("note: the correction dialog's client area is %ld x %ld pixels", client.right,
                    client.bottom));
        // At 16 bits per pixel the desktop goes through the 32-entry palette
        // and the video window through the 256-entry one.
        Board board = ReadBoard();
        if (d.video) {
            CheckRouting(board, 0, 1);
            CheckPalettes(Expected(256, {5, -3, 0}, {0, 2, 0}), Ramp(32));
        } else {
            CheckRouting(board, 2, 0);
            CheckPalettes(Ramp(256), Expected(32, {5, -3, 0}, {0, 2, 0}));
            Screenshot("correction_on", dialog);
        }
        Click(dialog, IDCANCEL);
        CHECK(WaitGone(dialog), "Cancel left the dialog open");
        CHECK_EQ_INT(Received(kGammaChanged) + Received(kChromaChanged), 0);
        s.Close();
    }
}

// Opening with the target off, then switching it on, then OK: the exact
// strings stored, one broadcast, the palette and the routing.
void DialogOpensOffSwitchOnOk() {
    RequireSixteenBits();
    Stored gamma;
    gamma.bright = {7, 7, 7};
    Stored chroma;
    chroma.type = 1;
    chroma.contrast = {-2, 0, 2};
    chroma.lock = 1;
    StoreSettings(gamma, chroma);
    Session s;
    HWND dialog = s.OpenDialog(kDesktopCommand, kDesktopTitle);
    for (int i = 0; i < 3; ++i) {
        CHECK_EQ_STR(ItemText(dialog, kBoxes[i]), "");
        CHECK_EQ_INT(ScrollPos(dialog, kBars[i]), 0);
        CHECK(!ScrollBarEnabled(dialog, kBars[i]), Format("scroll bar %d enabled", kBars[i]));
    }
    CHECK(!Checked(dialog, 1004), "On/Off checked");
    CheckRouting(ReadBoard(), 0, 0);
    Screenshot("correction_off", dialog);

    Click(dialog, 1004);
    CHECK(Checked(dialog, 1004), "On/Off not checked after the click");
    CheckShown(dialog, {7, 7, 7});
    for (int bar : kBars) {
        CHECK(ScrollBarEnabled(dialog, bar), Format("scroll bar %d still disabled", bar));
    }
    CheckRouting(ReadBoard(), 2, 0);
    CheckPalettes(Ramp(256), Expected(32, {7, 7, 7}, {0, 0, 0}));

    Scroll(dialog, 1025, SB_LINELEFT);
    ResetReceived();
    Click(dialog, IDOK);
    CHECK(WaitGone(dialog), "OK left the dialog open");
    CHECK_EQ_INT(Received(kGammaChanged), 1);
    CHECK_EQ_INT(Received(kChromaChanged), 0);
    Stored savedGamma = gamma;
    savedGamma.on = 1;
    savedGamma.bright = {6, 7, 7};
    CheckStored("GAMMA_", savedGamma);
    CheckStored("CHROMA_", chroma);
    CHECK_EQ_STR(RegGet(kUtilityKey, "Dialog Position"), "100 120");
    CheckRouting(ReadBoard(), 2, 0);
    CheckPalettes(Ramp(256), Expected(32, {6, 7, 7}, {0, 0, 0}));
    s.Close();
}

// Steps with and without the lock, the thumb, and Cancel back to the opening
// state in the store and the hardware, without a broadcast.
void StepsAndCancel() {
    RequireSixteenBits();
    Stored gamma;
    gamma.on = 1;
    gamma.lock = 1;
    gamma.bright = {60, 0, -64};
    StoreSettings(gamma, {});
    Session s;
    HWND dialog = s.OpenDialog(kDesktopCommand, kDesktopTitle);
    CHECK(Checked(dialog, 1005), "Lock not checked");
    Screenshot("correction_locked", dialog);

    Scroll(dialog, 1026, SB_LINERIGHT);
    CheckShown(dialog, {61, 1, -63});
    Scroll(dialog, 1025, SB_PAGERIGHT);
    CheckShown(dialog, {64, 11, -53}); // each channel clamped on its own

    Click(dialog, 1005); // unlock
    CHECK(!Checked(dialog, 1005), "Lock still checked");
    Scroll(dialog, 1026, SB_PAGERIGHT);
    CheckShown(dialog, {64, 21, -53});
    Scroll(dialog, 1027, SB_LEFT);
    CheckShown(dialog, {64, 21, -64});

    Click(dialog, 1013); // Reset
    CheckShown(dialog, {0, 0, 0});
    Type(dialog, 1030, "10");
    Type(dialog, 1031, "20");
    Click(dialog, 1005); // lock again
    Scroll(dialog, 1025, SB_THUMBTRACK, -20);
    CheckShown(dialog, {-20, -10, 0});
    CheckRouting(ReadBoard(), 2, 0);
    CheckPalettes(Ramp(256), Expected(32, {-20, -10, 0}, {0, 0, 0}));

    ResetReceived();
    Click(dialog, IDCANCEL);
    CHECK(WaitGone(dialog), "Cancel left the dialog open");
    CHECK_EQ_INT(Received(kGammaChanged) + Received(kChromaChanged), 0);
    CheckStored("GAMMA_", gamma);
    CheckRouting(ReadBoard(), 2, 0);
    CheckPalettes(Ramp(256), Expected(32, {60, 0, -64}, {0, 0, 0}));
    s.Close();
}

// Typing into the boxes, with and without the lock.
void Typing() {
    RequireSixteenBits();
    Stored gamma;
    gamma.on = 1;
    gamma.lock = 1;
    StoreSettings(gamma, {});
    Session s;
    HWND dialog = s.OpenDialog(kDesktopCommand, kDesktopTitle);
    Type(dialog, 1029, "5");
    CheckShown(dialog, {5, 5, 5});
    CheckPalettes(Ramp(256), Expected(32, {5, 5, 5}, {0, 0, 0}));
    Type(dialog, 1029, "60");
    CheckShown(dialog, {60, 60, 60});
    Type(dialog, 1031, "70");
    CheckShown(dialog, {64, 64, 64});

    Click(dialog, 1005); // unlock
    Click(dialog, 1013); // Reset
    // Two digits: Wine's edit box, narrow and without ES_AUTOVSCROLL, takes
    // no third character that would wrap it onto a second line.
    Type(dialog, 1029, "99");
    CheckShown(dialog, {64, 0, 0});
    Type(dialog, 1030, "-9");
    CheckShown(dialog, {64, -9, 0});
    Type(dialog, 1030, "\b"); // a cleared box reads as 0
    CHECK_EQ_INT(ScrollPos(dialog, 1026), 0);
    Type(dialog, 1031, "x");
    CHECK_EQ_INT(ScrollPos(dialog, 1027), 0);
    CheckPalettes(Ramp(256), Expected(32, {64, 0, 0}, {0, 0, 0}));
    Click(dialog, IDOK);
    CHECK(WaitGone(dialog), "OK left the dialog open");
    CHECK_EQ_STR(RegGet(kCorrectionKey, "GAMMA_PalBrightCtrls"), "64 0 0");
    CHECK_EQ_STR(RegGet(kUtilityKey, "GAMMA_LOCK"), "0");
    s.Close();
}

// Reset clears the triple shown only; the radio buttons choose the triple.
void ResetAndRadios() {
    RequireSixteenBits();
    Stored gamma;
    gamma.on = 1;
    gamma.type = 1;
    gamma.bright = {1, 2, 3};
    gamma.contrast = {3, 4, 5};
    StoreSettings(gamma, {});
    Session s;
    HWND dialog = s.OpenDialog(kDesktopCommand, kDesktopTitle);
    CHECK(Checked(dialog, 1010) && !Checked(dialog, 1009), "Contrast not the checked one");
    CheckShown(dialog, {3, 4, 5});
    CheckPalettes(Ramp(256), Expected(32, {1, 2, 3}, {3, 4, 5}));
    Click(dialog, 1013);
    CheckShown(dialog, {0, 0, 0});
    CheckPalettes(Ramp(256), Expected(32, {1, 2, 3}, {0, 0, 0}));
    Click(dialog, 1009);
    CHECK(Checked(dialog, 1009) && !Checked(dialog, 1010), "Brightness not checked");
    CheckShown(dialog, {1, 2, 3});
    Click(dialog, IDOK);
    CHECK(WaitGone(dialog), "OK left the dialog open");
    Stored saved = gamma;
    saved.type = 0;
    saved.contrast = {0, 0, 0};
    CheckStored("GAMMA_", saved);
    s.Close();
}

// The Video dialog: its palette and routing, a companion message reloading
// it, and OK broadcasting the Chroma message alone.
void VideoCompanionReload() {
    RequireSixteenBits();
    Stored chroma;
    chroma.on = 1;
    chroma.bright = {1, 1, 1};
    StoreSettings({}, chroma);
    Session s;
    // At 16 bits per pixel the video window goes through the 256-entry palette.
    CheckRouting(ReadBoard(), 0, 1);
    CheckPalettes(Expected(256, {1, 1, 1}, {0, 0, 0}), Ramp(32));
    HWND dialog = s.OpenDialog(kVideoCommand, kVideoTitle);
    CheckShown(dialog, {1, 1, 1});

    // The panel writes its values, then announces them: either message
    // reloads the dialog, whichever target it edits.
    RegSet(kCorrectionKey, "CHROMA_PalBrightCtrls", "9 8 7");
    DWORD_PTR result;
    SendMessageTimeoutA(HWND_BROADCAST, RegisterWindowMessageA("QV26 Gamma Changed"), 0, 0,
                        SMTO_ABORTIFHUNG, 5000, &result);
    Pump(300);
    CheckShown(dialog, {9, 8, 7});
    CheckPalettes(Expected(256, {9, 8, 7}, {0, 0, 0}), Ramp(32));
    RegSet(kCorrectionKey, "CHROMA_PalBrightCtrls", "-4 0 4");
    SendMessageTimeoutA(HWND_BROADCAST, RegisterWindowMessageA("QV26 Chroma Changed"), 0, 0,
                        SMTO_ABORTIFHUNG, 5000, &result);
    Pump(300);
    CheckShown(dialog, {-4, 0, 4});

    ResetReceived();
    Click(dialog, IDOK);
    CHECK(WaitGone(dialog), "OK left the dialog open");
    CHECK_EQ_INT(Received(kChromaChanged), 1);
    CHECK_EQ_INT(Received(kGammaChanged), 0);
    CHECK_EQ_STR(RegGet(kCorrectionKey, "CHROMA_PalBrightCtrls"), "-4 0 4");
    s.Close();
}

// Display changes: 24 bits per pixel swaps the palettes; 8 closes an open
// dialog as OK, and the correction commands then show the colour-depth
// message.
void DisplayChanges() {
    RequireSixteenBits();
    Stored gamma;
    gamma.on = 1;
    gamma.bright = {10, 0, 0};
    Stored chroma;
    chroma.on = 1;
    chroma.bright = {0, 0, 10};
    StoreSettings(gamma, chroma);
    Session s;
    CheckRouting(ReadBoard(), 2, 1);
    CheckPalettes(Expected(256, {0, 0, 10}, {0, 0, 0}), Expected(32, {10, 0, 0}, {0, 0, 0}));

    Send(s.tray, WM_DISPLAYCHANGE, 24, MAKELPARAM(1024, 768));
    CheckRouting(ReadBoard(), 1, 2);
    CheckPalettes(Expected(256, {10, 0, 0}, {0, 0, 0}), Expected(32, {0, 0, 10}, {0, 0, 0}));

    HWND dialog = s.OpenDialog(kDesktopCommand, kDesktopTitle);
    Scroll(dialog, 1025, SB_LINERIGHT);
    ResetReceived();
    Send(s.tray, WM_DISPLAYCHANGE, 8, MAKELPARAM(1024, 768));
    CHECK(WaitGone(dialog), "the change to 8 bits per pixel left the dialog open");
    CHECK_EQ_INT(Received(kGammaChanged), 1);
    CHECK_EQ_STR(RegGet(kCorrectionKey, "GAMMA_PalBrightCtrls"), "11 0 0");

    const struct {
        WPARAM command;
        const char* text;
        const char* shot;
    } refused[] = {
        {kDesktopCommand, "Desktop Gamma Correction is NOT AVAILABLE in 256 Color Mode.",
         "color_depth_message"},
        {kVideoCommand, "Video Gamma Correction is NOT AVAILABLE in 256 Color Mode.", nullptr},
    };
    for (const auto& r : refused) {
        PostMessageA(s.tray, WM_COMMAND, r.command, 0);
        HWND box = WaitWindow(kDialogClass, "Lumivex", 5000);
        REQUIRE(box != NULL, "no colour-depth message");
        bool found = false;
        for (const std::string& text : ChildTexts(box)) {
            found = found || text == r.text;
        }
        CHECK(found, std::string("no text \"") + r.text + "\" in the message box");
        if (r.shot != nullptr) {
            Screenshot(r.shot, box);
        }
        Click(box, IDOK);
        CHECK(WaitGone(box), "the message box stayed");
    }
    s.Close();
}

// The About box opens with its bottom-right corner at the pointer, not
// beyond the screen's origin, and any command closes it.
void AboutBox() {
    StoreSettings({}, {});
    Session s;
    const struct {
        int x, y;
        bool corner; // the box's bottom-right corner at the pointer
    } places[] = {{600, 500, true}, {20, 30, false}};
    for (const auto& p : places) {
        SetCursorPos(p.x, p.y);
        Pump(100);
        POINT at;
        GetCursorPos(&at);
        REQUIRE(at.x == p.x && at.y == p.y, Format("the pointer is at %ld,%ld", at.x, at.y));
        PostMessageA(s.tray, WM_COMMAND, kAboutCommand, 0);
        HWND about = WaitWindow(kDialogClass, kAboutTitle);
        REQUIRE(about != NULL, "no About box");
        RECT r;
        GetWindowRect(about, &r);
        if (p.corner) {
            CHECK(r.right == p.x && r.bottom == p.y,
                  Format("About box %ld,%ld-%ld,%ld", r.left, r.top, r.right, r.bottom));
            Screenshot("about", about);
            PostMessageA(s.tray, kTrayNotify, 101, WM_LBUTTONDOWN);
            CHECK(!MenuAppears(500), "a click opened the menu over the About box");
            Click(about, IDOK);
        } else {
            CHECK(r.left == 0 && r.top == 0, Format("About box at %ld,%ld", r.left, r.top));
            Send(about, WM_COMMAND, IDCANCEL, 0); // Esc
        }
        CHECK(WaitGone(about), "the About box stayed");
    }
    s.Close();
}

// German as the user's language: menu, dialog and message texts of the German
// tables (Wine reports the language of its locale).
void German() {
    LANGID language = GetUserDefaultLangID();
    REQUIRE(language == 1031, Format("Wine reports language %u, not German (1031)", language));
    RequireSixteenBits();
    StoreSettings({}, {});
    Session s;
    CheckMenuItems(s.tray, {"Desktop Gamma Korrektur ", "Video Chroma Korrektur ",
                            "Info \xFC"
                            "ber"});
    HWND dialog = s.OpenDialog(kDesktopCommand, "Desktop Gamma Korrektur");
    CHECK_EQ_STR(ItemText(dialog, 1004), "EIN/AUS");
    CHECK_EQ_STR(ItemText(dialog, 1009), "Helligkeit");
    CHECK_EQ_STR(ItemText(dialog, 1010), "Kontrast");
    Click(dialog, IDCANCEL);
    CHECK(WaitGone(dialog), "Cancel left the dialog open");
    Send(s.tray, WM_DISPLAYCHANGE, 8, MAKELPARAM(1024, 768));
    PostMessageA(s.tray, WM_COMMAND, kDesktopCommand, 0);
    HWND box = WaitWindow(kDialogClass, "Lumivex", 5000);
    REQUIRE(box != NULL, "no colour-depth message");
    bool found = false;
    for (const std::string& text : ChildTexts(box)) {
        found = found ||
                text == "Desktop-Gamma-Korrektur steht im 256 Farbmodus NICHT ZUR VERF\xDCGUNG.";
    }
    CHECK(found, "no German colour-depth text");
    Click(box, IDOK);
    CHECK(WaitGone(box), "the message box stayed");
    s.Close();
}

// Without the driver's "IC" the program looks for the chip's signature in
// sequencer registers 0x11 and 0x12 (only the index written, and put back)
// and starts when it is there; without the signature it ends with 0 and no
// window, having written nothing but the sequencer index.
void ProbeStartUp() {
    StoreSettings({}, {});
    {
        Session s({{"LUMIVEX_BOARD_REPLY_IC", "0"}});
        Trace trace = ReadTrace();
        const std::vector<std::string> probe = {"in 03C4 8 0000 if", "out 03C4 8 0011 if",
                                                "in 03C5 8 004B if", "out 03C4 8 0012 if",
                                                "in 03C5 8 0054 if", "out 03C4 8 0000 if"};
        REQUIRE(trace.events.size() >= probe.size(), "no trace of the probe: " + TraceFile());
        for (size_t i = 0; i < probe.size(); ++i) {
            CHECK_EQ_STR(trace.events[i], probe[i]);
        }
        s.Close();
    }
    for (const char* signature : {"KX", "XT"}) {
        Program program =
            StartLumivex({{"LUMIVEX_BOARD_REPLY_IC", "0"}, {"LUMIVEX_BOARD_SIGNATURE", signature}});
        CHECK_EQ_INT(WaitExit(program), 0);
        CHECK(FindWindowA(kTrayClass, NULL) == NULL, "a tray window without the signature");
        Trace trace = ReadTrace();
        // The trace file follows palettes and register 0xE0: none was written.
        CHECK(trace.events.empty(), Format("signature %s: the board was written", signature));
        CHECK(!FileExists(BoardFile()), "a board file without the signature");
    }
}

// The chip id from the driver's "ID": 0x5D16 ends start-up silently (exit
// code 0, no window, no register access), 0x5D17 starts.
void ChipId() {
    StoreSettings({}, {});
    Program old = StartLumivex({{"LUMIVEX_BOARD_REPLY_ID", "1,0100165D"}});
    CHECK_EQ_INT(WaitExit(old), 0);
    CHECK(FindWindowA(kTrayClass, NULL) == NULL, "a tray window for chip 0x5D16");
    CHECK(FindWindowA(kDialogClass, NULL) == NULL ||
              GetWindowThreadProcessId(FindWindowA(kDialogClass, NULL), NULL) == 0,
          "a message for chip 0x5D16");
    CHECK(ReadTrace().events.empty(), "chip 0x5D16: the board was written");
    Session s({{"LUMIVEX_BOARD_REPLY_ID", "1,0100175D"}});
    CHECK(ReadBoard().whole, "chip 0x5D17: no palette written");
    s.Close();
}

// The first register access, port by port: ReadExtendedBase's word input
// and output at 0x3C4 around the reads of 0x1E and 0x1F, then the window
// selected (0x1F, 0x1E, 0x1D) with the sequencer index put back, each
// primitive with interrupts disabled and enabled again after it.
void FirstRegisterAccess() {
    StoreSettings({}, {});
    Session s;
    Trace trace = ReadTrace();
    const std::vector<std::string> expected = {
        "cli",
        "in 03C4 16 0000 noif",
        "out 03C4 8 001E noif",
        "in 03C5 8 0000 noif",
        "out 03C4 8 001F noif",
        "in 03C5 8 00D0 noif",
        "out 03C4 16 0000 noif",
        "sti",
        "cli",
        "in 03C4 8 0000 noif",
        "out 03C4 8 001F noif",
        "out 03C5 8 00D0 noif",
        "out 03C4 8 001E noif",
        "out 03C5 8 0000 noif",
        "out 03C4 8 001D noif",
        "out 03C5 8 0038 noif", // register 0xE0's window
        "out 03C4 8 0000 noif",
        "sti",
        "cli",
        "in D000 8 0000 noif", // register 0xE0 itself
        "sti",
    };
    REQUIRE(trace.events.size() >= expected.size(), "the trace is short: " + TraceFile());
    for (size_t i = 0; i < expected.size(); ++i) {
        CHECK_EQ_STR(trace.events[i], expected[i]);
    }
    s.Close();
}

// Start-up with both corrections stored on: at 16 bits per pixel the desktop
// goes through the 32-entry palette and the video through the 256-entry one,
// at 24 the other way round. Register 0xE0 and both palettes are those the
// simulator gives for the same settings (0x16 and 0x19: the two sources and
// 8-bit components).
void StartUpPalettes() {
    Stored gamma;
    gamma.on = 1;
    gamma.bright = {12, -7, 3};
    gamma.contrast = {0, 5, 0};
    Stored chroma;
    chroma.on = 1;
    chroma.bright = {-4, 0, 9};
    const struct {
        const char* bits;
        int control;
        int size256;
    } depths[] = {{"16", 0x16, 256}, {"24", 0x19, 32}};
    for (const auto& d : depths) {
        StoreSettings(gamma, chroma);
        // The 32-bit programs' GetDeviceCaps is answered by the board library;
        // the x86_64 ones see the X screen's 16 bits.
        if (!Where().i686 && strcmp(d.bits, "16") != 0) {
            continue;
        }
        Session s({{"LUMIVEX_DISPLAY_BITS", d.bits}});
        Board board = ReadBoard();
        CHECK(board.whole, "no whole board file");
        CHECK_EQ_INT(board.control, d.control);
        std::string video = Expected(d.size256 == 256 ? 256 : 32, chroma.bright, chroma.contrast);
        std::string desktop = Expected(d.size256 == 256 ? 32 : 256, gamma.bright, gamma.contrast);
        if (d.size256 == 256) {
            CheckPalettes(video, desktop);
        } else {
            CheckPalettes(desktop, video);
        }
        s.Close();
    }
}

// Every DAC entry, through start-up, a dialog's steps and a display change,
// is written right after a status read that found the display blanked, as
// the simulator's palette tests require.
void Blanking() {
    RequireSixteenBits();
    Stored gamma;
    gamma.on = 1;
    gamma.bright = {10, 0, 0};
    Stored chroma;
    chroma.on = 1;
    StoreSettings(gamma, chroma);
    Session s;
    HWND dialog = s.OpenDialog(kDesktopCommand, kDesktopTitle);
    for (int i = 0; i < 3; ++i) {
        Scroll(dialog, kBars[i], SB_LINERIGHT);
    }
    Click(dialog, IDOK);
    CHECK(WaitGone(dialog), "OK left the dialog open");
    Send(s.tray, WM_DISPLAYCHANGE, 24, MAKELPARAM(1024, 768));
    Trace trace = ReadTrace();
    // Start-up writes both palettes, each step the 32-entry one, the change
    // both again.
    CHECK(trace.dacEntries >= 2 * (256 + 32) + 3 * 32,
          Format("only %ld DAC entries", trace.dacEntries));
    CHECK_EQ_INT(trace.dacUnblanked, 0);
    s.Close();
}

// An access the board cannot serve is reported with its address, never
// ignored: a port the board does not have (the access goes on), and a form
// of instruction the programs never use (the program ends with the fault).
void UnknownAccess() {
    const struct {
        const char* form;
        const char* report;
        long exitCode;
    } accesses[] = {
        {"port", "access to port 80 (8 bits, out) at ", 0},
        {"dword", "unknown privileged instruction at ", (long)STATUS_PRIVILEGED_INSTRUCTION},
    };
    for (const auto& a : accesses) {
        DeleteFileA(FaultsFile().c_str());
        Program probe = Start("wine-tools\\wine_port_probe.exe", a.form);
        CHECK_EQ_INT(WaitExit(probe), a.exitCode);
        std::string faults = ReadFileText(FaultsFile());
        CHECK(faults.find(a.report) != std::string::npos,
              std::string(a.form) + ": the board reported \"" + faults + "\"");
        // The report names the address: hex digits after "at ".
        size_t at = faults.find(" at ");
        CHECK(at != std::string::npos && isxdigit((unsigned char)faults[at + 4]),
              "no address in \"" + faults + "\"");
    }
    // What this case provoked is not a fault of the case.
    DeleteFileA(FaultsFile().c_str());
}

} // namespace wine
