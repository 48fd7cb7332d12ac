// The simulated system's font, standing in for the 8-point dialog font:
// proportional glyphs of our own drawing, 13 pixels a line, capitals 8 pixels
// high above the baseline, descenders 2 below. Texts are bytes of an ANSI code
// page. The bitmap glyphs cover printable ASCII, in code page 1252 the
// accented Latin letters (drawn as their base letter with the accent above)
// and in 1251 the Cyrillic letters. Every other character the code page
// defines (Thai, Chinese, ...) is rasterised by FreeType, without smoothing,
// from the outline fonts that scripts/setup.sh installs (Loma for Thai,
// WenQuanYi Micro Hei for the rest); a Thai vowel or tone mark above or below
// its consonant takes no room of its own. A character no font has, or a byte
// the code page does not define, shows as a hollow box (a double-byte
// character of the East Asian code pages as one wide box).
#pragma once

#include <functional>
#include <string>

namespace sim::font {

constexpr int kLineHeight = 13;
// Rows from the top of a line to the baseline.
constexpr int kAscent = 10;

// Width in pixels of a text on one line, the space after the last glyph
// included.
int TextWidth(const std::string& text, unsigned codePage = 1252);

// Calls plot(x, y) for every pixel of the text drawn with the top of its line
// at (x, y).
void DrawText(const std::string& text, int x, int y, const std::function<void(int, int)>& plot,
              unsigned codePage = 1252);

} // namespace sim::font
