// The pictures of the simulated machine: the screen as the window manager
// painted it, and the board's routing of a desktop and a video picture with
// the curves of both palettes.
#include "platform/sim/pictures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "platform/adapter_model/renderer.h"
#include "platform/sim/board.h"
#include "platform/sim/font.h"
#include "platform/sim/gdi.h"
#include "platform/sim/png.h"
#include "platform/sim/ui.h"
#include "platform/sim/wm.h"

namespace sim::pictures {

using adapter_model::Board;
using adapter_model::Image;
using adapter_model::Layer;
using adapter_model::Rgb;

namespace {

constexpr Rgb kBackground{40, 40, 44};
constexpr Rgb kText{235, 235, 235};
constexpr Rgb kDimText{160, 160, 165};

// Pixels outside the image are dropped, so text and blits near an edge are clipped instead of
// written out of range.
void Put(Image& image, int x, int y, Rgb colour) {
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
        image.At(x, y) = colour;
    }
}

void Text(Image& image, const std::string& text, int x, int y, Rgb colour) {
    // The font calls back once for each lit pixel, and each one is drawn through Put in the given
    // colour.
    sim::font::DrawText(text, x, y, [&](int px, int py) { Put(image, px, py, colour); });
}

// Copies the whole source with its top-left corner at (x, y); any part that falls outside the
// target is clipped by Put.
void Blit(Image& to, const Image& from, int x, int y) {
    for (int j = 0; j < from.height; ++j) {
        for (int i = 0; i < from.width; ++i) {
            Put(to, x + i, y + j, from.At(i, j));
        }
    }
}

// Any value other than the two palette sources, including the no-palette source, reads as "no
// palette".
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

// Packs three bytes per pixel in r, g, b order and in the image's pixel order. This is the layout
// both png::Encode and DigestOf read.
std::vector<uint8_t> RgbBytes(const Image& image) {
    std::vector<uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (const Rgb& p : image.pixels) {
        rgb.push_back(p.r);
        rgb.push_back(p.g);
        rgb.push_back(p.b);
    }
    return rgb;
}

// Stops at whichever runs out first, the pixels or the bytes. For a 2x1 image given only 3 bytes,
// the second pixel keeps what Image(width, height) gave it.
Image FromRgb(const std::vector<BYTE>& rgb, int width, int height) {
    Image image(width, height);
    for (size_t i = 0; i < image.pixels.size() && 3 * i + 2 < rgb.size(); ++i) {
        image.pixels[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    }
    return image;
}

// The rectangle is clamped to the image, with right and bottom held at or past left and top. For a
// 100x50 image and the rect (-10, 40, 30, 90), that gives the 30x10 region from (0, 40) to (30,
// 50); a rect wholly outside gives an empty image.
Image Crop(const Image& from, const RECT& r) {
    int left = std::clamp<int>(r.left, 0, from.width);
    int top = std::clamp<int>(r.top, 0, from.height);
    int right = std::clamp<int>(r.right, left, from.width);
    int bottom = std::clamp<int>(r.bottom, top, from.height);
    Image out(right - left, bottom - top);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            out.At(x - left, y - top) = from.At(x, y);
        }
    }
    return out;
}

// The files this process wrote, by a 128-bit digest of their size and pixels
// (two independent 64-bit hashes): a picture that would repeat one of them
// names it instead, without being encoded again.
struct Digest {
    uint64_t a = 0;
    uint64_t b = 0;
    friend bool operator==(const Digest&, const Digest&) = default;
};

// Width and height are hashed first, so 2x3 and 3x2 pictures with the same bytes still differ. The
// bytes then go in as little-endian 8-byte words, and a tail of fewer than 8 bytes one at a time:
// 20 bytes become two words and four single bytes.
Digest DigestOf(const Image& image, const std::vector<uint8_t>& rgb) {
    Digest d{1469598103934665603ull, 0x9E3779B97F4A7C15ull};
    auto add = [&d](uint64_t v) {
        d.a = (d.a ^ v) * 1099511628211ull;
        d.b = (d.b + v + 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
        // The right shift folds the high bits of the product back into the low ones after each
        // step.
        d.b ^= d.b >> 31;
    };
    add(static_cast<uint64_t>(image.width));
    add(static_cast<uint64_t>(image.height));
    size_t i = 0;
    for (; i + 8 <= rgb.size(); i += 8) {
        uint64_t word = 0;
        for (int k = 0; k < 8; ++k) {
            word |= static_cast<uint64_t>(rgb[i + static_cast<size_t>(k)]) << (8 * k);
        }
        add(word);
    }
    for (; i < rgb.size(); ++i) {
        add(rgb[i]);
    }
    return d;
}

struct Earlier {
    Digest digest;
    std::string path;
};
// A function-local static that lives for the whole process and is shared by every call of
// WritePictures; this is what makes an identical picture "already written" across calls.
std::vector<Earlier>& WrittenSoFar() {
    static std::vector<Earlier> written;
    return written;
}

} // namespace

// The output is 664x280: two 320x240 panels with 8-pixel margins, below a 32-pixel caption area.
// The uncorrected picture sits on the left and the board's picture on the right.
Image BeforeAfter(const Board& board, Layer layer) {
    constexpr int kMargin = kBeforeLeft;
    constexpr int kHeader = kPanelTop;
    // The test pictures never change: drawn once per process.
    static const Image desktopPicture =
        adapter_model::DesktopTestPicture(kPanelWidth, kPanelHeight);
    static const Image videoPicture = adapter_model::VideoTestPicture(kPanelWidth, kPanelHeight);
    const Image& source = layer == Layer::Desktop ? desktopPicture : videoPicture;
    Image shown = adapter_model::Show(board, layer, source);
    Image plain = adapter_model::ShowUncorrected(board, layer, source);

    Image out(2 * kPanelWidth + 3 * kMargin, kPanelHeight + kHeader + kMargin, kBackground);
    // The route of this layer alone decides which palette the "after" label names.
    int palette =
        adapter_model::PaletteOfSource(adapter_model::SourceOf(board.PaletteControl(), layer));
    std::string what = layer == Layer::Desktop ? "Desktop" : "Video window";
    // The caption names only what of register 0xE0 this layer's picture
    // depends on, so that a change of the other layer's route writes no new
    // copy of it.
    uint8_t control = board.PaletteControl();
    std::string field =
        layer == Layer::Desktop ? "desktop source (bits 0-1) = " : "video source (bits 2-3) = ";
    Text(out,
         what + " picture; register 0xE0: " + field +
             std::to_string(adapter_model::SourceOf(control, layer)) + ", " +
             ((control & adapter_model::kEightBitComponents) != 0 ? "8-bit" : "6-bit") +
             " components",
         kMargin, 2, kText);
    // Only the 32-entry palette is described as a ramp in the "before" label; every other route
    // reads as uncorrected.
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

// Each panel is 256+2*30 = 316 pixels wide, so the image is 632 wide. Each plot maps input to x
// and output to y, with output 0 on the bottom row.
Image Curves(const Board& board) {
    constexpr int kPlot = kPlotSize;
    constexpr int kMargin = kPlot256Left;
    constexpr int kHeader = kPlotTop;
    const int panelWidth = kPlot + 2 * kMargin;
    Image out(2 * panelWidth, kHeader + kPlot + kMargin + 4 + sim::font::kLineHeight + 4,
              kBackground);
    uint8_t control = board.PaletteControl();

    const int palettes[2] = {adapter_model::kSource256, adapter_model::kSource32};
    for (int p = 0; p < 2; ++p) {
        int palette = palettes[p];
        int left = p * panelWidth + kMargin;
        int top = kHeader;
        std::string users;
        // Lists each layer whose route leads to this palette; both layers together read "the
        // desktop and the video window".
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
                // Grid lines fall at 0, 64, 128 and 192 on both axes, with one more on the last
                // row and column (255) to close the frame.
                bool grid = x % 64 == 0 || y % 64 == 0 || x == kPlot - 1 || y == kPlot - 1;
                Put(out, left + x, top + y, grid ? Rgb{55, 55, 60} : Rgb{0, 0, 0});
            }
        }
        // The identity line is dotted: every other pixel runs from bottom-left to top-right.
        for (int i = 0; i < kPlot; ++i) {
            if (i % 2 == 0) {
                Put(out, left + i, top + kPlot - 1 - i, Rgb{110, 110, 110});
            }
        }
        // The three channels add up: where all three curves agree the line is white.
        for (int channel = 0; channel < 3; ++channel) {
            // With previous at -1, the first input draws a single point rather than a span from
            // some earlier value.
            int previous = -1;
            for (int input = 0; input < 256; ++input) {
                int output = adapter_model::PaletteOutput(board, palette, channel,
                                                          static_cast<uint8_t>(input));
                int from = previous < 0 ? output : previous;
                // Fills every row between the previous output and this one at the same x, so steep
                // steps stay connected: going from 10 to 40 draws rows 10 to 40 at this input.
                for (int v = std::min(from, output); v <= std::max(from, output); ++v) {
                    for (int thick = 0; thick < 2; ++thick) {
                        int x = left + input;
                        int y = top + kPlot - 1 - v + thick;
                        // For output 0 the second, thicker row would land one below the plot, so
                        // it is skipped.
                        if (y >= top + kPlot) {
                            continue;
                        }
                        Rgb& pixel = out.At(x, y);
                        // Grid and identity greys are cleared to black first, so the channel bits
                        // combine cleanly: red then green on one pixel leaves yellow, and all
                        // three leave white.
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
    // The legend: what each colour of a curve means.
    int y = kHeader + kPlot + 20;
    int x = kMargin;
    auto swatch = [&](Rgb colour, const std::string& label) {
        for (int j = 3; j < 9; ++j) {
            for (int i = 0; i < 12; ++i) {
                Put(out, x + i, y + j, colour);
            }
        }
        Text(out, label, x + 16, y, kText);
        x += 16 + sim::font::TextWidth(label) + 14;
    };
    swatch({255, 0, 0}, "red");
    swatch({0, 255, 0}, "green");
    swatch({0, 0, 255}, "blue");
    swatch({255, 255, 255}, "all three alike");
    swatch({255, 255, 0}, "red and green alike (likewise magenta, cyan)");
    // A dotted sample matching the identity line drawn in each plot.
    for (int i = 0; i < 12; i += 2) {
        Put(out, x + i, y + 6, Rgb{110, 110, 110});
    }
    Text(out, "output = input", x + 16, y, kText);
    return out;
}

// Takes the screen's RGB as the window manager drew it, paints the open overlays on top, and then
// passes the whole screen through the board's palettes.
Image MonitorPicture(const Board& board) {
    int width = 0;
    int height = 0;
    std::vector<BYTE> rgb = sim::gdi::ScreenRgb(nullptr, &width, &height);
    sim::wm::PaintOverlays(&rgb, width, height);
    return adapter_model::ShowScreen(board, FromRgb(rgb, width, height));
}

// A folder error, or any single failed file, makes the whole line fail.
bool Result::Failed() const {
    if (!folderError.empty()) {
        return true;
    }
    for (const File& file : files) {
        if (file.status == File::Status::Failed) {
            return true;
        }
    }
    return false;
}

Result WritePictures(const std::string& folder, const std::string& stem) {
    namespace fs = std::filesystem;
    Result result;
    // An empty folder writes into the current directory under names like stem-screen.png.
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            result.folderError = "the folder " + folder + " cannot be made: " + ec.message();
            return result;
        }
        // This catches the case where the path exists but is not a directory.
        if (!fs::is_directory(folder, ec)) {
            result.folderError = "the folder " + folder + " cannot be made: " +
                                 (ec ? ec.message() : std::string("a file of that name is there"));
            return result;
        }
    }
    std::string base = folder.empty() ? stem : folder + "/" + stem;
    const Board& board = sim::TheBoard();

    // The screen is captured once and used both as the screen picture and as the source of the
    // dialog crop, so the two always agree.
    Image screen = MonitorPicture(board);
    struct Picture {
        const char* what;
        Image image;
    };
    std::vector<Picture> pictures;
    pictures.push_back({"screen", screen});
    // The dialog the user works in, cut out of the screen.
    bool dialogShown = false;
    if (HWND dialog = sim::ui::ActiveDialog()) {
        RECT rect{};
        if (GetWindowRect(dialog, &rect) && IsWindowVisible(dialog)) {
            pictures.push_back({"dialog", Crop(screen, rect)});
            dialogShown = true;
        }
    }
    pictures.push_back({"desktop", BeforeAfter(board, Layer::Desktop)});
    pictures.push_back({"video", BeforeAfter(board, Layer::Video)});
    pictures.push_back({"curves", Curves(board)});
    // When no dialog is visible, any older dialog file under this stem is removed.
    if (!dialogShown) {
        ::unlink((base + "-dialog.png").c_str());
    }

    for (const Picture& picture : pictures) {
        File file;
        file.what = picture.what;
        file.path = base + "-" + picture.what + ".png";
        std::string why;
        std::vector<uint8_t> rgb = RgbBytes(picture.image);
        Digest digest = DigestOf(picture.image, rgb);
        const Earlier* same = nullptr;
        for (const Earlier& earlier : WrittenSoFar()) {
            if (earlier.digest == digest) {
                same = &earlier;
                break;
            }
        }
        std::vector<uint8_t> bytes;
        // Encoding is skipped when an earlier picture of this process already holds the same
        // digest.
        if (same == nullptr) {
            bytes = sim::png::Encode(picture.image.width, picture.image.height, rgb, &why);
        }
        // Removes every record for the path, so a name that now holds different pixels is not
        // matched by its old digest.
        auto forget = [](const std::string& path) {
            auto& written = WrittenSoFar();
            written.erase(std::remove_if(written.begin(), written.end(),
                                         [&](const Earlier& e) { return e.path == path; }),
                          written.end());
        };
        // The cases, in order: encoding failed; the same pixels are already recorded under this
        // very name; they are recorded under another name, which this file then points to; or the
        // new bytes are written and recorded, replacing any old record for the name.
        if (same == nullptr && bytes.empty()) {
            file.status = File::Status::Failed;
            file.error = file.path + ": " + why;
        } else if (same != nullptr && same->path == file.path) {
            file.status = File::Status::Written; // the same line again: the file is there
        } else if (same != nullptr) {
            file.status = File::Status::Unchanged;
            ::unlink(file.path.c_str()); // an older run's picture under this name
            file.path = same->path;
        } else if (sim::png::WriteWhole(file.path, bytes, &why)) {
            forget(file.path);
            WrittenSoFar().push_back({digest, file.path});
        } else {
            file.status = File::Status::Failed;
            file.error = why;
        }
        // A failed name is dropped from the records and from the folder alike.
        if (file.status == File::Status::Failed) {
            // No older picture stays under the name of one that failed.
            forget(file.path);
            ::unlink(file.path.c_str());
        }
        result.files.push_back(file);
    }
    return result;
}

} // namespace sim::pictures
