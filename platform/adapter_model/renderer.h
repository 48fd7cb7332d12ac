// What the board puts on the screen: the desktop and the video window each
// pass through the palette that their source field of register 0xE0 selects,
// or through none. Each component of a pixel looks up its own channel of the
// palette: the 256-entry palette by the whole component, the 32-entry palette
// by its top five bits. With register 0xE0 bit 4 clear the palettes hold 6-bit
// components, which the DAC widens to 8 bits on the way out.
//
// Also the test pictures that the demo shows before and after the correction,
// drawn by code: ramps, colour ramps and a gradient scene for the desktop,
// colour bars and a scene for the video window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/adapter_model/board.h"

namespace adapter_model {

enum class Layer { Desktop, Video };

// A picture of RGB pixels, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    Image() = default;
    Image(int w, int h, Rgb fill = {})
        : width(w), height(h), pixels(static_cast<size_t>(w * h), fill) {}
    Rgb& At(int x, int y) {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    const Rgb& At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// The source field of a layer in register 0xE0 (0..3).
int SourceOf(uint8_t paletteControl, Layer layer);

// The palette a source field value selects: kSource256, kSource32, or
// kSourceNone for 0 and for 3, which the chip takes as none.
int PaletteOfSource(int source);

// One pixel of a layer as the screen shows it with the board as it is now.
Rgb ShowPixel(const Board& board, Layer layer, Rgb pixel);

// A whole picture of a layer as the screen shows it.
Image Show(const Board& board, Layer layer, const Image& picture);

// A rectangle of a picture: x in [left, right), y in [top, bottom).
struct Area {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The whole screen as the monitor shows it: the desktop layer (the desktop,
// the windows on it, the taskbar) through the palette the desktop's source
// field selects, and within the video window's areas, if any, the video
// layer through the video's.
Image ShowScreen(const Board& board, const Image& screen, const std::vector<Area>& videoAreas = {});

// The same picture through the palette the layer is routed to as it would be
// with no correction: the plain ramps (the 256-entry palette the identity,
// the 32-entry one i * 255 / 31 rounded). What the correction is measured
// against: a layer that goes through the 32-entry palette has 32 levels a
// channel even uncorrected.
Image ShowUncorrected(const Board& board, Layer layer, const Image& picture);

// The output component of one channel (0 R, 1 G, 2 B) of a palette for an
// input component: what the curve plot draws.
uint8_t PaletteOutput(const Board& board, int palette, int channel, uint8_t input);

// The test pictures.
Image DesktopTestPicture(int width, int height);
Image VideoTestPicture(int width, int height);

} // namespace adapter_model
