#include "platform/adapter_model/renderer.h"

#include <algorithm>
#include <cmath>

namespace adapter_model {

int SourceOf(uint8_t paletteControl, Layer layer) {
    return layer == Layer::Desktop ? (paletteControl & kDesktopSourceMask)
                                   : (paletteControl & kVideoSourceMask) >> 2;
}

int PaletteOfSource(int source) {
    return source == kSource256 || source == kSource32 ? source : kSourceNone;
}

namespace {

// A 6-bit DAC component widened to 8 bits, as the DAC drives its outputs.
uint8_t Widen(uint8_t component, bool eightBit) {
    if (eightBit) {
        return component;
    }
    unsigned six = component & 0x3Fu;
    return static_cast<uint8_t>((six * 255u + 31u) / 63u);
}

uint8_t Channel(const Rgb& entry, int channel) {
    return channel == 0 ? entry.r : channel == 1 ? entry.g : entry.b;
}

} // namespace

uint8_t PaletteOutput(const Board& board, int palette, int channel, uint8_t input) {
    bool eightBit = (board.PaletteControl() & kEightBitComponents) != 0;
    switch (PaletteOfSource(palette)) {
    case kSource256:
        return Widen(Channel(board.Palette256()[input], channel), eightBit);
    case kSource32:
        return Widen(Channel(board.Palette32()[input >> 3], channel), eightBit);
    default:
        return input;
    }
}

Rgb ShowPixel(const Board& board, Layer layer, Rgb pixel) {
    int palette = PaletteOfSource(SourceOf(board.PaletteControl(), layer));
    return {PaletteOutput(board, palette, 0, pixel.r), PaletteOutput(board, palette, 1, pixel.g),
            PaletteOutput(board, palette, 2, pixel.b)};
}

Image Show(const Board& board, Layer layer, const Image& picture) {
    // Each channel's output for every input, looked up once per picture.
    int palette = PaletteOfSource(SourceOf(board.PaletteControl(), layer));
    uint8_t table[3][256];
    for (int channel = 0; channel < 3; ++channel) {
        for (int input = 0; input < 256; ++input) {
            table[channel][input] =
                PaletteOutput(board, palette, channel, static_cast<uint8_t>(input));
        }
    }
    Image out = picture;
    for (Rgb& p : out.pixels) {
        p = {table[0][p.r], table[1][p.g], table[2][p.b]};
    }
    return out;
}

Image ShowScreen(const Board& board, const Image& screen, const std::vector<Area>& videoAreas) {
    Image out = Show(board, Layer::Desktop, screen);
    for (const Area& area : videoAreas) {
        int left = std::max(area.left, 0);
        int top = std::max(area.top, 0);
        int right = std::min(area.right, screen.width);
        int bottom = std::min(area.bottom, screen.height);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                out.At(x, y) = ShowPixel(board, Layer::Video, screen.At(x, y));
            }
        }
    }
    return out;
}

Image ShowUncorrected(const Board& board, Layer layer, const Image& picture) {
    Image out = picture;
    if (PaletteOfSource(SourceOf(board.PaletteControl(), layer)) != kSource32) {
        return out;
    }
    auto ramp = [](uint8_t c) {
        return static_cast<uint8_t>(std::lround((c >> 3) * 255.0 / 31.0));
    };
    for (Rgb& p : out.pixels) {
        p = {ramp(p.r), ramp(p.g), ramp(p.b)};
    }
    return out;
}

// ---------------------------------------------------------------------------
// Test pictures.

namespace {

struct Colour {
    double r, g, b;
};

Colour Mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour c, double k) {
    return {c.r * k, c.g * k, c.b * k};
}

Rgb ToRgb(Colour c) {
    auto q = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return {q(c.r), q(c.g), q(c.b)};
}

double Smooth(double edge0, double edge1, double x) {
    double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A fully saturated hue, 0..1 around the colour wheel.
Colour Hue(double h) {
    double x = h * 6;
    auto ch = [x](double offset) {
        double d = std::fmod(x + offset, 6.0);
        return 255 * std::clamp(std::fabs(d - 3) - 1, 0.0, 1.0);
    };
    return {ch(0), ch(4), ch(2)};
}

// Fine texture without a random generator, so every run draws the same picture.
double Grain(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFF) / 255.0 - 0.5;
}

// A landscape lit by a low or a high sun: sky, sun, two ridges of hills
// fading into haze, a lake mirroring the sky and a meadow in the foreground.
void DrawScene(Image& image, int top, int bottom, bool sunset) {
    const int w = image.width;
    const int h = bottom - top;
    if (h <= 0 || w <= 0) {
        return;
    }
    const Colour zenith = sunset ? Colour{40, 30, 90} : Colour{30, 80, 170};
    const Colour horizon = sunset ? Colour{250, 150, 70} : Colour{190, 220, 240};
    const Colour sun = sunset ? Colour{255, 220, 140} : Colour{255, 250, 225};
    const Colour farHill = sunset ? Colour{120, 70, 90} : Colour{110, 140, 170};
    const Colour nearHill = sunset ? Colour{60, 35, 50} : Colour{50, 90, 60};
    const Colour meadowLight = sunset ? Colour{150, 110, 40} : Colour{120, 180, 60};
    const Colour meadowDark = sunset ? Colour{40, 30, 15} : Colour{25, 70, 20};
    const double horizonY = 0.55;
    const double sunX = sunset ? 0.7 : 0.25;
    const double sunY = sunset ? 0.47 : 0.18;
    const double sunR = 0.06;

    for (int y = top; y < bottom; ++y) {
        double v = (y - top + 0.5) / h;
        for (int x = 0; x < w; ++x) {
            double u = (x + 0.5) / w;
            double aspect = static_cast<double>(w) / h;
            double du = (u - sunX) * aspect;
            Colour c;
            if (v < horizonY) {
                c = Mix(zenith, horizon, std::pow(v / horizonY, 1.6));
                double d = std::sqrt(du * du + (v - sunY) * (v - sunY));
                c = Mix(c, sun, 0.55 * std::exp(-d * 7));
                if (d < sunR) {
                    c = Mix(c, {255, 255, 250}, Smooth(sunR, sunR * 0.8, d));
                }
                double far = 0.42 + 0.05 * std::sin(u * 9 + 1) + 0.03 * std::sin(u * 23);
                double near = 0.49 + 0.04 * std::sin(u * 5 + 2) + 0.02 * std::sin(u * 31 + 1);
                if (v > far) {
                    c = Mix(farHill, horizon, 0.35 - (v - far) * 2);
                }
                if (v > near) {
                    c = Mix(nearHill, farHill, 0.4 - (v - near) * 6);
                }
            } else if (v < 0.72) {
                // The lake mirrors the sky, darker and rippled.
                double mirrored = horizonY - (v - horizonY) * 1.4;
                double ripple = 0.01 * std::sin(v * 260 + std::sin(u * 40) * 2);
                Colour sky = Mix(zenith, horizon,
                                 std::pow(std::max(0.0, mirrored + ripple) / horizonY, 1.6));
                double d = std::fabs(du) * 3 + std::fabs(mirrored - sunY) * 0.5;
                sky = Mix(sky, sun, 0.5 * std::exp(-d * 6));
                c = Scale(sky, 0.78);
            } else {
                double t = (v - 0.72) / 0.28;
                c = Mix(meadowLight, meadowDark, t * 0.8 + 0.2 * std::sin(u * 7 + t * 3));
                c = Mix(c, Scale(c, 0.6), 0.5 + 0.5 * std::sin(u * 60 + t * 20));
            }
            double g = Grain(x, y) * 6;
            image.At(x, y) = ToRgb({c.r + g, c.g + g, c.b + g});
        }
    }
}

void FillBand(Image& image, int top, int bottom, Colour (*colourAt)(double u, double v)) {
    for (int y = top; y < bottom; ++y) {
        double v = (y - top + 0.5) / std::max(1, bottom - top);
        for (int x = 0; x < image.width; ++x) {
            image.At(x, y) =
                ToRgb(colourAt(static_cast<double>(x) / std::max(1, image.width - 1), v));
        }
    }
}

} // namespace

Image DesktopTestPicture(int width, int height) {
    Image image(std::max(width, 0), std::max(height, 0));
    auto row = [height](double f) { return static_cast<int>(std::lround(height * f)); };
    // A continuous grey ramp, then 16 grey steps, then the three primaries and
    // the colour wheel, each from black (or the first hue) on the left.
    FillBand(image, 0, row(0.10), [](double u, double) {
        return Colour{255 * u, 255 * u, 255 * u};
    });
    FillBand(image, row(0.10), row(0.18), [](double u, double) {
        double s = std::min(15.0, std::floor(u * 16)) * 17;
        return Colour{s, s, s};
    });
    FillBand(image, row(0.18), row(0.24), [](double u, double) { return Colour{255 * u, 0, 0}; });
    FillBand(image, row(0.24), row(0.30), [](double u, double) { return Colour{0, 255 * u, 0}; });
    FillBand(image, row(0.30), row(0.36), [](double u, double) { return Colour{0, 0, 255 * u}; });
    FillBand(image, row(0.36), row(0.42), [](double u, double v) {
        return Mix(Hue(u), Colour{128, 128, 128}, v * 0.6);
    });
    DrawScene(image, row(0.42), height, false);
    return image;
}

Image VideoTestPicture(int width, int height) {
    Image image(std::max(width, 0), std::max(height, 0));
    auto row = [height](double f) { return static_cast<int>(std::lround(height * f)); };
    // Colour bars at 75 %, the order a video test pattern uses.
    FillBand(image, 0, row(0.25), [](double u, double) {
        static const Colour bars[] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                      {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
        return bars[std::min(6, static_cast<int>(u * 7))];
    });
    // Near-black steps (0 to 48) where a brightness change shows first.
    FillBand(image, row(0.25), row(0.33), [](double u, double) {
        double s = std::min(7.0, std::floor(u * 8)) * 6;
        return Colour{s, s, s};
    });
    // A skin-tone ramp from shadow to highlight.
    FillBand(image, row(0.33), row(0.40), [](double u, double) {
        return Mix(Colour{60, 30, 20}, Colour{255, 220, 190}, u);
    });
    DrawScene(image, row(0.40), height, true);
    return image;
}

} // namespace adapter_model
