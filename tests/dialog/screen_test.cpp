// The correction dialog as the user sees it on the simulated screen: the
// scroll bars' thumbs stand at the values, the edit boxes show their numbers,
// and the picture action cuts the dialog out of the screen.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/sim/pictures.h"
#include "tests/screen_probe.h"
#include "tests/tray/session.h"

namespace {

using namespace session;

using screen_probe::ThumbStart;

int TrackLength(HWND bar) {
    RECT r{};
    GetWindowRect(bar, &r);
    return (r.right - r.left) - 2 * (r.bottom - r.top);
}

// Black pixels inside a control, its 2-pixel edge left out.
int Ink(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    int count = 0;
    for (int y = r.top + 2; y < r.bottom - 2; ++y) {
        for (int x = r.left + 2; x < r.right - 2; ++x) {
            count += sim::gdi::ScreenPixel(x, y) == RGB(0, 0, 0);
        }
    }
    return count;
}

TEST(DialogScreen, TheThumbsStandAtTheValuesAndTheBoxesShowTheirNumbers) {
    Machine machine;
    machine.desktop = Target{"1", "0", "0", "64 0 -64"};
    OpenDesktop();
    Check("opened", [] {
        HWND d = Dialog();
        ASSERT_TRUE(IsWindowVisible(d));
        HWND red = GetDlgItem(d, kRedBar);
        HWND green = GetDlgItem(d, kGreenBar);
        HWND blue = GetDlgItem(d, kBlueBar);
        // A thumb as wide as an arrow button: at 64 it ends at the track's end.
        RECT r{};
        GetWindowRect(red, &r);
        int thumb = r.bottom - r.top;
        EXPECT_NEAR(ThumbStart(red), TrackLength(red) - thumb, 1);
        EXPECT_NEAR(ThumbStart(green), (TrackLength(green) - thumb) / 2, 1);
        EXPECT_NEAR(ThumbStart(blue), 0, 1);
        for (int box : {kRedBox, kGreenBox, kBlueBox}) {
            EXPECT_GT(Ink(GetDlgItem(d, box)), 5) << box;
        }
    });
    sim::script::Scroll(kRedBar, SB_PAGELEFT);
    sim::script::Scroll(kBlueBar, SB_RIGHT);
    Check("scrolled", [] {
        HWND d = Dialog();
        HWND red = GetDlgItem(d, kRedBar);
        RECT r{};
        GetWindowRect(red, &r);
        int thumb = r.bottom - r.top;
        // 54 of -64..64.
        EXPECT_NEAR(ThumbStart(red), (TrackLength(red) - thumb) * 118 / 128, 1);
        EXPECT_NEAR(ThumbStart(GetDlgItem(d, kBlueBar)), TrackLength(red) - thumb, 1);
    });
    sim::script::PressButton(IDCANCEL);
    Quit();
    EXPECT_EQ(Start(machine), 0);
}

TEST(DialogScreen, ATargetThatIsOffShowsNoThumbsAndEmptyBoxes) {
    Machine machine;
    machine.desktop = Target{"0", "0", "0", "5 5 5"};
    OpenDesktop();
    Check("opened", [] {
        HWND d = Dialog();
        for (int bar : {kRedBar, kGreenBar, kBlueBar}) {
            EXPECT_EQ(ThumbStart(GetDlgItem(d, bar)), -1) << bar;
        }
        for (int box : {kRedBox, kGreenBox, kBlueBox}) {
            EXPECT_EQ(Ink(GetDlgItem(d, box)), 0) << box;
        }
    });
    sim::script::ToggleCheckBox(kOnOff);
    Check("switched on", [] {
        HWND d = Dialog();
        for (int bar : {kRedBar, kGreenBar, kBlueBar}) {
            EXPECT_GE(ThumbStart(GetDlgItem(d, bar)), 0) << bar;
        }
        for (int box : {kRedBox, kGreenBox, kBlueBox}) {
            EXPECT_GT(Ink(GetDlgItem(d, box)), 5) << box;
        }
    });
    sim::script::PressButton(IDCANCEL);
    Quit();
    EXPECT_EQ(Start(machine), 0);
}

uint32_t Big32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<unsigned char>(b[at + 3]);
}

TEST(DialogScreen, ThePictureActionCutsTheOpenDialogOutOfTheScreen) {
    char folder[] = "/tmp/lumivex-dialog-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string dir = folder;
    OpenDesktop();
    Check("pictures", [dir] {
        std::vector<std::string> written;
        for (const sim::pictures::File& file : sim::pictures::WritePictures(dir, "d").files) {
            written.push_back(file.path);
        }
        ASSERT_EQ(written.size(), 5u);
        EXPECT_EQ(written[1], dir + "/d-dialog.png");
        std::ifstream in(written[1], std::ios::binary);
        std::string png(std::istreambuf_iterator<char>(in), {});
        ASSERT_GT(png.size(), 24u);
        RECT r{};
        GetWindowRect(Dialog(), &r);
        EXPECT_EQ(Big32(png, 16), static_cast<uint32_t>(r.right - r.left));
        EXPECT_EQ(Big32(png, 20), static_cast<uint32_t>(r.bottom - r.top));
        for (const std::string& path : written) {
            std::remove(path.c_str());
        }
    });
    sim::script::PressButton(IDOK);
    Quit();
    EXPECT_EQ(Start(Machine{}), 0);
    rmdir(folder);
}

} // namespace
