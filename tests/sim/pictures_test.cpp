// The pictures of the simulated machine: the before and after panels show the
// board's routing, the curve plots show the palettes, and the files are PNGs.
#include "platform/sim/pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/sim/board.h"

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

TEST(PicturesFiles, WritesTheScreenBothPicturesAndTheCurvesAsPng) {
    char folder[] = "/tmp/lumivex-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::vector<std::string> written = pictures::WritePictures(folder, "run");
    std::vector<std::string> expected;
    for (const char* name :
         {"run-screen.png", "run-desktop.png", "run-video.png", "run-curves.png"}) {
        expected.push_back(std::string(folder) + "/" + name);
    }
    EXPECT_EQ(written, expected);
    for (const std::string& path : written) {
        std::string bytes = ReadFile(path);
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8)) << path;
        std::remove(path.c_str());
    }
    rmdir(folder);
}

TEST(PicturesFiles, AFolderThatCannotBeWrittenGivesNoPaths) {
    EXPECT_TRUE(pictures::WritePictures("/nonexistent-folder/inner", "run").empty());
}

} // namespace
