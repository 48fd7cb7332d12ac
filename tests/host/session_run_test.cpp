// Sessions played on lumivex in this process: each action reaches the program
// as the user's or the outside world's, and each observation prints what the
// user sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/host/session.h"
#include "platform/sim/board.h"
#include "platform/sim/gdi.h"
#include "platform/sim/machine.h"
#include "platform/sim/msgbox.h"
#include "platform/sim/registry.h"
#include "platform/sim/script.h"
#include "platform/sim/shell.h"
#include "platform/sim/system.h"
#include "platform/sim/ui.h"
#include "platform/win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

namespace {

const char* const kCorrectionKey = "Software\\Veridane\\Corvantis";
const char* const kUtilityKey = "Software\\Veridane\\Lumivex";

// Plays a session on the default machine at the depth and language given and
// returns what it printed.
std::string Play(const std::string& session, int depth = 16, LANGID language = 1033) {
    sim::machine::InstallDefault();
    sim::display::SetBitsPerPixel(depth);
    sim::SetUserDefaultLangID(language);
    std::vector<host::SessionAction> actions;
    std::string error;
    EXPECT_TRUE(host::ParseSession(session, "test.session", &actions, &error)) << error;
    static std::string printed;
    static host::SessionOutput output;
    printed.clear();
    output.print = [](const std::string& text) { printed += text; };
    output.pictureFolder =
        (std::filesystem::temp_directory_path() / ("session_run_" + std::to_string(getpid())))
            .string();
    host::QueueSession(actions, output);
    EXPECT_EQ(sim::ui::RunWinMain(WinMain), 0);
    EXPECT_EQ(sim::script::PendingActions(), 0u);
    return printed;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string Stored(const char* key, const char* name) {
    return sim::registry::GetString(key, name).value_or("<missing>");
}

TEST(SessionRun, TheColourDepthMessageIsPrintedWithItsCaptionAndExactText) {
    std::string out = Play("tray lbuttondown\nmenu desktop\nanswer ok\n"
                           "tray lbuttondown\nmenu video\nanswer ok\nquit\n",
                           8);
    EXPECT_TRUE(Contains(out, "> menu desktop\n"
                              "message box \"Lumivex\", exclamation mark:\n"
                              "  Desktop Gamma Correction is NOT AVAILABLE in 256 Color Mode.\n"
                              "> answer ok\n"))
        << out;
    EXPECT_TRUE(Contains(out, "  Video Gamma Correction is NOT AVAILABLE in 256 Color Mode.\n"))
        << out;
    EXPECT_FALSE(Contains(out, "not available at this depth"));
}

// Esc and the close box end the OK-only colour-depth box with OK, as on Windows.
TEST(SessionRun, EscAndTheCloseBoxEndTheColourDepthBox) {
    std::string out = Play("tray lbuttondown\nmenu desktop\nkey esc\n"
                           "tray lbuttondown\nmenu video\nclose\nquit\n",
                           8);
    ASSERT_EQ(sim::msgbox::Shown().size(), 2u);
    EXPECT_EQ(sim::msgbox::Shown()[0].result, IDOK);
    EXPECT_EQ(sim::msgbox::Shown()[1].result, IDOK);
    EXPECT_TRUE(Contains(out, "  Desktop Gamma Correction is NOT AVAILABLE in 256 Color Mode.\n"
                              "> key esc\n"))
        << out;
}

TEST(SessionRun, AMessageTextKeepsItsLineBreak) {
    // The Russian text breaks the line before the number of colours.
    std::string out = Play("tray lbuttondown\nmenu desktop\nanswer ok\nquit\n", 4, 1049);
    ASSERT_EQ(sim::msgbox::Shown().size(), 1u);
    std::string text = sim::msgbox::Shown()[0].text;
    size_t breakAt = text.find('\n');
    ASSERT_NE(breakAt, std::string::npos);
    EXPECT_TRUE(Contains(out, "\n  " + text.substr(breakAt + 1, 3))) << out;
    EXPECT_EQ(text.substr(breakAt + 1, 3), "16 ");
}

TEST(SessionRun, TheLockButtonShowsItsPadlockNotItsText) {
    std::string out = Play("tray lbuttondown\nmenu desktop\nshow dialog\ncheck lock\n"
                           "show dialog\npress ok\nquit\n");
    EXPECT_FALSE(Contains(out, "Lock\n")) << out;
    EXPECT_TRUE(Contains(out, "  lock button: an open padlock, up\n")) << out;
    EXPECT_TRUE(Contains(out, "  lock button: a closed padlock, pressed in\n")) << out;
    EXPECT_EQ(Stored(kUtilityKey, "GAMMA_LOCK"), "1");
}

// check and uncheck set a state: on a machine where the target is already on,
// "check onoff" leaves it on, where a click would have switched it off.
struct CheckCase {
    const char* stored;
    const char* line;
    const char* expected;
};

class CheckSetsState : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckSetsState, WhateverTheStoredStateWas) {
    const CheckCase& c = GetParam();
    sim::machine::InstallDefault();
    sim::registry::SetString(kCorrectionKey, "GAMMA_ON/OFF", c.stored);
    std::vector<host::SessionAction> actions;
    std::string error;
    ASSERT_TRUE(host::ParseSession(std::string("tray lbuttondown\nmenu desktop\n") + c.line +
                                       "\npress ok\nquit\n",
                                   "t.session", &actions, &error));
    sim::display::SetBitsPerPixel(16);
    static host::SessionOutput output;
    output.print = [](const std::string&) {};
    host::QueueSession(actions, output);
    EXPECT_EQ(sim::ui::RunWinMain(WinMain), 0);
    EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_ON/OFF"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckSetsState,
                         ::testing::Values(CheckCase{"1", "check onoff", "1"},
                                           CheckCase{"0", "check onoff", "1"},
                                           CheckCase{"1", "uncheck onoff", "0"},
                                           CheckCase{"0", "uncheck onoff", "0"}));

// Every other action once, in one run, each checked by what it changed.
TEST(SessionRun, EveryActionReachesTheProgram) {
    std::string out = Play(R"(tray rbuttondown
show menu
tray lbuttondown
menu dismiss
tray lbuttondown
show menu
menu desktop
check onoff
scroll red right
scroll green 7
scroll blue thumbtrack -12
show dialog "scrolled"
type red "\b\b1"
replace green -7
clear blue
show dialog "typed"
key tab
press contrast
press reset
uncheck onoff
show dialog "contrast, off"
panel gamma GAMMA_PalBrightCtrls="5 6 7" GAMMA_CorrectionType=0 GAMMA_ON/OFF=1
show dialog "reloaded"
close
show registry
pointer 300 200
display 24 800x600
wait
show board
tray lbuttondown
menu video
key esc
tray lbuttondown
menu about
show dialog
key enter
picture shot
say "the end"
show tooltip
quit
)");
    // The right-button press opens no menu; the dismissed one chose nothing.
    EXPECT_TRUE(Contains(out, "> tray rbuttondown\nmenu: no menu has been opened\n")) << out;
    ASSERT_EQ(sim::ui::TrackedMenus().size(), 4u);
    EXPECT_EQ(sim::ui::TrackedMenus()[0].chosen, 0u);
    // Scroll codes: SB_RIGHT to 64, code 7 (SB_RIGHT again) by number, a thumb.
    EXPECT_TRUE(Contains(out, "dialog \"Desktop Gamma Correction\" (scrolled):\n"
                              "  [x] ON/OFF\n"
                              "  lock button: an open padlock, up\n"
                              "  (o) Brightness   ( ) Contrast\n"
                              "  R scroll   64  box \"64\"\n"
                              "  G scroll   64  box \"64\"\n"
                              "  B scroll  -12  box \"-12\"\n"))
        << out;
    // "64" less two Backspaces then 1; "-7" over the whole text; an empty box reads 0.
    EXPECT_TRUE(Contains(out, "  R scroll    1  box \"1\"\n"
                              "  G scroll   -7  box \"-7\"\n"
                              "  B scroll    0  box \"\"\n"))
        << out;
    EXPECT_TRUE(Contains(out, "(contrast, off):\n  [ ] ON/OFF\n")) << out;
    EXPECT_TRUE(Contains(out, "(reloaded):\n  [x] ON/OFF\n  lock button: an open padlock, up\n"
                              "  (o) Brightness   ( ) Contrast\n"
                              "  R scroll    5  box \"5\"\n"))
        << out;
    // The close box is Cancel: the snapshot (target off, all 0) goes back, and
    // the store's values replace it where it holds them.
    EXPECT_TRUE(Contains(out, "HKLM\\Software\\Veridane\\Corvantis [GAMMA_PalBrightCtrls] = \"5 6 "
                              "7\"\n"))
        << out;
    // The display change re-applied the corrections at 24 bits per pixel: the
    // desktop goes through the 256-entry palette.
    EXPECT_EQ(sim::display::BitsPerPixel(), 24);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_TRUE(Contains(out, "the desktop goes through the 256-entry palette")) << out;
    // Esc ended the video dialog as Cancel; Enter ended the About box.
    ASSERT_EQ(sim::ui::DialogRuns().size(), 3u);
    EXPECT_EQ(sim::ui::DialogRuns()[1].templateId, 103);
    EXPECT_TRUE(sim::ui::DialogRuns()[1].ended);
    EXPECT_TRUE(Contains(out, "dialog \"About Gamma Correction Utility\":\n  [OK]\n")) << out;
    EXPECT_TRUE(Contains(out, "picture shot:\n  wrote ")) << out;
    EXPECT_TRUE(Contains(out, "shot-desktop.png\n")) << out;
    EXPECT_TRUE(Contains(out, "the end\ntooltip: \"Gamma is ON ; Video  Gamma is OFF\"\n")) << out;
    EXPECT_TRUE(Contains(out, "> pointer 300 200\n> display 24 800x600\n> wait\n")) << out;
    POINT p{};
    GetCursorPos(&p);
    EXPECT_NE(p.x, 300); // the later clicks moved it onto the icon
}

} // namespace
