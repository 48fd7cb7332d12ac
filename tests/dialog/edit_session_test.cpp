// A user's whole session with the correction dialog, from the tray icon to the
// end of the program: what reaches the board, the store, the tooltip and the
// other programs.
#include "tests/tray/session.h"

namespace {

using namespace session;

// Reads the arrow state of one of the dialog's scroll bars. The tests compare it with
// ESB_DISABLE_BOTH or ESB_ENABLE_BOTH to see whether the target's bars can be used.
UINT Arrows(HWND dialog, int bar) {
    return sim::ui::ScrollBarArrows(GetDlgItem(dialog, bar));
}

// Everything scripted before Start runs in order once Start runs the program with this machine.
// The assertions after Start look at the state the program leaves when it ends.
TEST(EditSession, DesktopEditedLiveAndConfirmedWithOk) {
    Machine machine; // 16 bits per pixel: the desktop goes through the 32-entry palette
    // The fourth field is the brightness triple and the fifth the contrast triple: the dialog
    // shows 7 8 9 once Contrast is pressed. The first field, "0", leaves the desktop off.
    machine.desktop = Target{"0", "0", "0", "3 -2 1", "7 8 9"};
    machine.video = Target{"1", "0", "0", "10 0 -10", "0 0 0"};
    sim::others::BroadcastListener listener;
    // Computed up front because only the desktop is edited, so the 256-entry palette must still
    // hold the video's values at the end.
    const std::string videoPalette = ExpectedPalette({10, 0, -10}, {0, 0, 0}, 256);

    OpenDesktop();
    Check("the target is off at opening", [] {
        HWND d = Dialog();
        // While the target is off, the three edit boxes are empty (the two spaces join three empty
        // strings) and the bars sit at zero with their arrows disabled.
        EXPECT_EQ(ShownValues(d).boxes, "  ");
        EXPECT_EQ(ShownValues(d).bars, "0 0 0");
        EXPECT_EQ(Arrows(d, kRedBar), (UINT)ESB_DISABLE_BOTH);
        EXPECT_EQ(IsDlgButtonChecked(d, kOnOff), (UINT)BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, kBrightness), (UINT)BST_CHECKED);
        EXPECT_EQ(sim::TheBoard().DesktopSource(), 0);
        EXPECT_EQ(Tip(), "Gamma is OFF ; Video  Gamma is ON");
    });
    // Switching on makes the dialog show the stored brightness, enables the bars, routes the
    // desktop to source 2 and writes the 32-entry palette at once, before any OK.
    sim::script::ToggleCheckBox(kOnOff);
    Check("switched on", [] {
        HWND d = Dialog();
        EXPECT_EQ(ShownValues(d).boxes, "3 -2 1");
        EXPECT_EQ(ShownValues(d).bars, "3 -2 1");
        EXPECT_EQ(Arrows(d, kBlueBar), (UINT)ESB_ENABLE_BOTH);
        EXPECT_EQ(sim::TheBoard().DesktopSource(), 2);
        EXPECT_EQ(Board32(), ExpectedPalette({3, -2, 1}, {7, 8, 9}, 32));
        EXPECT_EQ(Tip(), "Gamma is ON ; Video  Gamma is ON");
    });
    // Lock off: each channel on its own.
    sim::script::Scroll(kGreenBar, SB_PAGERIGHT);
    sim::script::ReplaceText(kRedBox, "-9");
    Check("lock off", [] {
        EXPECT_EQ(ShownValues(Dialog()).boxes, "-9 8 1");
        EXPECT_EQ(ShownValues(Dialog()).bars, "-9 8 1");
        EXPECT_EQ(Board32(), ExpectedPalette({-9, 8, 1}, {7, 8, 9}, 32));
    });
    // Lock on: the three move together.
    sim::script::ToggleCheckBox(kLock);
    sim::script::Scroll(kBlueBar, SB_LINELEFT);
    sim::script::ReplaceText(kGreenBox, "17");
    Check("lock on", [] {
        EXPECT_EQ(ShownValues(Dialog()).boxes, "0 17 10");
        EXPECT_EQ(ShownValues(Dialog()).bars, "0 17 10");
        EXPECT_EQ(Board32(), ExpectedPalette({0, 17, 10}, {7, 8, 9}, 32));
    });
    // Contrast switches the boxes and bars to the contrast triple and leaves the brightness on the
    // board as it was.
    sim::script::PressButton(kContrast);
    Check("contrast shown", [] { EXPECT_EQ(ShownValues(Dialog()).boxes, "7 8 9"); });
    // Dragging red's thumb to 20 adds 13, and the lock carries that to 7 8 9, giving 20 21 22.
    sim::script::Scroll(kRedBar, SB_THUMBTRACK, 20);
    Check("thumb moved with lock", [] {
        EXPECT_EQ(ShownValues(Dialog()).bars, "20 21 22");
        EXPECT_EQ(Board32(), ExpectedPalette({0, 17, 10}, {20, 21, 22}, 32));
    });
    // Reset zeroes only the triple being shown, here contrast. The brightness 0 17 10 stays on the
    // board.
    sim::script::PressButton(kReset);
    Check("reset", [] {
        EXPECT_EQ(ShownValues(Dialog()).boxes, "0 0 0");
        EXPECT_EQ(Board32(), ExpectedPalette({0, 17, 10}, {0, 0, 0}, 32));
    });
    // OK closes the dialog and announces once, for the edited target only. The video's message is
    // not sent.
    sim::script::PressButton(IDOK);
    Check("after OK", [&] {
        EXPECT_EQ(sim::ui::ActiveDialog(), nullptr);
        EXPECT_EQ(listener.Count("Lumivex Gamma Changed"), 1);
        EXPECT_EQ(listener.Count("Lumivex Chroma Changed"), 0);
    });
    Quit();

    EXPECT_EQ(Start(machine), 0);

    adapter_model::Board& board = sim::TheBoard();
    EXPECT_EQ(Board32(), ExpectedPalette({0, 17, 10}, {0, 0, 0}, 32));
    EXPECT_EQ(Board256(), videoPalette);
    // 8-bit components, desktop through the 32-entry palette, video through the 256-entry one.
    EXPECT_EQ(board.PaletteControl(), 0x10 | 2 | (1 << 2));

    // The desktop's settings are stored under the GAMMA_ names and the video's under CHROMA_. The
    // lock flags go to the utility key. The video's values match the machine's, since only the
    // desktop was edited.
    EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_ON/OFF"), "1");
    EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_CorrectionType"), "1");
    EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_PalBrightCtrls"), "0 17 10");
    EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_PalContrastCtrls"), "0 0 0");
    EXPECT_EQ(Stored(kUtilityKey, "GAMMA_LOCK"), "1");
    EXPECT_EQ(Stored(kCorrectionKey, "CHROMA_ON/OFF"), "1");
    EXPECT_EQ(Stored(kCorrectionKey, "CHROMA_CorrectionType"), "0");
    EXPECT_EQ(Stored(kCorrectionKey, "CHROMA_PalBrightCtrls"), "10 0 -10");
    EXPECT_EQ(Stored(kCorrectionKey, "CHROMA_PalContrastCtrls"), "0 0 0");
    EXPECT_EQ(Stored(kUtilityKey, "CHROMA_LOCK"), "0");
    // Still one announcement at the end, so quitting adds none, and the tray icon is gone.
    EXPECT_EQ(listener.Count("Lumivex Gamma Changed"), 1);
    EXPECT_TRUE(sim::shell::TrayIcons().empty());
}

TEST(EditSession, CancelPutsBackWhatTheDialogOpenedWith) {
    // Each round ends in another of the user's ways to cancel. Cancel writes
    // the restored settings, routes the target as they say and refreshes the
    // tooltip, but announces nothing.
    struct Round {
        // Shown in each failure message so the failing round can be told apart.
        const char* name;
        // The target's settings stored before this round opens the dialog.
        Target stored;
        // The user's way of cancelling in this round.
        std::function<void()> cancel;
    };
    // These two differ only in the on flag. Both keep the lock and the correction type at "0",
    // which every round checks again after its edits.
    const Target off{"0", "0", "0", "3 -2 1", "7 8 9"};
    const Target on{"1", "0", "0", "3 -2 1", "7 8 9"};
    const Round rounds[] = {
        {"Cancel button, target was off", off, [] { sim::script::PressButton(IDCANCEL); }},
        {"Esc, target was on", on, [] { sim::script::PressEsc(); }},
        {"close box, target was off", off, [] { sim::script::CloseFromTitleBar(); }},
    };
    Machine machine;
    machine.video = Target{"1", "0", "0", "10 0 -10", "0 0 0"};
    sim::others::BroadcastListener listener;

    for (const Round& r : rounds) {
        // Storing the round's target first makes each opening start from known values, whatever
        // the previous round's cancel wrote.
        sim::script::Do([r] { StoreTarget("GAMMA_", r.stored); });
        OpenDesktop();
        // Each of these edits changes something Cancel must put back: the on flag, the lock, red's
        // brightness and the shown triple.
        sim::script::ToggleCheckBox(kOnOff);
        sim::script::ToggleCheckBox(kLock);
        sim::script::Scroll(kRedBar, SB_PAGERIGHT);
        sim::script::PressButton(kContrast);
        r.cancel();
        Check(r.name, [&listener, r] {
            std::string name = r.name;
            EXPECT_EQ(sim::ui::ActiveDialog(), nullptr) << name;
            EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_ON/OFF"), r.stored.on) << name;
            EXPECT_EQ(Stored(kUtilityKey, "GAMMA_LOCK"), "0") << name;
            EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_CorrectionType"), "0") << name;
            EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_PalBrightCtrls"), "3 -2 1") << name;
            EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_PalContrastCtrls"), "7 8 9") << name;
            // The in-memory flag has to match the restored store, not the toggled checkbox.
            EXPECT_EQ(correctionSettings.targets[Desktop].on, r.stored.on == "1" ? 1 : 0) << name;
            // The palette is written from the restored values, the source as they say.
            EXPECT_EQ(Board32(), ExpectedPalette({3, -2, 1}, {7, 8, 9}, 32)) << name;
            EXPECT_EQ(sim::TheBoard().DesktopSource(), r.stored.on == "1" ? 2 : 0) << name;
            // The video stays on source 1 every round, because cancelling the desktop leaves it
            // alone.
            EXPECT_EQ(sim::TheBoard().VideoSource(), 1) << name;
            EXPECT_EQ(Tip(), r.stored.on == "1" ? "Gamma is ON ; Video  Gamma is ON"
                                                : "Gamma is OFF ; Video  Gamma is ON")
                << name;
            EXPECT_EQ(listener.Count("Lumivex Gamma Changed"), 0) << name;
            EXPECT_EQ(listener.Count("Lumivex Chroma Changed"), 0) << name;
        });
    }
    Quit();
    EXPECT_EQ(Start(machine), 0);
    // One dialog run per round, three in all.
    EXPECT_EQ(sim::ui::DialogRuns().size(), 3u);
}

TEST(EditSession, CompanionAnnouncementsReloadAnOpenVideoDialog) {
    Machine machine;
    machine.desktop = Target{"1", "0", "0", "9 9 9", "0 0 0"};
    machine.video = Target{"1", "0", "0", "1 1 1", "0 0 0"};
    sim::others::CompanionPanel panel;

    // The video dialog is opened here while the desktop stays on, so the checks below can see that
    // reloads touch only the video's palette.
    OpenVideo();
    sim::script::Do("the panel changes the video's brightness", [&panel] {
        panel.WriteValue("CHROMA_PalBrightCtrls", "-5 6 -7");
        panel.AnnounceGammaChanged(); // either message reloads, whichever target is edited
    });
    Check("reloaded", [&panel] {
        EXPECT_EQ(ShownValues(Dialog()).boxes, "-5 6 -7");
        EXPECT_EQ(ShownValues(Dialog()).bars, "-5 6 -7");
        EXPECT_EQ(Board256(), ExpectedPalette({-5, 6, -7}, {0, 0, 0}, 256));
        EXPECT_EQ(Board32(), ExpectedPalette({9, 9, 9}, {0, 0, 0}, 32));
        // The dialog never answers the panel with an announcement of its own.
        EXPECT_EQ(panel.Heard("Lumivex Gamma Changed"), 0);
        EXPECT_EQ(panel.Heard("Lumivex Chroma Changed"), 0);
    });
    sim::script::Do("the panel switches the video off", [&panel] {
        panel.WriteValue("CHROMA_ON/OFF", "0");
        panel.AnnounceChromaChanged();
    });
    Check("reloaded off", [] {
        HWND d = Dialog();
        EXPECT_EQ(IsDlgButtonChecked(d, kOnOff), (UINT)BST_UNCHECKED);
        EXPECT_EQ(Arrows(d, kGreenBar), (UINT)ESB_DISABLE_BOTH);
        // The reload that switched the video off routes it to source 0. The desktop keeps source 2
        // and the tooltip is refreshed.
        EXPECT_EQ(sim::TheBoard().VideoSource(), 0);
        EXPECT_EQ(sim::TheBoard().DesktopSource(), 2);
        EXPECT_EQ(Tip(), "Gamma is ON ; Video  Gamma is OFF");
    });
    // OK here closes the dialog with the values the panel stored.
    sim::script::PressButton(IDOK);
    Quit();

    EXPECT_EQ(Start(machine), 0);
    // The panel hears exactly one message, the video's announcement sent when OK closed the
    // dialog. The stored values are the panel's, kept by that OK.
    EXPECT_EQ(panel.Heard("Lumivex Chroma Changed"), 1);
    EXPECT_EQ(panel.Heard("Lumivex Gamma Changed"), 0);
    EXPECT_EQ(Stored(kCorrectionKey, "CHROMA_ON/OFF"), "0");
    EXPECT_EQ(Stored(kCorrectionKey, "CHROMA_PalBrightCtrls"), "-5 6 -7");
}

// The panel switches the edited target off and stores new values: the reload
// shows none of them and writes no palette, the dialog stays where the user
// moved it, and Cancel still goes back to the opening's snapshot (which shows
// where the store no longer holds a value) and saves the position it ends at.
// Fails if the reload's condition for showing values (on, or Cancelling) lets
// Reloading through too, if the opening's position-and-snapshot step also
// runs for Reloading (reason == Opening changed to reason != Cancelling), if
// a reload takes the snapshot again (if (reason == Reloading) SaveSnapshot();
// added), or if Cancel's SaveDialogPosition is removed.
TEST(EditSession, AReloadOfATargetSwitchedOffShowsNothingAndKeepsPlaceAndSnapshot) {
    Machine machine;
    machine.video = Target{"1", "0", "0", "1 2 3", "0 0 0"};
    sim::others::CompanionPanel panel;
    sim::script::Do([] { sim::registry::SetString(kUtilityKey, "Dialog Position", "100 120"); });
    std::string palette;
    OpenVideo();
    // A line right with the lock off takes red from 1 to 2, giving 2 2 3. The value is only shown
    // and never stored.
    sim::script::Scroll(kRedBar, SB_LINERIGHT); // 2 2 3, not saved
    sim::script::Do("the user moves the dialog", [&palette] {
        RECT r{};
        GetWindowRect(Dialog(), &r);
        MoveWindow(Dialog(), 250, 260, r.right - r.left, r.bottom - r.top, TRUE);
        // The palette is captured and the trace cleared after the move, so the check below sees
        // only what the reload does.
        palette = Board256();
        sim::TheBoard().ClearTrace();
    });
    sim::script::Do("the panel switches the video off with new values", [&panel] {
        panel.WriteValue("CHROMA_ON/OFF", "0");
        panel.WriteValue("CHROMA_PalBrightCtrls", "20 20 20");
        panel.AnnounceChromaChanged();
    });
    Check("reloaded off", [&palette] {
        HWND d = Dialog();
        // The dialog keeps showing the user's unsaved 2 2 3 while the in-memory brightness already
        // holds the panel's 20 20 20.
        EXPECT_EQ(ShownValues(d).boxes, "2 2 3");
        EXPECT_EQ(ShownValues(d).bars, "2 2 3");
        EXPECT_EQ(sim::ui::ScrollBarArrows(GetDlgItem(d, kRedBar)), (UINT)ESB_DISABLE_BOTH);
        EXPECT_EQ(TripleText(TargetBrightness(Video)), "20 20 20");
        // Counts the trace's Out accesses to port 0x3C9. The reload must make none of them and
        // leave the 256-entry palette as captured.
        int dacWrites = 0;
        for (const auto& e : sim::TheBoard().Trace()) {
            dacWrites += e.IsPortAccess() && e.op == adapter_model::Op::Out && e.port == 0x3C9;
        }
        EXPECT_EQ(dacWrites, 0);
        EXPECT_EQ(Board256(), palette);
        EXPECT_EQ(sim::TheBoard().VideoSource(), 0);
        RECT r{};
        GetWindowRect(d, &r);
        EXPECT_EQ(r.left, 250);
        EXPECT_EQ(r.top, 260);
    });
    // Deleting the value before Cancel lets the test tell the opening's snapshot apart from what
    // the store holds.
    sim::script::Do("the panel's brightness value goes away",
                    [] { sim::registry::DeleteValue(kCorrectionKey, "CHROMA_PalBrightCtrls"); });
    sim::script::PressButton(IDCANCEL);
    Quit();

    EXPECT_EQ(Start(machine), 0);
    // The opening's values where the store holds none, the store's elsewhere.
    EXPECT_EQ(Stored(kCorrectionKey, "CHROMA_PalBrightCtrls"), "1 2 3");
    EXPECT_EQ(Stored(kCorrectionKey, "CHROMA_ON/OFF"), "0");
    // The position Cancel saves is where the user moved the dialog, not the 100 120 it opened at.
    EXPECT_EQ(Stored(kUtilityKey, "Dialog Position"), "250 260");
}

TEST(EditSession, PaletteModeEndsAnOpenDialogAsOk) {
    Machine machine;
    machine.video = Target{"1", "0", "0", "1 2 3", "0 0 0"};
    sim::others::BroadcastListener listener;
    std::string palettes;
    uint8_t control = 0;

    OpenVideo();
    sim::script::Scroll(kRedBar, SB_LINERIGHT);
    // The palettes and the control byte are captured after the edit, so the check can show that
    // the mode change itself writes nothing.
    sim::script::Do([&] {
        palettes = Board256() + Board32();
        control = sim::TheBoard().PaletteControl();
    });
    // Switching to 8 bits per pixel ends the open dialog as if OK were pressed: it stores 2 2 3,
    // announces once and clears dialogOpen.
    sim::script::ChangeDisplayMode(8);
    Check("ended as OK", [&] {
        EXPECT_EQ(sim::ui::ActiveDialog(), nullptr);
        ASSERT_EQ(sim::ui::DialogRuns().size(), 1u);
        EXPECT_TRUE(sim::ui::DialogRuns()[0].ended);
        EXPECT_EQ(Stored(kCorrectionKey, "CHROMA_PalBrightCtrls"), "2 2 3");
        EXPECT_EQ(listener.Count("Lumivex Chroma Changed"), 1);
        EXPECT_EQ(dialogOpen, 0);
        EXPECT_EQ(colorDepth, 8);
        // The change itself leaves the hardware alone.
        EXPECT_EQ(Board256() + Board32(), palettes);
        EXPECT_EQ(sim::TheBoard().PaletteControl(), control);
    });
    // Both correction commands now refuse.
    OpenDesktop();
    // Each refusal shows a message box, which the script answers with OK. No new dialog run
    // starts, so the count stays one.
    sim::script::AnswerMessageBox(IDOK);
    OpenVideo();
    sim::script::AnswerMessageBox(IDOK);
    Quit();

    EXPECT_EQ(Start(machine), 0);
    EXPECT_EQ(sim::ui::DialogRuns().size(), 1u);
    ASSERT_EQ(sim::msgbox::Shown().size(), 2u);
    EXPECT_EQ(sim::msgbox::Shown()[0].text,
              "Desktop Gamma Correction is NOT AVAILABLE in 256 Color Mode.");
    EXPECT_EQ(sim::msgbox::Shown()[1].text,
              "Video Gamma Correction is NOT AVAILABLE in 256 Color Mode.");
}

TEST(EditSession, DeeperModeKeepsTheVideoDialogEditingTheVideo) {
    Machine machine;
    machine.desktop = Target{"1", "0", "0", "-1 -2 -3", "0 0 0"};
    machine.video = Target{"1", "0", "0", "4 5 6", "0 0 0"};
    sim::others::BroadcastListener listener;
    // At 24 bits the desktop goes through the 256-entry palette, so its expected value is built
    // with 256 entries.
    const std::string desktopAt24 = ExpectedPalette({-1, -2, -3}, {0, 0, 0}, 256);

    OpenVideo();
    // At a deeper mode the dialog stays open on the video while the palettes trade places. The
    // desktop moves to the 256-entry palette on source 1 and the video to the 32-entry one on
    // source 2.
    sim::script::ChangeDisplayMode(24);
    Check("still open, palettes swapped", [&] {
        HWND d = Dialog();
        EXPECT_EQ(sim::ui::WindowText(d), "Video Chroma Correction");
        EXPECT_EQ(activeTarget, Video);
        EXPECT_EQ(dialogOpen, 1);
        EXPECT_EQ(Board256(), desktopAt24);
        EXPECT_EQ(Board32(), ExpectedPalette({4, 5, 6}, {0, 0, 0}, 32));
        EXPECT_EQ(sim::TheBoard().DesktopSource(), 1);
        EXPECT_EQ(sim::TheBoard().VideoSource(), 2);
    });
    sim::script::Scroll(kRedBar, SB_LINERIGHT);
    Check("the edit reaches the video's new palette", [&] {
        // Red's line right takes 4 to 5, and the edit is written only to the video's new 32-entry
        // palette.
        EXPECT_EQ(Board32(), ExpectedPalette({5, 5, 6}, {0, 0, 0}, 32));
        EXPECT_EQ(Board256(), desktopAt24);
    });
    sim::script::PressButton(IDOK);
    Quit();

    EXPECT_EQ(Start(machine), 0);
    EXPECT_EQ(Stored(kCorrectionKey, "CHROMA_PalBrightCtrls"), "5 5 6");
    EXPECT_EQ(Stored(kCorrectionKey, "GAMMA_PalBrightCtrls"), "-1 -2 -3");
    EXPECT_EQ(listener.Count("Lumivex Chroma Changed"), 1);
    EXPECT_EQ(listener.Count("Lumivex Gamma Changed"), 0);
}

} // namespace
