// The orders the correction dialog's work depends on, each shown where a
// different order would give a different result: the display-change OK, the
// Cancel restore against the store, the lock's first difference, the OK save
// before its broadcast, and what survives a display change or a hung program.
#include "tests/tray/session.h"

namespace {

using namespace session;

// A change reported with extra bits above the depth's byte, or a depth above
// 127, is read as the low byte, unsigned; at 8 or fewer an open dialog is sent
// (not posted) its OK command with lParam 0, so it has saved and announced
// before the change returns.
TEST(DisplayChangeOk, OnlyTheLowByteCountsUnsignedAndTheOkIsSent) {
    struct Case {
        WPARAM wParam;
        int depth;
        bool ends;
    };
    const Case cases[] = {
        {0x108, 8, true},   {0x104, 4, true},   {0xF8, 248, false},
        {0x110, 16, false}, {0x80, 128, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wParam);
        Machine machine;
        machine.video = Target{"1", "0", "0", "1 2 3", "0 0 0"};
        sim::others::BroadcastListener listener;
        OpenVideo();
        sim::script::Scroll(kRedBar, SB_LINERIGHT);
        sim::script::Do("the display changes", [c, &listener] {
            HWND dialog = Dialog();
            sim::ui::TraceMessages(true);
            SendMessage(TrayWindow(), WM_DISPLAYCHANGE, c.wParam, MAKELPARAM(1024, 768));
            sim::ui::TraceMessages(false);
            EXPECT_EQ(colorDepth, c.depth);
            EXPECT_EQ(Stored(kCorrectionKey, "CHROMA_PalBrightCtrls"), c.ends ? "2 2 3" : "1 2 3");
            EXPECT_EQ(listener.Count("Lumivex Chroma Changed"), c.ends ? 1 : 0);
            int oks = 0;
            for (const auto& m : sim::ui::MessageTrace()) {
                if (m.window == dialog && m.message == WM_COMMAND && LOWORD(m.wParam) == IDOK) {
                    ++oks;
                    EXPECT_EQ(m.wParam, 1u);
                    EXPECT_EQ(m.lParam, 0);
                }
            }
            EXPECT_EQ(oks, c.ends ? 1 : 0);
        });
        if (!c.ends) {
            sim::script::PressButton(IDCANCEL);
        }
        Quit();
        size_t runs = sim::ui::DialogRuns().size();
        EXPECT_EQ(Start(machine), 0);
        EXPECT_EQ(sim::ui::DialogRuns().size(), runs + 1);
        EXPECT_TRUE(sim::ui::DialogRuns().back().ended);
    }
}

// Cancel puts the snapshot back and then reloads the store: the snapshot wins
// for a value the store no longer holds, the store for one it holds.
TEST(CancelOrder, SnapshotWhereTheStoreHoldsNothingStoreWhereItHoldsAValue) {
    Machine machine; // 16 bits per pixel: the desktop goes through the 32-entry palette
    machine.desktop = Target{"1", "0", "0", "5 5 5", "1 1 1"};
    OpenDesktop();
    sim::script::Scroll(kRedBar, SB_PAGERIGHT); // brightness 15 5 5
    sim::script::PressButton(kContrast);
    sim::script::Scroll(kBlueBar, SB_PAGELEFT); // contrast 1 1 -9
    sim::script::Do("the store loses one value and another changes", [] {
        sim::registry::DeleteValue(kCorrectionKey, "GAMMA_PalBrightCtrls");
        sim::registry::SetString(kCorrectionKey, "GAMMA_PalContrastCtrls", "7 7 7");
    });
    sim::script::PressButton(IDCANCEL);
    Quit();

    EXPECT_EQ(Start(machine), 0);
    EXPECT_EQ(TripleText(TargetBrightness(Desktop)), "5 5 5");
    EXPECT_EQ(TripleText(TargetContrast(Desktop)), "7 7 7");
    EXPECT_EQ(correctionSettings.targets[Desktop].correctionType, 0);
    EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_PalBrightCtrls"), "5 5 5");
    EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_PalContrastCtrls"), "7 7 7");
    EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_CorrectionType"), "0");
    EXPECT_EQ(Board32(), ExpectedPalette({5, 5, 5}, {7, 7, 7}, 32));
}

// With the lock on and a target that is off, the boxes open empty (read as 0)
// while the settings hold the stored triple, so one keystroke leaves several
// boxes differing from it: the first difference in the order R, G, B moves
// the other two.
TEST(LockedEdit, TheFirstDifferenceInTheOrderRedGreenBlueCounts) {
    struct Case {
        const char* stored;
        int box;
        const char* typed;
        const char* values;
        const char* boxes;
    };
    const Case cases[] = {
        // Red differs (0 against 5): the step is -5.
        {"5 -3 0", kBlueBox, "1", "0 -5 -4", " -5 -4"},
        // Red agrees, green differs (0 against -3): the step is 3.
        {"0 -3 2", kBlueBox, "1", "3 0 4", "3  4"},
        // Red agrees, green differs (1 against 0) before blue does.
        {"0 0 2", kGreenBox, "1", "1 1 1", "1 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Machine machine;
        machine.desktop = Target{"0", "1", "0", c.stored, "0 0 0"};
        OpenDesktop();
        sim::script::TypeText(c.box, c.typed);
        Check("after the keystroke", [c] {
            EXPECT_EQ(TripleText(TargetBrightness(Desktop)), c.values);
            EXPECT_EQ(ShownValues(Dialog()).boxes, c.boxes);
        });
        sim::script::PressButton(IDCANCEL);
        Quit();
        EXPECT_EQ(Start(machine), 0);
    }
}

// A window of another program that, on hearing the utility's announcement,
// reads the store and makes the companion panel announce a change of its own.
struct Echo {
    std::string storedWhenHeard = "<not heard>";
    int heard = 0;
};
Echo& TheEcho() {
    static Echo echo;
    return echo;
}

LRESULT CALLBACK EchoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 0 && message == RegisterWindowMessage("Lumivex Gamma Changed")) {
        ++TheEcho().heard;
        TheEcho().storedWhenHeard = Stored(kCorrectionKey, "GAMMA_PalBrightCtrls");
        sim::others::CompanionPanel panel;
        panel.WriteValue("GAMMA_PalBrightCtrls", "9 9 9");
        panel.AnnounceGammaChanged();
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST(OkOrder, SavesBeforeItsBroadcastAndAnswersNoCompanionMessageWithAnother) {
    Machine machine;
    machine.desktop = Target{"1", "0", "0", "1 1 1", "0 0 0"};
    sim::others::BroadcastListener listener;
    sim::others::CreateForeignWindow("EchoClass", "", EchoProc);
    OpenDesktop();
    sim::script::Scroll(kRedBar, SB_PAGERIGHT);
    sim::script::PressButton(IDOK);
    Quit();

    EXPECT_EQ(Start(machine), 0);
    EXPECT_EQ(TheEcho().heard, 1);
    EXPECT_EQ(TheEcho().storedWhenHeard, "11 1 1");
    EXPECT_EQ(listener.Count("Lumivex Gamma Changed"), 1);
    EXPECT_EQ(listener.Count("QV26 Gamma Changed"), 1);
    // The panel's message was handled by the dialog: its values are in memory
    // and on the board, and the store keeps them.
    EXPECT_EQ(TripleText(TargetBrightness(Desktop)), "9 9 9");
    EXPECT_EQ(Board32(), ExpectedPalette({9, 9, 9}, {0, 0, 0}, 32));
    EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_PalBrightCtrls"), "9 9 9");
}

// A hung program cannot stop OK: it is passed over at once, and every other
// window, before and after it, hears the announcement once.
TEST(OkBroadcast, AHungProgramIsPassedOverAndEveryOtherWindowHearsItOnce) {
    Machine machine;
    machine.video = Target{"1", "0", "0", "1 2 3", "0 0 0"};
    sim::others::BroadcastListener before;
    sim::others::BroadcastListener hung;
    sim::others::SetHung(hung.window(), true);
    sim::others::CompanionPanel panel;
    OpenVideo();
    sim::script::Scroll(kGreenBar, SB_LINELEFT);
    sim::script::PressButton(IDOK);
    Check("OK has ended the dialog", [] { EXPECT_EQ(sim::ui::ActiveDialog(), nullptr); });
    Quit();

    EXPECT_EQ(Start(machine), 0);
    EXPECT_EQ(before.Count("Lumivex Chroma Changed"), 1);
    EXPECT_EQ(panel.Heard("Lumivex Chroma Changed"), 1);
    EXPECT_EQ(hung.Count("Lumivex Chroma Changed"), 0);
    EXPECT_EQ(sim::others::TimedOutWaitMs(), 0u);
    EXPECT_EQ(Stored(kCorrectionKey, "CHROMA_PalBrightCtrls"), "1 1 3");
}

// A change between deep modes while the dialog is open: what the dialog shows
// stays what memory holds, what the board shows and what OK saves, unsaved or
// not; the other target follows the store.
TEST(DeepModeChange, TheDialogsUnsavedValuesStayShownAppliedAndSavedByOk) {
    Machine machine;
    machine.depth = 24; // the desktop goes through the 256-entry palette
    machine.desktop = Target{"1", "0", "0", "1 2 3", "4 4 4"};
    machine.video = Target{"1", "0", "0", "0 0 0", "0 0 0"};
    OpenDesktop();
    sim::script::Scroll(kRedBar, SB_PAGERIGHT); // 11 2 3, not saved
    sim::script::Do("another program changes the video's stored values", [] {
        sim::registry::SetString(kCorrectionKey, "CHROMA_PalBrightCtrls", "-6 -6 -6");
    });
    sim::script::ChangeDisplayMode(16);
    Check("at 16 bits per pixel", [] {
        EXPECT_EQ(ShownValues(Dialog()).boxes, "11 2 3");
        EXPECT_EQ(TripleText(TargetBrightness(Desktop)), "11 2 3");
        EXPECT_EQ(Board32(), ExpectedPalette({11, 2, 3}, {4, 4, 4}, 32));
        EXPECT_EQ(Board256(), ExpectedPalette({-6, -6, -6}, {0, 0, 0}, 256));
        EXPECT_EQ(sim::TheBoard().DesktopSource(), 2);
        EXPECT_EQ(sim::TheBoard().VideoSource(), 1);
        // Nothing is written to the store by the change.
        EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_PalBrightCtrls"), "1 2 3");
    });
    sim::script::Scroll(kBlueBar, SB_LINERIGHT);
    sim::script::ChangeDisplayMode(32);
    Check("at 32 bits per pixel", [] {
        EXPECT_EQ(ShownValues(Dialog()).boxes, "11 2 4");
        EXPECT_EQ(Board256(), ExpectedPalette({11, 2, 4}, {4, 4, 4}, 256));
        EXPECT_EQ(sim::TheBoard().DesktopSource(), 1);
    });
    sim::script::PressButton(IDOK);
    Quit();

    EXPECT_EQ(Start(machine), 0);
    EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_PalBrightCtrls"), "11 2 4");
    EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_PalContrastCtrls"), "4 4 4");
    EXPECT_EQ(Stored(kCorrectionKey, "CHROMA_PalBrightCtrls"), "-6 -6 -6");
    EXPECT_EQ(dialogEditing, 0);
}

} // namespace
