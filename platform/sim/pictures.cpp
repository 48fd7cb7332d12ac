// The pictures of the simulated machine: the screen as the window manager
// painted it, and the board's routing of a desktop and a video picture with
// the curves of both palettes.
#include "platform/sim/pictures.h"

#include <algorithm>
#include <cstdio>

#include "platform/adapter_model/renderer.h"
#include "platform/sim/board.h"
#include "platform/sim/font.h"
#include "platform/sim/gdi.h"
#include "platform/sim/png.h"
#include "platform/sim/ui.h"

namespace sim::pictures {

using adapter_model::Board;
using adapter_model::Image;
using adapter_model::Layer;
using adapter_model::Rgb;

namespace {

constexpr Rgb kBackground{40, 40, 44};
constexpr Rgb kText{235, 235, 235};
constexpr Rgb kDimText{160, 160, 165};

void Put(Image& image, int x, int y, Rgb colour) {
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
        image.At(x, y) = colour;
    }
}

void Text(Image& image, const std::string& text, int x, int y, Rgb colour) {
    sim::font::DrawText(text, x, y, [&](int px, int py) { Put(image, px, py, colour); });
}

void Blit(Image& to, const Image& from, int x, int y) {
    for (int j = 0; j < from.height; ++j) {
        for (int i = 0; i < from.width; ++i) {
            Put(to, x + i, y + j, from.At(i, j));
        }
    }
}

std::string PaletteName(int palette) {
    switch (palette) {
    case adapter_model::kSource256:
        return "256-entry palette";
    case adapter_model::kSource32:
        return "32-entry palette";
    default:
        return "no palette";
    }
}

std::string Hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

bool Save(const std::string& path, const Image& image) {
    std::vector<uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (const Rgb& p : image.pixels) {
        rgb.push_back(p.r);
        rgb.push_back(p.g);
        rgb.push_back(p.b);
    }
    return sim::png::Write(path, image.width, image.height, rgb);
}

} // namespace

Image BeforeAfter(const Board& board, Layer layer) {
    constexpr int kMargin = kBeforeLeft;
    constexpr int kHeader = kPanelTop;
    Image source = layer == Layer::Desktop
                       ? adapter_model::DesktopTestPicture(kPanelWidth, kPanelHeight)
                       : adapter_model::VideoTestPicture(kPanelWidth, kPanelHeight);
    Image shown = adapter_model::Show(board, layer, source);
    Image plain = adapter_model::ShowUncorrected(board, layer, source);

    Image out(2 * kPanelWidth + 3 * kMargin, kPanelHeight + kHeader + kMargin, kBackground);
    int palette =
        adapter_model::PaletteOfSource(adapter_model::SourceOf(board.PaletteControl(), layer));
    std::string what = layer == Layer::Desktop ? "Desktop" : "Video window";
    Text(out, what + " picture; register 0xE0 = " + Hex(board.PaletteControl()), kMargin, 2, kText);
    std::string before = palette == adapter_model::kSource32
                             ? "before: the 32-entry palette's plain ramp"
                             : "before: uncorrected";
    Text(out, before, kMargin, 2 + sim::font::kLineHeight, kDimText);
    std::string after = palette == adapter_model::kSourceNone
                            ? "after: through no palette, unchanged"
                            : "after: through the " + PaletteName(palette);
    Text(out, after, 2 * kMargin + kPanelWidth, 2 + sim::font::kLineHeight, kDimText);
    Blit(out, plain, kMargin, kHeader);
    Blit(out, shown, 2 * kMargin + kPanelWidth, kHeader);
    return out;
}

Image Curves(const Board& board) {
    constexpr int kPlot = kPlotSize;
    constexpr int kMargin = kPlot256Left;
    constexpr int kHeader = kPlotTop;
    const int panelWidth = kPlot + 2 * kMargin;
    Image out(2 * panelWidth, kHeader + kPlot + kMargin + 4, kBackground);
    uint8_t control = board.PaletteControl();

    const int palettes[2] = {adapter_model::kSource256, adapter_model::kSource32};
    for (int p = 0; p < 2; ++p) {
        int palette = palettes[p];
        int left = p * panelWidth + kMargin;
        int top = kHeader;
        std::string users;
        for (Layer layer : {Layer::Desktop, Layer::Video}) {
            if (adapter_model::PaletteOfSource(adapter_model::SourceOf(control, layer)) ==
                palette) {
                users += users.empty() ? "" : " and ";
                users += layer == Layer::Desktop ? "the desktop" : "the video window";
            }
        }
        Text(out, PaletteName(palette), left, 2, kText);
        Text(out, users.empty() ? "in use by nothing" : "in use by " + users, left,
             2 + sim::font::kLineHeight, kDimText);

        // A black plot with a grid every 64 input steps and the identity in grey.
        for (int y = 0; y < kPlot; ++y) {
            for (int x = 0; x < kPlot; ++x) {
                bool grid = x % 64 == 0 || y % 64 == 0 || x == kPlot - 1 || y == kPlot - 1;
                Put(out, left + x, top + y, grid ? Rgb{55, 55, 60} : Rgb{0, 0, 0});
            }
        }
        for (int i = 0; i < kPlot; ++i) {
            if (i % 2 == 0) {
                Put(out, left + i, top + kPlot - 1 - i, Rgb{110, 110, 110});
            }
        }
        // The three channels add up: where all three curves agree the line is white.
        for (int channel = 0; channel < 3; ++channel) {
            int previous = -1;
            for (int input = 0; input < 256; ++input) {
                int output = adapter_model::PaletteOutput(board, palette, channel,
                                                          static_cast<uint8_t>(input));
                int from = previous < 0 ? output : previous;
                for (int v = std::min(from, output); v <= std::max(from, output); ++v) {
                    for (int thick = 0; thick < 2; ++thick) {
                        int x = left + input;
                        int y = top + kPlot - 1 - v + thick;
                        if (y >= top + kPlot) {
                            continue;
                        }
                        Rgb& pixel = out.At(x, y);
                        if (pixel == Rgb{55, 55, 60} || pixel == Rgb{110, 110, 110}) {
                            pixel = Rgb{0, 0, 0};
                        }
                        if (channel == 0) {
                            pixel.r = 255;
                        } else if (channel == 1) {
                            pixel.g = 255;
                        } else {
                            pixel.b = 255;
                        }
                    }
                }
                previous = output;
            }
        }
        Text(out, "0", left - 8, top + kPlot + 2, kDimText);
        Text(out, "255", left + kPlot - 16, top + kPlot + 2, kDimText);
        Text(out, "input", left + kPlot / 2 - 12, top + kPlot + 2, kDimText);
        Text(out, "255", left - 26, top - 4, kDimText);
        Text(out, "out", left - 26, top + kPlot / 2 - 6, kDimText);
    }
    return out;
}

std::vector<std::string> WritePictures(const std::string& folder, const std::string& stem) {
    std::vector<std::string> written;
    std::string base = folder.empty() ? stem : folder + "/" + stem;
    const Board& board = sim::TheBoard();

    std::string screen = base + "-screen.png";
    if (!sim::gdi::SaveScreenPng(screen)) {
        return {};
    }
    written.push_back(screen);
    // The dialog the user works in, cut out of the screen.
    if (HWND dialog = sim::ui::ActiveDialog()) {
        RECT rect{};
        if (GetWindowRect(dialog, &rect) && IsWindowVisible(dialog)) {
            std::string path = base + "-dialog.png";
            if (sim::gdi::SaveScreenPng(path, &rect)) {
                written.push_back(path);
            }
        }
    }
    const struct {
        const char* suffix;
        Image image;
    } pictures[] = {
        {"-desktop.png", BeforeAfter(board, Layer::Desktop)},
        {"-video.png", BeforeAfter(board, Layer::Video)},
        {"-curves.png", Curves(board)},
    };
    for (const auto& picture : pictures) {
        std::string path = base + picture.suffix;
        if (Save(path, picture.image)) {
            written.push_back(path);
        }
    }
    return written;
}

} // namespace sim::pictures
