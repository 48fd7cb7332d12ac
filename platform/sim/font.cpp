#include "platform/sim/font.h"

#include <cstdint>
#include <string_view>

namespace sim::font {

namespace {

// Glyphs of the printable ASCII characters from the space on, each as rows
// separated by '|': rows 0-7 stand on the baseline, rows 8 and 9 hang below
// it. '#' is ink. Every row of a glyph is as wide as the glyph.
constexpr std::string_view kGlyphs[95] = {
    "..",                                                              // space (plus the gap: 3)
    "#|#|#|#|#|#|.|#",                                                 // !
    "#.#|#.#|#.#",                                                     // "
    "..#.#.|..#.#.|######|.#.#..|.#.#..|######|#.#...|#.#...",         // #
    "..#..|.####|#.#..|.###.|..#.#|..#.#|####.|..#..|..#..",           // $
    ".#....#|#.#..#.|.#..#..|...#...|..#..#.|.#..#.#|#....#.|.......", // %
    ".##...|#..#..|#..#..|.##...|#..#.#|#...#.|#...#.|.###.#",         // &
    "#|#|#",                                                           // '
    "..#|.#.|.#.|#..|#..|#..|#..|.#.|.#.|..#",                         // (
    "#..|.#.|.#.|..#|..#|..#|..#|.#.|.#.|#..",                         // )
    "#.#.#|.###.|#.#.#",                                               // *
    ".....|.....|..#..|..#..|#####|..#..|..#..|.....",                 // +
    ".|.|.|.|.|.|#|#|#",                                               // ,
    "....|....|....|....|####|....|....|....",                         // -
    ".|.|.|.|.|.|.|#",                                                 // .
    "...#|...#|..#.|..#.|.#..|.#..|#...|#...",                         // /
    ".###.|#...#|#...#|#...#|#...#|#...#|#...#|.###.",                 // 0
    "..#|.##|#.#|..#|..#|..#|..#|..#",                                 // 1
    ".###.|#...#|....#|...#.|..#..|.#...|#....|#####",                 // 2
    ".###.|#...#|....#|..##.|....#|....#|#...#|.###.",                 // 3
    "...#.|..##.|.#.#.|#..#.|#####|...#.|...#.|...#.",                 // 4
    "#####|#....|####.|....#|....#|....#|#...#|.###.",                 // 5
    ".###.|#...#|#....|####.|#...#|#...#|#...#|.###.",                 // 6
    "#####|....#|...#.|...#.|..#..|..#..|.#...|.#...",                 // 7
    ".###.|#...#|#...#|.###.|#...#|#...#|#...#|.###.",                 // 8
    ".###.|#...#|#...#|#...#|.####|....#|#...#|.###.",                 // 9
    ".|.|#|.|.|.|.|#",                                                 // :
    ".|.|#|.|.|.|#|#|#",                                               // ;
    "....|...#|..#.|.#..|#...|.#..|..#.|...#",                         // <
    "....|....|....|####|....|####|....|....",                         // =
    "....|#...|.#..|..#.|...#|..#.|.#..|#...",                         // >
    ".###.|#...#|....#|...#.|..#..|..#..|.....|..#..",                 // ?
    "..####..|.#....#.|#..##..#|#.#.#..#|#.#.#..#|#..##.#.|.#......|..####..",         // @
    "..#..|.#.#.|.#.#.|#...#|#...#|#####|#...#|#...#",                                 // A
    "####.|#...#|#...#|####.|#...#|#...#|#...#|####.",                                 // B
    ".####|#....|#....|#....|#....|#....|#....|.####",                                 // C
    "####.|#...#|#...#|#...#|#...#|#...#|#...#|####.",                                 // D
    "#####|#....|#....|####.|#....|#....|#....|#####",                                 // E
    "#####|#....|#....|####.|#....|#....|#....|#....",                                 // F
    ".####.|#.....|#.....|#..###|#....#|#....#|#....#|.####.",                         // G
    "#...#|#...#|#...#|#####|#...#|#...#|#...#|#...#",                                 // H
    "#|#|#|#|#|#|#|#",                                                                 // I
    "...#|...#|...#|...#|...#|#..#|#..#|.##.",                                         // J
    "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#|#...#",                                 // K
    "#...|#...|#...|#...|#...|#...|#...|####",                                         // L
    "#.....#|##...##|#.#.#.#|#..#..#|#.....#|#.....#|#.....#|#.....#",                 // M
    "#...#|##..#|##..#|#.#.#|#.#.#|#..##|#..##|#...#",                                 // N
    ".####.|#....#|#....#|#....#|#....#|#....#|#....#|.####.",                         // O
    "####.|#...#|#...#|####.|#....|#....|#....|#....",                                 // P
    ".####.|#....#|#....#|#....#|#....#|#..#.#|#...#.|.###.#",                         // Q
    "####.|#...#|#...#|####.|#.#..|#..#.|#...#|#...#",                                 // R
    ".###.|#...#|#....|.###.|....#|....#|#...#|.###.",                                 // S
    "#####|..#..|..#..|..#..|..#..|..#..|..#..|..#..",                                 // T
    "#...#|#...#|#...#|#...#|#...#|#...#|#...#|.###.",                                 // U
    "#...#|#...#|#...#|.#.#.|.#.#.|.#.#.|..#..|..#..",                                 // V
    "#...#...#|#...#...#|#...#...#|.#.#.#.#.|.#.#.#.#.|.#.#.#.#.|..#...#..|..#...#..", // W
    "#...#|.#.#.|.#.#.|..#..|..#..|.#.#.|.#.#.|#...#",                                 // X
    "#...#|#...#|.#.#.|.#.#.|..#..|..#..|..#..|..#..",                                 // Y
    "#####|....#|...#.|..#..|..#..|.#...|#....|#####",                                 // Z
    "##|#.|#.|#.|#.|#.|#.|#.|#.|##",                                                   // [
    "#...|#...|.#..|.#..|..#.|..#.|...#|...#",                                         // backslash
    "##|.#|.#|.#|.#|.#|.#|.#|.#|##",                                                   // ]
    "..#..|.#.#.|#...#",                                                               // ^
    "......|......|......|......|......|......|......|......|######",                  // _
    "#.|.#",                                                                           // `
    ".....|.....|.###.|....#|.####|#...#|#...#|.####",                                 // a
    "#....|#....|####.|#...#|#...#|#...#|#...#|####.",                                 // b
    "....|....|.###|#...|#...|#...|#...|.###",                                         // c
    "....#|....#|.####|#...#|#...#|#...#|#...#|.####",                                 // d
    ".....|.....|.###.|#...#|#####|#....|#...#|.###.",                                 // e
    "..#|.#.|###|.#.|.#.|.#.|.#.|.#.",                                                 // f
    ".....|.....|.####|#...#|#...#|#...#|#...#|.####|....#|.###.",                     // g
    "#....|#....|####.|#...#|#...#|#...#|#...#|#...#",                                 // h
    "#|.|#|#|#|#|#|#",                                                                 // i
    ".#|..|.#|.#|.#|.#|.#|.#|.#|#.",                                                   // j
    "#...|#...|#..#|#.#.|##..|#.#.|#..#|#..#",                                         // k
    "#|#|#|#|#|#|#|#",                                                                 // l
    ".......|.......|######.|#..#..#|#..#..#|#..#..#|#..#..#|#..#..#",                 // m
    ".....|.....|####.|#...#|#...#|#...#|#...#|#...#",                                 // n
    ".....|.....|.###.|#...#|#...#|#...#|#...#|.###.",                                 // o
    ".....|.....|####.|#...#|#...#|#...#|#...#|####.|#....|#....",                     // p
    ".....|.....|.####|#...#|#...#|#...#|#...#|.####|....#|....#",                     // q
    "...|...|#.#|##.|#..|#..|#..|#..",                                                 // r
    "....|....|.###|#...|.##.|...#|...#|###.",                                         // s
    ".#.|.#.|###|.#.|.#.|.#.|.#.|..#",                                                 // t
    ".....|.....|#...#|#...#|#...#|#...#|#...#|.####",                                 // u
    ".....|.....|#...#|#...#|.#.#.|.#.#.|..#..|..#..",                                 // v
    ".......|.......|#..#..#|#..#..#|#..#..#|.#.#.#.|.#.#.#.|.#.#.#.",                 // w
    "....|....|#..#|#..#|.##.|.##.|#..#|#..#",                                         // x
    ".....|.....|#...#|#...#|.#.#.|.#.#.|..#..|..#..|.#...|#....",                     // y
    "....|....|####|...#|..#.|.#..|#...|####",                                         // z
    "..#|.#.|.#.|.#.|#..|.#.|.#.|.#.|.#.|..#",                                         // {
    "#|#|#|#|#|#|#|#|#|#",                                                             // |
    "#..|.#.|.#.|.#.|..#|.#.|.#.|.#.|.#.|#..",                                         // }
    ".....|.....|.....|.##.#|#..#.",                                                   // ~
};

enum Accent { kNone, kGrave, kAcute, kCircumflex, kTilde, kDiaeresis, kRing, kCedilla };

struct Composed {
    char base;
    Accent accent;
};

// The accented letters of code page 1252 from 0xC0 to 0xFF as base letter and
// accent; a base of 0 has no glyph here.
constexpr Composed kLatin1[64] = {
    {'A', kGrave},      {'A', kAcute}, {'A', kCircumflex}, {'A', kTilde},      // C0
    {'A', kDiaeresis},  {'A', kRing},  {0, kNone},         {'C', kCedilla},    // C4
    {'E', kGrave},      {'E', kAcute}, {'E', kCircumflex}, {'E', kDiaeresis},  // C8
    {'I', kGrave},      {'I', kAcute}, {'I', kCircumflex}, {'I', kDiaeresis},  // CC
    {0, kNone},         {'N', kTilde}, {'O', kGrave},      {'O', kAcute},      // D0
    {'O', kCircumflex}, {'O', kTilde}, {'O', kDiaeresis},  {0, kNone},         // D4
    {0, kNone},         {'U', kGrave}, {'U', kAcute},      {'U', kCircumflex}, // D8
    {'U', kDiaeresis},  {'Y', kAcute}, {0, kNone},         {0, kNone},         // DC
    {'a', kGrave},      {'a', kAcute}, {'a', kCircumflex}, {'a', kTilde},      // E0
    {'a', kDiaeresis},  {'a', kRing},  {0, kNone},         {'c', kCedilla},    // E4
    {'e', kGrave},      {'e', kAcute}, {'e', kCircumflex}, {'e', kDiaeresis},  // E8
    {'i', kGrave},      {'i', kAcute}, {'i', kCircumflex}, {'i', kDiaeresis},  // EC
    {0, kNone},         {'n', kTilde}, {'o', kGrave},      {'o', kAcute},      // F0
    {'o', kCircumflex}, {'o', kTilde}, {'o', kDiaeresis},  {0, kNone},         // F4
    {0, kNone},         {'u', kGrave}, {'u', kAcute},      {'u', kCircumflex}, // F8
    {'u', kDiaeresis},  {'y', kAcute}, {0, kNone},         {'y', kDiaeresis},  // FC
};

// The box shown for a byte without a glyph.
constexpr std::string_view kMissing = "#####|#...#|#...#|#...#|#...#|#...#|#...#|#####";

constexpr int kCapTop = kAscent - 8; // rows above the capitals, where accents go

int GlyphWidth(std::string_view glyph) {
    size_t bar = glyph.find('|');
    return static_cast<int>(bar == std::string_view::npos ? glyph.size() : bar);
}

// Draws one glyph with its cell's top-left at (x, y); returns the advance.
int DrawGlyph(std::string_view glyph, int x, int y, const std::function<void(int, int)>* plot) {
    int width = GlyphWidth(glyph);
    if (plot != nullptr) {
        int row = 0;
        int column = 0;
        for (char c : glyph) {
            if (c == '|') {
                ++row;
                column = 0;
                continue;
            }
            if (c == '#') {
                (*plot)(x + column, y + kCapTop + row);
            }
            ++column;
        }
    }
    return width + 1;
}

// Capitals leave the two rows above them for the accent; small letters have
// room one row lower.
void DrawAccent(Accent accent, bool capital, int x, int width, int y,
                const std::function<void(int, int)>& plot) {
    int top = capital ? y : y + kCapTop;
    int mid = x + width / 2;
    switch (accent) {
    case kGrave:
        plot(mid - 1, top);
        plot(mid, top + 1);
        break;
    case kAcute:
        plot(mid + 1, top);
        plot(mid, top + 1);
        break;
    case kCircumflex:
        plot(mid, top);
        plot(mid - 1, top + 1);
        plot(mid + 1, top + 1);
        break;
    case kTilde:
        plot(mid - 1, top);
        plot(mid, top + 1);
        plot(mid + 1, top);
        plot(mid + 2, top + 1);
        plot(mid - 2, top + 1);
        break;
    case kDiaeresis:
        plot(mid - 1, top + 1);
        plot(mid + 1, top + 1);
        break;
    case kRing:
        plot(mid, top);
        plot(mid - 1, top + 1);
        plot(mid + 1, top + 1);
        break;
    case kCedilla:
        plot(mid, y + kAscent);
        plot(mid + 1, y + kAscent + 1);
        plot(mid, y + kAscent + 1);
        break;
    case kNone:
        break;
    }
}

int DrawChar(unsigned char c, int x, int y, const std::function<void(int, int)>* plot) {
    if (c >= 0x20 && c < 0x7F) {
        return DrawGlyph(kGlyphs[c - 0x20], x, y, plot);
    }
    if (c >= 0xC0) {
        Composed composed = kLatin1[c - 0xC0];
        if (composed.base != 0) {
            std::string_view base = kGlyphs[static_cast<unsigned char>(composed.base) - 0x20];
            // A dotless i under the accent.
            if (composed.base == 'i') {
                base = ".|.|#|#|#|#|#|#";
            }
            int advance = DrawGlyph(base, x, y, plot);
            if (plot != nullptr) {
                DrawAccent(composed.accent, composed.base >= 'A' && composed.base <= 'Z', x,
                           GlyphWidth(base), y, *plot);
            }
            return advance;
        }
    }
    return DrawGlyph(kMissing, x, y, plot);
}

} // namespace

int TextWidth(const std::string& text) {
    int width = 0;
    for (char c : text) {
        width += DrawChar(static_cast<unsigned char>(c), 0, 0, nullptr);
    }
    return width;
}

void DrawText(const std::string& text, int x, int y, const std::function<void(int, int)>& plot) {
    for (char c : text) {
        x += DrawChar(static_cast<unsigned char>(c), x, y, &plot);
    }
}

} // namespace sim::font
