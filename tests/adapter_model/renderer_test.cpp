// The board's renderer: which palette each layer's source field routes it
// through, how a component finds its entry, and the DAC's 6-bit mode.
#include "platform/adapter_model/renderer.h"

#include <gtest/gtest.h>

#include <set>

using adapter_model::Board;
using adapter_model::Layer;
using adapter_model::Rgb;

namespace {

// Palettes whose outputs tell at once which one a pixel went through: the
// 256-entry one inverts each component, the 32-entry one gives its entry's
// index in red, 100 + index in green and 200 + index in blue.
Board MarkedBoard(uint8_t paletteControl) {
    Board board;
    for (int i = 0; i < 256; ++i) {
        auto v = static_cast<uint8_t>(255 - i);
        board.Palette256()[i] = {v, v, v};
    }
    for (int i = 0; i < 32; ++i) {
        board.Palette32()[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(100 + i),
                                static_cast<uint8_t>(200 + i)};
    }
    board.SetPaletteControl(paletteControl);
    return board;
}

Rgb Through(int source, Rgb p) {
    switch (source) {
    case 1:
        return {static_cast<uint8_t>(255 - p.r), static_cast<uint8_t>(255 - p.g),
                static_cast<uint8_t>(255 - p.b)};
    case 2:
        return {static_cast<uint8_t>(p.r / 8), static_cast<uint8_t>(100 + p.g / 8),
                static_cast<uint8_t>(200 + p.b / 8)};
    default: // 0 and 3: no palette
        return p;
    }
}

TEST(RendererRouting, EachSourceFieldSelectsItsPaletteForItsLayerOnly) {
    const Rgb pixel{200, 64, 9};
    // Every combination of the two source fields, with the other bits set
    // both ways: bits 4 (8-bit components, kept set here), 5 and 6-7 do not
    // choose a route.
    for (int high : {0x10, 0x30, 0xD0, 0xF0}) {
        for (int desktop = 0; desktop < 4; ++desktop) {
            for (int video = 0; video < 4; ++video) {
                auto control = static_cast<uint8_t>(high | video << 2 | desktop);
                SCOPED_TRACE(testing::Message() << "register 0xE0 = " << int{control});
                Board board = MarkedBoard(control);
                EXPECT_EQ(adapter_model::ShowPixel(board, Layer::Desktop, pixel),
                          Through(desktop, pixel));
                EXPECT_EQ(adapter_model::ShowPixel(board, Layer::Video, pixel),
                          Through(video, pixel));
            }
        }
    }
}

TEST(RendererRouting, ComponentsFindTheirEntriesAndKeepTheirChannel) {
    Board board;
    // Each entry carries its index in one channel and a marker in the others,
    // so a component that read another channel's value would show it.
    for (int i = 0; i < 256; ++i) {
        board.Palette256()[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 77};
    }
    for (int i = 0; i < 32; ++i) {
        board.Palette32()[i] = {static_cast<uint8_t>(10 * i % 256), 0, static_cast<uint8_t>(i)};
    }
    board.SetPaletteControl(0x10 | 2 << 2 | 1); // desktop 256, video 32
    struct Case {
        Layer layer;
        Rgb in;
        Rgb out;
    };
    const Case cases[] = {
        {Layer::Desktop, {0, 0, 0}, {0, 255, 77}},
        {Layer::Desktop, {255, 255, 255}, {255, 0, 77}},
        {Layer::Desktop, {17, 200, 3}, {17, 55, 77}},
        // The 32-entry palette takes the top five bits: 0-7 entry 0, 8 entry
        // 1, 255 entry 31.
        {Layer::Video, {7, 7, 7}, {0, 0, 0}},
        {Layer::Video, {8, 8, 8}, {10, 0, 1}},
        {Layer::Video, {255, 128, 127}, {54, 0, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.in.r} << "," << int{c.in.g} << "," << int{c.in.b});
        EXPECT_EQ(adapter_model::ShowPixel(board, c.layer, c.in), c.out);
    }
}

TEST(RendererRouting, SixBitComponentsAreWidenedWhenBitFourIsClear) {
    Board board;
    board.Palette256()[10] = {63, 32, 0};
    board.Palette256()[11] = {0xFF, 0x40, 1}; // the DAC keeps only the low six bits
    board.SetPaletteControl(1);               // desktop 256, bit 4 clear
    EXPECT_EQ(adapter_model::ShowPixel(board, Layer::Desktop, {10, 10, 10}), (Rgb{255, 130, 0}));
    EXPECT_EQ(adapter_model::ShowPixel(board, Layer::Desktop, {11, 11, 11}), (Rgb{255, 0, 4}));
    board.SetPaletteControl(0x11);
    EXPECT_EQ(adapter_model::ShowPixel(board, Layer::Desktop, {11, 11, 11}), (Rgb{0xFF, 0x40, 1}));
}

TEST(RendererRouting, AWholePictureGoesThroughPixelByPixel) {
    Board board = MarkedBoard(0x10 | 1 << 2); // video 256 (inverting), desktop none
    adapter_model::Image picture = adapter_model::VideoTestPicture(40, 30);
    adapter_model::Image shown = adapter_model::Show(board, Layer::Video, picture);
    ASSERT_EQ(shown.width, 40);
    ASSERT_EQ(shown.height, 30);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        ASSERT_EQ(shown.pixels[i], Through(1, picture.pixels[i])) << "pixel " << i;
    }
    EXPECT_EQ(adapter_model::Show(board, Layer::Desktop, picture).pixels, picture.pixels);
}

TEST(RendererRouting, UncorrectedMeansThePlainRampOfTheRoutedPalette) {
    adapter_model::Image picture(5, 1);
    const uint8_t in[5] = {0, 7, 8, 24, 255};
    for (int i = 0; i < 5; ++i) {
        picture.At(i, 0) = {in[i], in[i], in[i]};
    }
    // Through the 32-entry palette the plain ramp has 32 levels: 0, 8, 16,
    // 25, ... 255 by the top five bits.
    Board board = MarkedBoard(0x10 | 1 << 2 | 2); // desktop 32, video 256
    adapter_model::Image desktop = adapter_model::ShowUncorrected(board, Layer::Desktop, picture);
    const uint8_t out[5] = {0, 0, 8, 25, 255};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(desktop.At(i, 0), (Rgb{out[i], out[i], out[i]})) << int{in[i]};
    }
    // The 256-entry palette's ramp and no palette leave the picture as drawn.
    EXPECT_EQ(adapter_model::ShowUncorrected(board, Layer::Video, picture).pixels, picture.pixels);
    board.SetPaletteControl(0x10);
    EXPECT_EQ(adapter_model::ShowUncorrected(board, Layer::Desktop, picture).pixels,
              picture.pixels);
}

// The test pictures are there to make a curve visible: they must reach both
// ends of every channel and hold many grey levels.
TEST(RendererTestPictures, CoverEveryChannelEndToEndAndManyGreys) {
    for (bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "video");
        adapter_model::Image picture = desktop ? adapter_model::DesktopTestPicture(320, 240)
                                               : adapter_model::VideoTestPicture(320, 240);
        ASSERT_EQ(picture.pixels.size(), 320u * 240u);
        int low[3] = {255, 255, 255};
        int high[3] = {0, 0, 0};
        std::set<int> greys;
        for (const Rgb& p : picture.pixels) {
            const int c[3] = {p.r, p.g, p.b};
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], c[k]);
                high[k] = std::max(high[k], c[k]);
            }
            if (p.r == p.g && p.g == p.b) {
                greys.insert(p.r);
            }
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(low[k], 8) << "channel " << k;
            EXPECT_GE(high[k], desktop ? 255 : 240) << "channel " << k;
        }
        EXPECT_GE(greys.size(), desktop ? 200u : 8u);
    }
}

// The whole screen: the desktop layer everywhere but in the video window's
// areas (cut to the screen), which take the video's route.
TEST(RendererScreen, TheVideoWindowsAreaTakesTheVideosRouteAndTheRestTheDesktops) {
    const Rgb grey{100, 150, 200};
    adapter_model::Image screen(40, 30, grey);
    const std::vector<adapter_model::Area> video = {{30, 20, 60, 50}, {-5, -5, 2, 3}};
    for (uint8_t control : {0x11, 0x12, 0x18, 0x16, 0x13}) {
        SCOPED_TRACE(int{control});
        Board board = MarkedBoard(control);
        int desktop = control & 3;
        int videoSource = (control >> 2) & 3;
        adapter_model::Image shown = adapter_model::ShowScreen(board, screen, video);
        ASSERT_EQ(shown.width, 40);
        ASSERT_EQ(shown.height, 30);
        auto inVideo = [&](int x, int y) { return (x >= 30 && y >= 20) || (x < 2 && y < 3); };
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                ASSERT_EQ(shown.At(x, y), Through(inVideo(x, y) ? videoSource : desktop, grey))
                    << x << "," << y;
            }
        }
    }
}

} // namespace
