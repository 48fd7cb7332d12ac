// board_pictures BOARD FOLDER STEM: what a board's palettes do to the desktop
// and video test pictures (STEM-desktop.png, STEM-video.png) and their curves
// (STEM-curves.png), drawn as the simulated run draws them, from a board file
// of the Wine suite's board library ("register E0 XX", "palette256 RRGGBB...",
// "palette32 ..."). A session played under Wine writes them next to its
// screenshots. Prints "  wrote PATH" for each file; exits 1 when the board
// file is not whole or a file cannot be written.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/adapter_model/board.h"
#include "platform/sim/pictures.h"
#include "platform/sim/png.h"

namespace {

// RRGGBB per entry; false unless the text has exactly that many entries.
template <size_t N>
bool ReadPalette(const std::string& hex, std::array<adapter_model::Rgb, N>* palette) {
    if (hex.size() != N * 6 ||
        hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        return false;
    }
    for (size_t i = 0; i < N; ++i) {
        auto byte = [&](size_t at) {
            return static_cast<uint8_t>(std::strtoul(hex.substr(at, 2).c_str(), nullptr, 16));
        };
        (*palette)[i] = {byte(i * 6), byte(i * 6 + 2), byte(i * 6 + 4)};
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: board_pictures BOARD FOLDER STEM\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    adapter_model::Board board;
    bool control = false, p256 = false, p32 = false, whole = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("register E0 ", 0) == 0) {
            board.SetPaletteControl(
                static_cast<uint8_t>(std::strtoul(line.c_str() + 12, nullptr, 16)));
            control = true;
        } else if (line.rfind("palette256 ", 0) == 0) {
            p256 = ReadPalette(line.substr(11), &board.Palette256());
        } else if (line.rfind("palette32 ", 0) == 0) {
            p32 = ReadPalette(line.substr(10), &board.Palette32());
        } else if (line == "end") {
            whole = true;
        }
    }
    if (!(control && p256 && p32 && whole)) {
        std::fprintf(stderr, "board_pictures: %s is no whole board file\n", argv[1]);
        return 1;
    }
    using adapter_model::Layer;
    const struct {
        const char* suffix;
        adapter_model::Image image;
    } pictures[] = {
        {"-desktop.png", sim::pictures::BeforeAfter(board, Layer::Desktop)},
        {"-video.png", sim::pictures::BeforeAfter(board, Layer::Video)},
        {"-curves.png", sim::pictures::Curves(board)},
    };
    int status = 0;
    for (const auto& picture : pictures) {
        std::string path = std::string(argv[2]) + "/" + argv[3] + picture.suffix;
        std::vector<uint8_t> rgb;
        rgb.reserve(picture.image.pixels.size() * 3);
        for (const adapter_model::Rgb& p : picture.image.pixels) {
            rgb.insert(rgb.end(), {p.r, p.g, p.b});
        }
        if (sim::png::Write(path, picture.image.width, picture.image.height, rgb)) {
            std::printf("  wrote %s\n", path.c_str());
        } else {
            status = 1;
        }
    }
    return status;
}
