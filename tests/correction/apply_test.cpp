// Applying the stored corrections: which palette carries which target at each
// colour depth, what the board's palettes and register 0xE0 hold afterwards,
// and the on/off routing of a target.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "correction/apply.h"
#include "correction/curves.h"
#include "platform/sim/board.h"

#include "tests/support/palette_hex.h"

namespace {

using test_support::Hex;

const char kCorrectionKey[] = "Software\\Veridane\\Corvantis";
const char kUtilityKey[] = "Software\\Veridane\\Lumivex";

struct Stored {
    int on;
    ChannelTriple brightness;
    ChannelTriple contrast;
};

std::string Text(const ChannelTriple& t) {
    return std::to_string(t.r) + " " + std::to_string(t.g) + " " + std::to_string(t.b);
}

// Writes one target's values as the companion panel or an earlier save would.
void Store(const char* prefix, const Stored& s) {
    std::string p = prefix;
    sim::registry::SetString(kCorrectionKey, p + "ON/OFF", std::to_string(s.on));
    sim::registry::SetString(kCorrectionKey, p + "CorrectionType", "0");
    sim::registry::SetString(kCorrectionKey, p + "PalBrightCtrls", Text(s.brightness));
    sim::registry::SetString(kCorrectionKey, p + "PalContrastCtrls", Text(s.contrast));
    sim::registry::SetString(kUtilityKey, p + "LOCK", "0");
}

// The palette a correction should give, from the ramp of the given size.
std::string Expected(const ChannelTriple& brightness, const ChannelTriple& contrast, int size) {
    BYTE kept = paletteMax;
    paletteMax = 255;
    std::vector<PaletteEntry> base(size), work(size);
    ComputeRamp(base.data(), size);
    ComputeCorrectedPalette(&brightness, &contrast, base.data(), size, work.data());
    paletteMax = kept;
    return Hex(work);
}

std::string Ramp(int size) {
    return Expected({0, 0, 0}, {0, 0, 0}, size);
}

void Scramble(adapter_model::Board& board) {
    for (auto& e : board.Palette256()) {
        e = {0x5A, 0xA5, 0x3C};
    }
    for (auto& e : board.Palette32()) {
        e = {0x5A, 0xA5, 0x3C};
    }
}

const Stored kDesktop = {1, {20, -5, 0}, {-10, 0, 33}};
const Stored kVideo = {1, {-40, 0, 7}, {0, 50, -3}};

TEST(InitCorrectionsTest, AssignsPalettesByDepthAndAppliesBothTargets) {
    struct Case {
        int depth;
        int desktopKind;
    } cases[] = {{24, Palette256}, {32, Palette256}, {15, Palette256}, {16, Palette32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        adapter_model::Board& board = sim::TheBoard();
        Scramble(board);
        board.SetPaletteControl(0xC0); // bits 6-7 belong to someone else
        Store("GAMMA_", kDesktop);
        Store("CHROMA_", kVideo);
        colorDepth = (BYTE)c.depth;
        activeTarget = Desktop; // as if the desktop dialog were open

        InitCorrections();

        int videoKind = c.desktopKind == Palette256 ? Palette32 : Palette256;
        const Stored& on256 = c.desktopKind == Palette256 ? kDesktop : kVideo;
        const Stored& on32 = c.desktopKind == Palette256 ? kVideo : kDesktop;
        EXPECT_EQ(Hex(board.Palette256()), Expected(on256.brightness, on256.contrast, 256));
        EXPECT_EQ(Hex(board.Palette32()), Expected(on32.brightness, on32.contrast, 32));
        EXPECT_EQ(board.DesktopSource(), c.desktopKind);
        EXPECT_EQ(board.VideoSource(), videoKind);
        // 8-bit components, the DAC back on the 256-entry palette, bits 6-7 kept.
        EXPECT_EQ(board.PaletteControl() & 0xF0, 0xD0);

        EXPECT_EQ(correctionSettings.targets[Desktop].paletteKind, c.desktopKind);
        EXPECT_EQ(correctionSettings.targets[Video].paletteKind, videoKind);
        EXPECT_EQ(TargetBrightness(Desktop)->r, kDesktop.brightness.r);
        EXPECT_EQ(TargetContrast(Video)->g, kVideo.contrast.g);
        EXPECT_EQ(paletteMax, 255);
        EXPECT_EQ(paletteControlOrMask, 0x10);
        EXPECT_EQ(paletteControlAndMask, 0xFF);
        EXPECT_EQ(activeTarget, Desktop);
    }
}

// Every depth above 8: only exactly 16 sends the desktop through the 32-entry
// palette, and any stored on other than 0 applies its target. Fails if the
// depth test == 16 is changed to (colorDepth >> 3) == 2 (every depth from 16
// to 23), or the test of on == 0 to on != 1.
TEST(InitCorrectionsTest, OnlySixteenBitsSwapThePalettesAndAnyNonZeroOnApplies) {
    const int ons[] = {1, 2, -1, INT_MAX, INT_MIN};
    adapter_model::Board& board = sim::TheBoard();
    board.SetTraceEnabled(false);
    for (int depth = 9; depth <= 255; ++depth) {
        SCOPED_TRACE(depth);
        const int desktopOn = ons[depth % 5];
        const int videoOn = ons[(depth + 1) % 5];
        Store("GAMMA_", {desktopOn, {20, -5, 0}, {-10, 0, 33}});
        Store("CHROMA_", {videoOn, {-40, 0, 7}, {0, 50, -3}});
        board.SetPaletteControl(0x00);
        colorDepth = (BYTE)depth;

        InitCorrections();

        const int desktopKind = depth == 16 ? Palette32 : Palette256;
        const int videoKind = depth == 16 ? Palette256 : Palette32;
        EXPECT_EQ(correctionSettings.targets[Desktop].paletteKind, desktopKind);
        EXPECT_EQ(correctionSettings.targets[Video].paletteKind, videoKind);
        EXPECT_EQ(board.DesktopSource(), desktopKind);
        EXPECT_EQ(board.VideoSource(), videoKind);
        if (depth == 16 || depth == 17) {
            const std::string desktop = Expected({20, -5, 0}, {-10, 0, 33}, depth == 16 ? 32 : 256);
            EXPECT_EQ(depth == 16 ? Hex(board.Palette32()) : Hex(board.Palette256()), desktop);
        }
    }
}

TEST(InitCorrectionsTest, TargetsThatAreOffKeepTheRampAndTheirSource) {
    struct Case {
        int desktopOn, videoOn;
    } cases[] = {{0, 0}, {1, 0}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.desktopOn << c.videoOn);
        adapter_model::Board& board = sim::TheBoard();
        Scramble(board);
        board.SetPaletteControl(0x0F); // desktop and video through "3", untouched if off
        Stored desktop = kDesktop, video = kVideo;
        desktop.on = c.desktopOn;
        video.on = c.videoOn;
        Store("GAMMA_", desktop);
        Store("CHROMA_", video);
        colorDepth = 24;

        InitCorrections();

        EXPECT_EQ(Hex(board.Palette256()),
                  c.desktopOn ? Expected(desktop.brightness, desktop.contrast, 256) : Ramp(256));
        EXPECT_EQ(Hex(board.Palette32()),
                  c.videoOn ? Expected(video.brightness, video.contrast, 32) : Ramp(32));
        EXPECT_EQ(board.DesktopSource(), c.desktopOn ? 1 : 3);
        EXPECT_EQ(board.VideoSource(), c.videoOn ? 2 : 3);
    }
}

TEST(InitCorrectionsTest, DepthChangeMovesEachTargetsValuesToItsNewPalette) {
    adapter_model::Board& board = sim::TheBoard();
    Store("GAMMA_", kDesktop);
    Store("CHROMA_", kVideo);
    colorDepth = 24;
    InitCorrections();
    // With no correction dialog open, edits in memory are replaced by the store.
    activeTarget = Desktop;
    *TargetBrightness(Desktop) = {9, 9, 9};

    colorDepth = 16;
    InitCorrections();

    EXPECT_EQ(Hex(board.Palette32()), Expected(kDesktop.brightness, kDesktop.contrast, 32));
    EXPECT_EQ(Hex(board.Palette256()), Expected(kVideo.brightness, kVideo.contrast, 256));
    EXPECT_EQ(board.DesktopSource(), 2);
    EXPECT_EQ(board.VideoSource(), 1);
    EXPECT_EQ(correctionSettings.palBrightCtrls[Palette32 - 1].r, kDesktop.brightness.r);
    EXPECT_EQ(correctionSettings.palBrightCtrls[Palette256 - 1].r, kVideo.brightness.r);
    EXPECT_EQ(activeTarget, Desktop);

    colorDepth = 32;
    InitCorrections();

    EXPECT_EQ(Hex(board.Palette256()), Expected(kDesktop.brightness, kDesktop.contrast, 256));
    EXPECT_EQ(Hex(board.Palette32()), Expected(kVideo.brightness, kVideo.contrast, 32));
    EXPECT_EQ(board.DesktopSource(), 1);
    EXPECT_EQ(board.VideoSource(), 2);
}

// While the correction dialog edits a target, a depth change keeps that
// target's unsaved settings, moves them to its new palette and applies them;
// the other target is reloaded from the store.
TEST(InitCorrectionsTest, DepthChangeKeepsTheEditedTargetsUnsavedSettings) {
    struct Case {
        int editedTarget;
        int from, to;
    } cases[] = {{Desktop, 24, 16}, {Video, 16, 32}, {Video, 24, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.editedTarget << " " << c.from << "->" << c.to);
        adapter_model::Board& board = sim::TheBoard();
        Store("GAMMA_", kDesktop);
        Store("CHROMA_", kVideo);
        colorDepth = (BYTE)c.from;
        InitCorrections();
        activeTarget = c.editedTarget;
        dialogEditing = 1;
        const ChannelTriple editedBrightness = {9, -9, 30};
        const ChannelTriple editedContrast = {-4, 4, 0};
        *TargetBrightness(c.editedTarget) = editedBrightness;
        *TargetContrast(c.editedTarget) = editedContrast;
        correctionSettings.targets[c.editedTarget].correctionType = Contrast;
        correctionSettings.targets[c.editedTarget].lock = 1;
        // Meanwhile the other target's stored values changed.
        const Stored otherNow = {1, {2, 2, 2}, {3, 3, 3}};
        Store(c.editedTarget == Desktop ? "CHROMA_" : "GAMMA_", otherNow);

        colorDepth = (BYTE)c.to;
        InitCorrections();

        int other = 1 - c.editedTarget;
        EXPECT_EQ(activeTarget, c.editedTarget);
        EXPECT_EQ(Text(*TargetBrightness(c.editedTarget)), Text(editedBrightness));
        EXPECT_EQ(Text(*TargetContrast(c.editedTarget)), Text(editedContrast));
        EXPECT_EQ(correctionSettings.targets[c.editedTarget].correctionType, Contrast);
        EXPECT_EQ(correctionSettings.targets[c.editedTarget].lock, 1);
        EXPECT_EQ(Text(*TargetBrightness(other)), Text(otherNow.brightness));
        int editedKind = correctionSettings.targets[c.editedTarget].paletteKind;
        const std::string edited256 = Expected(editedBrightness, editedContrast, 256);
        const std::string edited32 = Expected(editedBrightness, editedContrast, 32);
        const std::string other256 = Expected(otherNow.brightness, otherNow.contrast, 256);
        const std::string other32 = Expected(otherNow.brightness, otherNow.contrast, 32);
        EXPECT_EQ(Hex(board.Palette256()), editedKind == Palette256 ? edited256 : other256);
        EXPECT_EQ(Hex(board.Palette32()), editedKind == Palette32 ? edited32 : other32);
        dialogEditing = 0;
    }
}

TEST(InitCorrectionsTest, OffsetsBeyondTheRangeAreAppliedAsTheBoundsAndKeptAsLoaded) {
    adapter_model::Board& board = sim::TheBoard();
    Store("GAMMA_", {1, {100, -1000, INT_MAX}, {INT_MIN, 100, -1}});
    Store("CHROMA_", {1, {INT_MIN, 65, -65}, {1000, -100, INT_MAX}});
    colorDepth = 24;

    InitCorrections();

    EXPECT_EQ(Hex(board.Palette256()), Expected({64, -64, 64}, {-64, 64, -1}, 256));
    EXPECT_EQ(Hex(board.Palette32()), Expected({-64, 64, -64}, {64, -64, 64}, 32));
    const ChannelTriple* brightness = TargetBrightness(Desktop);
    EXPECT_TRUE(brightness->r == 100 && brightness->g == -1000 && brightness->b == INT_MAX);
    const ChannelTriple* contrast = TargetContrast(Video);
    EXPECT_TRUE(contrast->r == 1000 && contrast->g == -100 && contrast->b == INT_MAX);
}

TEST(InitCorrectionsTest, FirstRunWithoutStoredValuesLeavesBothRamps) {
    adapter_model::Board& board = sim::TheBoard();
    Scramble(board);
    colorDepth = 16;

    InitCorrections();

    EXPECT_EQ(Hex(board.Palette256()), Ramp(256));
    EXPECT_EQ(Hex(board.Palette32()), Ramp(32));
    EXPECT_EQ(board.DesktopSource(), 0);
    EXPECT_EQ(board.VideoSource(), 0);
}

TEST(SwitchTargetSourceTest, RoutesOneTargetThroughItsKindOrNone) {
    struct Case {
        int depth, target, on;
        BYTE before, after;
    } cases[] = {
        {24, Desktop, 1, 0x00, 0x11}, {24, Video, 1, 0x01, 0x19},   {16, Desktop, 1, 0xC4, 0xD6},
        {16, Video, 1, 0x02, 0x16},   {24, Desktop, 0, 0x19, 0x18}, {16, Video, 0, 0xCE, 0xD2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.target << " " << c.on);
        adapter_model::Board& board = sim::TheBoard();
        colorDepth = (BYTE)c.depth;
        InitCorrections();
        board.SetPaletteControl(c.before);
        activeTarget = 1 - c.target;

        SwitchTargetSource(c.target, c.on);

        EXPECT_EQ(board.PaletteControl(), c.after);
        EXPECT_EQ(activeTarget, c.target);
    }
}

TEST(SwitchTargetSourceTest, ATargetOutsideBothWritesNothing) {
    adapter_model::Board& board = sim::TheBoard();
    colorDepth = 24;
    InitCorrections();
    board.SetPaletteControl(0x05);
    for (int target : {-1, 2, INT_MAX}) {
        activeTarget = Video;
        SwitchTargetSource(target, 1);
        EXPECT_EQ(board.PaletteControl(), 0x05);
        EXPECT_EQ(activeTarget, Video);
    }
}

// What InitCorrections does to the board, in order: "256" or "32" for a whole
// palette written through the DAC, "D=n" or "V=n" when a write of register 0xE0
// changes the desktop's or the video's source.
std::vector<std::string> BoardEvents(BYTE controlBefore) {
    std::vector<std::string> events;
    BYTE control = controlBefore;
    for (const auto& e : sim::TheBoard().Trace()) {
        if (e.op != adapter_model::Op::Out) {
            continue;
        }
        if (e.port == adapter_model::kDefaultExtendedBase) {
            BYTE next = static_cast<BYTE>(e.value);
            if ((next & 0x03) != (control & 0x03)) {
                events.push_back("D=" + std::to_string(next & 0x03));
            }
            if ((next & 0x0C) != (control & 0x0C)) {
                events.push_back("V=" + std::to_string((next & 0x0C) >> 2));
            }
            control = next;
        } else if (e.port == 0x3C8 && e.value == 0) {
            events.push_back((control & 0x20) != 0 ? "32" : "256");
        }
    }
    return events;
}

TEST(InitCorrectionsTest, RampsFirstThenEachTargetsPaletteBeforeItsSourceDesktopFirst) {
    struct Case {
        int depth;
        std::vector<std::string> events;
    } cases[] = {
        {24, {"256", "32", "256", "D=1", "32", "V=2"}},
        {16, {"256", "32", "32", "D=2", "256", "V=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        adapter_model::Board& board = sim::TheBoard();
        board.SetPaletteControl(0x00);
        board.ClearTrace();
        Store("GAMMA_", kDesktop);
        Store("CHROMA_", kVideo);
        colorDepth = (BYTE)c.depth;

        InitCorrections();

        EXPECT_EQ(BoardEvents(0x00), c.events);
        // The last writes of each palette are the targets' corrections.
        const Stored& on256 = c.depth == 16 ? kVideo : kDesktop;
        const Stored& on32 = c.depth == 16 ? kDesktop : kVideo;
        EXPECT_EQ(Hex(board.Palette256()), Expected(on256.brightness, on256.contrast, 256));
        EXPECT_EQ(Hex(board.Palette32()), Expected(on32.brightness, on32.contrast, 32));
    }
}

// A display that never reports blanking once cost a bound for every entry of
// the four palettes written, close to a minute; now each palette costs one.
TEST(InitCorrectionsTest, ADisplayThatNeverBlanksCostsOneBoundAPalette) {
    adapter_model::Board& board = sim::TheBoard();
    board.SetNeverBlanks(true);
    board.SetTraceEnabled(false);
    board.ResetCounters();
    Store("GAMMA_", kDesktop);
    Store("CHROMA_", kVideo);
    colorDepth = 24;

    InitCorrections();

    // Four palettes (two ramps, two corrections) of 100,000 status reads at the
    // model's microsecond a read, with their DAC and register accesses.
    EXPECT_LE(board.GetCounters().modelledNs, uint64_t{420} * 1000 * 1000);
    EXPECT_EQ(Hex(board.Palette256()), Expected(kDesktop.brightness, kDesktop.contrast, 256));
    EXPECT_EQ(Hex(board.Palette32()), Expected(kVideo.brightness, kVideo.contrast, 32));
    EXPECT_EQ(board.DesktopSource(), 1);
    EXPECT_EQ(board.VideoSource(), 2);
}

} // namespace
