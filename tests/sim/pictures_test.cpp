// The pictures of the simulated machine: the before and after panels show the
// board's routing, the curve plots show the palettes, and the files are PNGs.
#include "platform/sim/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/sim/board.h"
#include "platform/sim/font.h"
#include "platform/sim/gdi.h"
#include "platform/sim/msgbox.h"
#include "platform/sim/png.h"
#include "platform/sim/script.h"
#include "platform/sim/shell.h"
#include "platform/sim/wm.h"
#include "tests/sim/wm_support.h"

using adapter_model::Board;
using adapter_model::Image;
using adapter_model::Layer;
using adapter_model::Rgb;
namespace pictures = sim::pictures;

namespace {

Board InvertingBoard(uint8_t paletteControl) {
    Board board;
    for (int i = 0; i < 256; ++i) {
        auto v = static_cast<uint8_t>(255 - i);
        board.Palette256()[i] = {v, v, v};
    }
    board.SetPaletteControl(paletteControl);
    return board;
}

Rgb Inverted(Rgb p) {
    return {static_cast<uint8_t>(255 - p.r), static_cast<uint8_t>(255 - p.g),
            static_cast<uint8_t>(255 - p.b)};
}

TEST(PicturesBeforeAfter, TheAfterPanelIsTheBeforePanelThroughTheRoutedPalette) {
    // Desktop through the inverting 256-entry palette, video through none.
    Board board = InvertingBoard(0x11);
    Image desktop = pictures::BeforeAfter(board, Layer::Desktop);
    Image video = pictures::BeforeAfter(board, Layer::Video);
    for (int y = 0; y < pictures::kPanelHeight; ++y) {
        for (int x = 0; x < pictures::kPanelWidth; ++x) {
            int row = pictures::kPanelTop + y;
            ASSERT_EQ(desktop.At(pictures::kAfterLeft + x, row),
                      Inverted(desktop.At(pictures::kBeforeLeft + x, row)))
                << x << "," << y;
            ASSERT_EQ(video.At(pictures::kAfterLeft + x, row),
                      video.At(pictures::kBeforeLeft + x, row))
                << x << "," << y;
        }
    }
    // The grey ramp at the top starts black before and white after.
    EXPECT_EQ(desktop.At(pictures::kBeforeLeft, pictures::kPanelTop), (Rgb{0, 0, 0}));
    EXPECT_EQ(desktop.At(pictures::kAfterLeft, pictures::kPanelTop), (Rgb{255, 255, 255}));
}

TEST(PicturesBeforeAfter, AnUncorrectedPaletteShowsNoDifference) {
    // The plain ramps the correction starts from, and each layer through one.
    Board board;
    for (int i = 0; i < 32; ++i) {
        auto v = static_cast<uint8_t>((i * 255 + 15) / 31);
        board.Palette32()[i] = {v, v, v};
    }
    for (uint8_t control : {0x16, 0x19, 0x10}) {
        board.SetPaletteControl(control);
        for (Layer layer : {Layer::Desktop, Layer::Video}) {
            Image image = pictures::BeforeAfter(board, layer);
            int different = 0;
            for (int y = 0; y < pictures::kPanelHeight; ++y) {
                for (int x = 0; x < pictures::kPanelWidth; ++x) {
                    int row = pictures::kPanelTop + y;
                    different += image.At(pictures::kAfterLeft + x, row) !=
                                 image.At(pictures::kBeforeLeft + x, row);
                }
            }
            EXPECT_EQ(different, 0) << "register " << int{control} << " layer "
                                    << (layer == Layer::Desktop ? "desktop" : "video");
        }
    }
}

Rgb PlotPixel(const Image& plot, int left, int input, int output) {
    return plot.At(left + input, pictures::kPlotTop + pictures::kPlotSize - 1 - output);
}

TEST(PicturesCurves, EachChannelIsDrawnWhereItsPaletteSendsIt) {
    Board board; // fresh: both palettes hold their grey ramps
    for (int i = 0; i < 256; ++i) {
        board.Palette256()[i].r = 255; // red saturates at once
    }
    for (int i = 0; i < 32; ++i) {
        board.Palette32()[i] = {0, 0, 0}; // everything black
    }
    board.SetPaletteControl(0x10);
    Image plot = pictures::Curves(board);
    // 256-entry plot: red along the top, green and blue together (cyan) on
    // the diagonal.
    for (int input : {10, 100, 200}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(PlotPixel(plot, pictures::kPlot256Left, input, 255).r, 255);
        EXPECT_EQ(PlotPixel(plot, pictures::kPlot256Left, input, 255).g, 0);
        EXPECT_EQ(PlotPixel(plot, pictures::kPlot256Left, input, input), (Rgb{0, 255, 255}));
        // 32-entry plot: all three channels at 0, so white along the bottom,
        // and no curve on the diagonal (only the grey identity reference).
        EXPECT_EQ(PlotPixel(plot, pictures::kPlot32Left, input, 0), (Rgb{255, 255, 255}));
        EXPECT_LT(PlotPixel(plot, pictures::kPlot32Left, input, input).r, 255);
    }
}

TEST(PicturesCurves, AgreeingChannelsDrawOneWhiteStepCurveForThe32EntryPalette) {
    Board board;
    board.SetPaletteControl(0x10);
    Image plot = pictures::Curves(board);
    // Inputs 8 to 15 share entry 1 (8): a flat step at output 8.
    for (int input = 8; input < 16; ++input) {
        EXPECT_EQ(PlotPixel(plot, pictures::kPlot32Left, input, 8), (Rgb{255, 255, 255})) << input;
    }
    EXPECT_NE(PlotPixel(plot, pictures::kPlot32Left, 15, 15), (Rgb{255, 255, 255}));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Image Decoded(const std::string& path) {
    std::string bytes = ReadFile(path);
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    Image image;
    if (sim::png::Decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), &width, &height, &rgb)) {
        image = Image(width, height);
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            image.pixels[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        }
    }
    return image;
}

class PicturesFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char folder[] = "/tmp/lumivex-pictures-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir = folder;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir;
};

using Status = pictures::File::Status;

TEST_F(PicturesFiles, WritesTheScreenBothPicturesAndTheCurvesAsPng) {
    pictures::Result result = pictures::WritePictures(dir, "run");
    ASSERT_FALSE(result.Failed());
    ASSERT_EQ(result.files.size(), 4u);
    const char* what[] = {"screen", "desktop", "video", "curves"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(result.files[i].what, what[i]);
        EXPECT_EQ(result.files[i].path, dir + "/run-" + what[i] + ".png");
        EXPECT_EQ(result.files[i].status, Status::Written);
        EXPECT_GT(Decoded(result.files[i].path).width, 0) << result.files[i].path;
    }
}

// A picture whose pixels an earlier one of the run holds is named, not copied;
// one that changed is written under its own stem.
TEST_F(PicturesFiles, APictureIsWrittenOncePerState) {
    std::ofstream(dir + "/second-desktop.png") << "a picture of an older run";
    sim::TheBoard().SetPaletteControl(0x10); // 8-bit components, both layers through none
    ASSERT_FALSE(pictures::WritePictures(dir, "first").Failed());
    pictures::Result same = pictures::WritePictures(dir, "second");
    for (const pictures::File& file : same.files) {
        EXPECT_EQ(file.status, Status::Unchanged) << file.what;
        EXPECT_EQ(file.path, dir + "/first-" + file.what + ".png");
    }
    // The older run's file under this stem is gone with the rest.
    EXPECT_EQ(Names(), (std::vector<std::string>{"first-curves.png", "first-desktop.png",
                                                 "first-screen.png", "first-video.png"}));

    // The desktop through a brighter 256-entry palette: everything but the
    // video picture changes, whose route stays the same.
    Board& board = sim::TheBoard();
    for (int i = 0; i < 256; ++i) {
        board.Palette256()[i] = {static_cast<uint8_t>(std::min(255, i + 40)),
                                 static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    }
    board.SetPaletteControl(0x11);
    pictures::Result changed = pictures::WritePictures(dir, "third");
    std::map<std::string, Status> status;
    for (const pictures::File& file : changed.files) {
        status[file.what] = file.status;
    }
    EXPECT_EQ(status, (std::map<std::string, Status>{{"screen", Status::Written},
                                                     {"desktop", Status::Written},
                                                     {"video", Status::Unchanged},
                                                     {"curves", Status::Written}}));
    std::set<std::string> contents;
    for (const std::string& name : Names()) {
        EXPECT_TRUE(contents.insert(ReadFile(dir + "/" + name)).second) << name << " repeats";
    }
}

TEST_F(PicturesFiles, AFailedPictureLeavesNoFileAndSaysWhy) {
    // The disk fills up after 1 KiB (the file-size limit fails writes as a
    // full disk does); an older run's picture under the name goes too.
    std::ofstream(dir + "/full-curves.png") << "an older picture";
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1024, 1024};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    pictures::Result full = pictures::WritePictures(dir, "full");
    EXPECT_TRUE(full.Failed());
    for (const pictures::File& file : full.files) {
        if (file.status == Status::Failed) {
            EXPECT_EQ(file.error, dir + "/full-" + file.what + ".png: File too large");
        }
    }
    for (const std::string& name : Names()) {
        // Only what was written whole is there (a flat screen fits in 1 KiB).
        EXPECT_GT(Decoded(dir + "/" + name).width, 0) << name;
    }
    std::vector<std::string> names = Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "full-curves.png"), 0);

    // A folder that cannot be made: nothing is tried.
    std::ofstream(dir + "/a-file") << "x";
    for (const std::string& folder : {dir + "/a-file", dir + "/a-file/inner"}) {
        pictures::Result none = pictures::WritePictures(folder, "run");
        EXPECT_TRUE(none.Failed());
        EXPECT_TRUE(none.files.empty());
        EXPECT_EQ(none.folderError.rfind("the folder " + folder + " cannot be made: ", 0), 0u)
            << none.folderError;
    }
}

// ---------------------------------------------------------------------------
// The screen as the monitor shows it.

using sim::wm::Overlay;

// The screen now, the overlays painted onto a copy of it, and where they went.
struct Overlaid {
    std::vector<BYTE> bare;
    std::vector<BYTE> shown;
    std::vector<Overlay> overlays;
    int width = 0;
    int height = 0;

    static Overlaid Now() {
        Overlaid o;
        o.bare = sim::gdi::ScreenRgb(nullptr, &o.width, &o.height);
        o.shown = o.bare;
        o.overlays = sim::wm::PaintOverlays(&o.shown, o.width, o.height);
        return o;
    }
    Rgb At(const std::vector<BYTE>& rgb, int x, int y) const {
        size_t at =
            (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
    // Pixels of a colour within an overlay's rectangle, and pixels that
    // changed outside every overlay.
    int Count(const RECT& r, Rgb colour) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                n += At(shown, x, y) == colour;
            }
        }
        return n;
    }
    int ChangedOutside() const {
        int n = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                bool inside = false;
                for (const Overlay& o : overlays) {
                    inside = inside || (x >= o.rect.left && x < o.rect.right && y >= o.rect.top &&
                                        y < o.rect.bottom);
                }
                n += !inside && At(shown, x, y) != At(bare, x, y);
            }
        }
        return n;
    }
};

constexpr Rgb kTeal{0, 128, 128};
constexpr Rgb kFace{192, 192, 192};
constexpr Rgb kBlack{0, 0, 0};
constexpr UINT kNotify = WM_USER + 7;

// A program with a tray icon whose click opens a menu: what the tests open.
HWND TrayProgram() {
    HWND window = wmtest::CreateAppWindow();
    wmtest::Handler() = [](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == kNotify) {
            POINT at{};
            GetCursorPos(&at);
            HMENU menu = CreatePopupMenu();
            AppendMenu(menu, MF_STRING, 40001, "&Desktop Gamma Correction ");
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenu(menu, MF_STRING | MF_GRAYED, 40003, "About");
            TrackPopupMenu(menu, 0, at.x, at.y, 0, w, nullptr);
            DestroyMenu(menu);
        }
        return false;
    };
    NOTIFYICONDATA nid{};
    nid.cbSize = NOTIFYICONDATA_V1_SIZE; // the first record form, the only one Windows 95 knows
    nid.hWnd = window;
    nid.uID = 1;
    nid.uFlags = NIF_MESSAGE | NIF_TIP;
    nid.uCallbackMessage = kNotify;
    std::strcpy(nid.szTip, "Gamma is ON");
    Shell_NotifyIcon(NIM_ADD, &nid);
    return window;
}

// Pumps the program's messages until the scripted actions are played.
void Play(HWND window) {
    sim::script::Do("end", [window] { DestroyWindow(window); });
    sim::script::Do("quit", [] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        DispatchMessage(&msg);
    }
}

TEST(MonitorPicture, TheOpenMenuIsDrawnAtThePointerAndNothingElseChanges) {
    sim::gdi::ClearScreen(RGB(0, 128, 128));
    HWND window = TrayProgram();
    Overlaid open;
    sim::script::ClickTrayIcon(WM_LBUTTONDOWN);
    sim::script::Do("look", [&] { open = Overlaid::Now(); });
    sim::script::DismissMenu();
    sim::script::MovePointer(300, 200); // off the icon, where a tooltip would show
    Overlaid closed;
    sim::script::Do("look again", [&] { closed = Overlaid::Now(); });
    Play(window);

    ASSERT_EQ(open.overlays.size(), 1u);
    EXPECT_EQ(open.overlays[0].kind, Overlay::Kind::Menu);
    const RECT r = open.overlays[0].rect;
    POINT click{GetSystemMetrics(SM_CXSCREEN) - 24, GetSystemMetrics(SM_CYSCREEN) - 14};
    // At the bottom right the menu opens above and to the left of the pointer.
    EXPECT_EQ(r.right, click.x);
    EXPECT_EQ(r.bottom, click.y);
    EXPECT_GT(r.right - r.left, sim::font::TextWidth("Desktop Gamma Correction "));
    // The menu's face with the items' text on it, where the desktop was.
    int area = (r.right - r.left) * (r.bottom - r.top);
    EXPECT_GT(open.Count(r, kFace), area / 2);
    EXPECT_GT(open.Count(r, kBlack), 100);
    EXPECT_EQ(open.Count(r, kTeal), 0);
    EXPECT_EQ(open.ChangedOutside(), 0);
    // Painted on the copy only, and gone once the menu is.
    EXPECT_EQ(open.bare, closed.bare);
    EXPECT_TRUE(closed.overlays.empty());
    EXPECT_EQ(closed.shown, closed.bare);
}

TEST(MonitorPicture, AMessageBoxIsDrawnWithItsCaptionTextIconAndButtons) {
    sim::gdi::ClearScreen(RGB(0, 128, 128));
    HWND window = TrayProgram();
    wmtest::Handler() = [](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == kNotify) {
            MessageBox(w, "Desktop Gamma Correction is NOT AVAILABLE in 256 Color Mode.", "Lumivex",
                       MB_OK | MB_ICONEXCLAMATION);
        }
        return false;
    };
    Overlaid open;
    sim::script::ClickTrayIcon(WM_LBUTTONDOWN);
    sim::script::Do("look", [&] { open = Overlaid::Now(); });
    sim::script::AnswerMessageBox(IDOK);
    Play(window);

    ASSERT_EQ(open.overlays.size(), 1u);
    EXPECT_EQ(open.overlays[0].kind, Overlay::Kind::MessageBox);
    const RECT r = open.overlays[0].rect;
    // Centred on the work area, wide enough for its text.
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_LE(std::abs((r.left + r.right) - (work.left + work.right)), 1);
    EXPECT_GT(r.right - r.left,
              sim::font::TextWidth("Desktop Gamma Correction is NOT AVAILABLE in 256 Color Mode."));
    EXPECT_GT(open.Count(r, Rgb{0, 0, 128}), 500);   // the active caption
    EXPECT_GT(open.Count(r, Rgb{255, 255, 0}), 100); // the exclamation mark's triangle
    EXPECT_GT(open.Count(r, kBlack), 300);           // text, button frame, icon outline
    EXPECT_EQ(open.Count(r, kTeal), 0);
    EXPECT_EQ(open.ChangedOutside(), 0);
}

TEST(MonitorPicture, TheTooltipShowsWhileThePointerRestsOnTheIcon) {
    sim::gdi::ClearScreen(RGB(0, 128, 128));
    HWND window = TrayProgram();
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    std::vector<Overlaid> seen(3);
    sim::script::MovePointer(width - 24, height - 14); // on the icon
    sim::script::Do("look", [&] { seen[0] = Overlaid::Now(); });
    sim::script::MovePointer(300, 200); // away from it
    sim::script::Do("look", [&] { seen[1] = Overlaid::Now(); });
    sim::script::ClickTrayIcon(WM_LBUTTONDOWN); // a menu open: no tooltip
    sim::script::Do("look", [&] { seen[2] = Overlaid::Now(); });
    sim::script::DismissMenu();
    Play(window);

    ASSERT_EQ(seen[0].overlays.size(), 1u);
    EXPECT_EQ(seen[0].overlays[0].kind, Overlay::Kind::Tooltip);
    const RECT r = seen[0].overlays[0].rect;
    EXPECT_GT(seen[0].Count(r, Rgb{255, 255, 225}), (r.right - r.left) * (r.bottom - r.top) / 2);
    EXPECT_GT(seen[0].Count(r, kBlack), 50);
    EXPECT_GE(r.right - r.left, sim::font::TextWidth("Gamma is ON"));
    EXPECT_EQ(seen[0].ChangedOutside(), 0);
    EXPECT_TRUE(seen[1].overlays.empty());
    ASSERT_EQ(seen[2].overlays.size(), 1u);
    EXPECT_EQ(seen[2].overlays[0].kind, Overlay::Kind::Menu);
}

TEST(MonitorPicture, TheScreenGoesThroughTheDesktopsPalette) {
    sim::gdi::ClearScreen(RGB(0, 128, 128));
    Board& board = sim::TheBoard();
    for (int i = 0; i < 256; ++i) {
        board.Palette256()[i] = {static_cast<uint8_t>(std::min(255, i + 60)),
                                 static_cast<uint8_t>(i), static_cast<uint8_t>(i / 2)};
    }
    const struct {
        uint8_t control;
        Rgb desktop;
    } cases[] = {
        {0x11, {60, 128, 64}}, // desktop through the 256-entry palette
        {0x14, kTeal},         // only the video window through it
        {0x10, kTeal},         // nothing through a palette
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.control});
        board.SetPaletteControl(c.control);
        Image shown = pictures::MonitorPicture(board);
        ASSERT_EQ(shown.width, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_EQ(shown.At(10, 10), c.desktop);
        EXPECT_EQ(shown.At(shown.width - 1, shown.height - 1), c.desktop);
    }
}

} // namespace
