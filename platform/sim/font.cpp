/*
 * Measures and draws text in a small bitmap font, one pixel at a time through a callback.
 * Printable ASCII, the accented letters of code page 1252 and the Cyrillic of 1251 come from '#'
 * glyph tables, with accents added as separate marks. Other characters are decoded to Unicode and
 * rasterised from outline fonts through FreeType. Walk is the one path for both uses: TextWidth
 * runs it without a plot callback to sum advances, and DrawText runs it with one to ink pixels.
 * Outline glyphs are cached per character, misses included, in one process-wide Rasteriser.
 */
#include "platform/sim/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <string_view>
#include <vector>

#include "platform/sim/codepage.h"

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

// The marks DrawAccent can place over or under a bitmap glyph; kNone places nothing.
enum Accent { kNone, kGrave, kAcute, kCircumflex, kTilde, kDiaeresis, kRing, kCedilla };

// A 1252 letter as a base glyph from kGlyphs plus one accent.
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

// The Cyrillic letters of code page 1251 from 0xC0 (А) to 0xFF (я). A name of
// one Latin letter borrows that glyph where the shapes are the same.
constexpr std::string_view kCyrillic[64] = {
    "A",                                                                                // А
    "#####|#....|#....|####.|#...#|#...#|#...#|####.",                                  // Б
    "B",                                                                                // В
    "#####|#....|#....|#....|#....|#....|#....|#....",                                  // Г
    "..###.|.#..#.|.#..#.|.#..#.|.#..#.|#...#.|######|#....#|#....#",                   // Д
    "E",                                                                                // Е
    "#..#..#|#..#..#|.#.#.#.|..###..|.#.#.#.|#..#..#|#..#..#|#..#..#",                  // Ж
    ".###.|#...#|....#|..##.|....#|....#|#...#|.###.",                                  // З
    "#...#|#...#|#..##|#..##|#.#.#|##..#|##..#|#...#",                                  // И
    ".#.#.|#.#.#|#...#|#..##|#.#.#|##..#|##..#|#...#",                                  // Й
    "K",                                                                                // К
    "..###|.#..#|.#..#|.#..#|.#..#|.#..#|.#..#|#...#",                                  // Л
    "M",                                                                                // М
    "H",                                                                                // Н
    "O",                                                                                // О
    "#####|#...#|#...#|#...#|#...#|#...#|#...#|#...#",                                  // П
    "P",                                                                                // Р
    "C",                                                                                // С
    "T",                                                                                // Т
    "#...#|#...#|#...#|.#..#|..###|....#|#...#|.###.",                                  // У
    "..#..|.###.|#.#.#|#.#.#|#.#.#|.###.|..#..|..#..",                                  // Ф
    "X",                                                                                // Х
    "#...#.|#...#.|#...#.|#...#.|#...#.|#...#.|#...#.|######|.....#",                   // Ц
    "#...#|#...#|#...#|#...#|.####|....#|....#|....#",                                  // Ч
    "#..#..#|#..#..#|#..#..#|#..#..#|#..#..#|#..#..#|#..#..#|#######",                  // Ш
    "#..#..#.|#..#..#.|#..#..#.|#..#..#.|#..#..#.|#..#..#.|#..#..#.|########|.......#", // Щ
    "##...|.#...|.#...|.###.|.#..#|.#..#|.#..#|.###.",                                  // Ъ
    "#....#|#....#|#....#|###..#|#..#.#|#..#.#|#..#.#|###..#",                          // Ы
    "#...|#...|#...|###.|#..#|#..#|#..#|###.",                                          // Ь
    ".###.|#...#|....#|.####|....#|....#|#...#|.###.",                                  // Э
    "#..##.|#.#..#|#.#..#|###..#|#.#..#|#.#..#|#.#..#|#..##.",                          // Ю
    ".####|#...#|#...#|.####|..#.#|.#..#|#...#|#...#",                                  // Я
    "a",                                                                                // а
    "..##.|.#...|#....|####.|#...#|#...#|#...#|.###.",                                  // б
    "....|....|###.|#..#|###.|#..#|#..#|###.",                                          // в
    "....|....|####|#...|#...|#...|#...|#...",                                          // г
    "......|......|..###.|.#..#.|.#..#.|#...#.|######|#....#|#....#",                   // д
    "e",                                                                                // е
    ".......|.......|#..#..#|.#.#.#.|..###..|.#.#.#.|#..#..#|#..#..#",                  // ж
    "....|....|.##.|#..#|..#.|...#|#..#|.##.",                                          // з
    ".....|.....|#...#|#..##|#.#.#|##..#|#...#|#...#",                                  // и
    ".....|.#.#.|#...#|#..##|#.#.#|##..#|#...#|#...#",                                  // й
    "....|....|#..#|#.#.|##..|#.#.|#..#|#..#",                                          // к
    ".....|.....|..###|.#..#|.#..#|.#..#|.#..#|#...#",                                  // л
    ".......|.......|#.....#|##...##|#.#.#.#|#..#..#|#.....#|#.....#",                  // м
    ".....|.....|#...#|#...#|#####|#...#|#...#|#...#",                                  // н
    "o",                                                                                // о
    ".....|.....|#####|#...#|#...#|#...#|#...#|#...#",                                  // п
    "p",                                                                                // р
    "c",                                                                                // с
    ".....|.....|#####|..#..|..#..|..#..|..#..|..#..",                                  // т
    "y",                                                                                // у
    ".....|..#..|.###.|#.#.#|#.#.#|#.#.#|.###.|..#..|..#..",                            // ф
    "x",                                                                                // х
    "......|......|#...#.|#...#.|#...#.|#...#.|#...#.|######|.....#",                   // ц
    ".....|.....|#...#|#...#|#...#|.####|....#|....#",                                  // ч
    ".......|.......|#..#..#|#..#..#|#..#..#|#..#..#|#..#..#|#######",                  // ш
    "........|........|#..#..#.|#..#..#.|#..#..#.|#..#..#.|#..#..#.|########|.......#", // щ
    ".....|.....|##...|.#...|.###.|.#..#|.#..#|.###.",                                  // ъ
    "......|......|#....#|#....#|###..#|#..#.#|#..#.#|###..#",                          // ы
    "....|....|#...|#...|###.|#..#|#..#|###.",                                          // ь
    ".....|.....|.###.|#...#|..###|....#|#...#|.###.",                                  // э
    "......|......|#..##.|#.#..#|###..#|#.#..#|#.#..#|#..##.",                          // ю
    ".....|.....|.####|#...#|#...#|.####|.#..#|#...#",                                  // я
};

// The box shown for a byte without a glyph.
constexpr std::string_view kMissing = "#####|#...#|#...#|#...#|#...#|#...#|#...#|#####";

// Glyph row r is drawn at y + kCapTop + r, so row 7 lands on y + kAscent - 1 and rows 8 and 9 hang
// below y + kAscent.
constexpr int kCapTop = kAscent - 8; // rows above the capitals, where accents go

// A glyph's width is the length of its first row, the text before the first '|'; a one-row glyph
// is its whole length, so ".." for the space gives 2.
int GlyphWidth(std::string_view glyph) {
    size_t bar = glyph.find('|');
    return static_cast<int>(bar == std::string_view::npos ? glyph.size() : bar);
}

// Draws one glyph with its cell's top-left at (x, y); returns the advance.
int DrawGlyph(std::string_view glyph, int x, int y, const std::function<void(int, int)>* plot) {
    // Rows are not checked against this width, so each table entry must keep its rows equally
    // wide.
    int width = GlyphWidth(glyph);
    // With no plot the glyph is only measured, which is how TextWidth works.
    if (plot != nullptr) {
        int row = 0;
        int column = 0;
        for (char c : glyph) {
            if (c == '|') {
                ++row;
                column = 0;
                continue;
            }
            // Every character but '|' moves one column, so '.' advances the pen without ink.
            if (c == '#') {
                (*plot)(x + column, y + kCapTop + row);
            }
            ++column;
        }
    }
    // One column of gap after each glyph: the space's two columns advance 3, a five-wide letter 6.
    return width + 1;
}

// Capitals leave the two rows above them for the accent; small letters have
// room one row lower.
void DrawAccent(Accent accent, bool capital, int x, int width, int y,
                const std::function<void(int, int)>& plot) {
    // Capitals take the accent in the kCapTop rows above their row 0. Small letters take it in
    // their own rows 0 and 1, which the small-letter glyphs leave empty.
    int top = capital ? y : y + kCapTop;
    // mid is the glyph's middle column; for a width-5 letter at x it is x + 2, so most marks span
    // x+1 to x+3 and the tilde x to x+4.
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
        // The cedilla hangs below the letter: y + kAscent is glyph row 8, the first row under the
        // baseline.
        plot(mid, y + kAscent);
        plot(mid + 1, y + kAscent + 1);
        plot(mid, y + kAscent + 1);
        break;
    case kNone:
        break;
    }
}

// Box for a two-byte character without a glyph: width 9, so it advances 10 pixels where kMissing
// advances 6.
constexpr std::string_view kWideMissing =
    "#########|#.......#|#.......#|#.......#|#.......#|#.......#|#.......#|#########";

// Code pages in which Walk reads a byte from 0x81 to 0xFE as the lead of a two-byte character.
bool DoubleByte(unsigned codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// Picks a bitmap glyph by byte range and code page. Any byte that no branch takes, and any 1252
// letter whose base is 0, gets the kMissing box. Walk only calls it for bytes HasBitmapGlyph
// accepts.
int DrawChar(unsigned char c, unsigned codePage, int x, int y,
             const std::function<void(int, int)>* plot) {
    if (c >= 0x20 && c < 0x7F) {
        return DrawGlyph(kGlyphs[c - 0x20], x, y, plot);
    }
    if ((c == 0xA8 || c == 0xB8) && codePage == 1251) {
        // Ё and ё: E with the diaeresis.
        std::string_view base = kGlyphs[(c == 0xA8 ? 'E' : 'e') - 0x20];
        int advance = DrawGlyph(base, x, y, plot);
        if (plot != nullptr) {
            // Ё is a capital, so its dots go above the letter; the dots of ё fall into the empty
            // top rows of e.
            DrawAccent(kDiaeresis, c == 0xA8, x, GlyphWidth(base), y, *plot);
        }
        return advance;
    }
    if (c >= 0xC0 && codePage == 1251) {
        std::string_view glyph = kCyrillic[c - 0xC0];
        // A one-character entry names the Latin glyph to reuse. The index c - 0xC0 stays within 0
        // to 63, since c is at most 0xFF.
        if (glyph.size() == 1) {
            glyph = kGlyphs[static_cast<unsigned char>(glyph[0]) - 0x20];
        }
        return DrawGlyph(glyph, x, y, plot);
    }
    if (c >= 0xC0 && codePage == 1252) {
        // Bytes 0xC0 to 0xFF index kLatin1 from 0; for example, 0xE9 gives entry 0x29.
        Composed composed = kLatin1[c - 0xC0];
        if (composed.base != 0) {
            std::string_view base = kGlyphs[static_cast<unsigned char>(composed.base) - 0x20];
            // A dotless i under the accent.
            if (composed.base == 'i') {
                base = ".|.|#|#|#|#|#|#";
            }
            int advance = DrawGlyph(base, x, y, plot);
            if (plot != nullptr) {
                // Case is judged from the base letter alone, which decides whether the accent goes
                // above the cell's glyph rows or into the letter's top rows.
                DrawAccent(composed.accent, composed.base >= 'A' && composed.base <= 'Z', x,
                           GlyphWidth(base), y, *plot);
            }
            return advance;
        }
    }
    return DrawGlyph(kMissing, x, y, plot);
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// Characters the bitmap glyphs lack (Thai, Chinese, ...) come from outline
// fonts, rasterised by FreeType without smoothing, as the system's text of the
// time was drawn: Thai from Loma, everything else from WenQuanYi Micro Hei.

struct Rastered {
    // Pixels the pen moves after the glyph, rounded from FreeType's fixed point; 0 for a mark that
    // combines with the previous letter.
    int advance = 0;
    int left = 0; // from the pen to the bitmap's first column
    int top = 0;  // from the baseline up to the bitmap's first row
    int width = 0;
    int height = 0;
    // Left empty when a face had no pixels for the character; Find treats an entry with no advance
    // and no ink as a miss.
    std::vector<bool> ink; // width * height, top row first
};

class Rasteriser {
  public:
    // If FreeType cannot start, library_ stays null and Open adds no face, so Find always misses
    // and outline characters fall back to the missing boxes.
    Rasteriser() {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        // Thai letters and marks stand taller than Latin capitals: a smaller
        // size keeps their stacks within the line.
        Open(LUMIVEX_THAI_FONT, 12);
        // Faces are kept in opening order, Thai first, and a font that fails to open is left out,
        // so faces_ holds zero to two faces.
        Open(LUMIVEX_CJK_FONT, 12);
    }
    ~Rasteriser() {
        // Faces are released before the library that made them.
        for (FT_Face face : faces_) {
            FT_Done_Face(face);
        }
        if (library_ != nullptr) {
            FT_Done_FreeType(library_);
        }
    }
    Rasteriser(const Rasteriser&) = delete;
    Rasteriser& operator=(const Rasteriser&) = delete;

    // The glyph of a character, or null when no font has it.
    const Rastered* Find(char32_t c) {
        // Misses are cached as entries with no advance and no ink, so FreeType is asked about each
        // character at most once.
        auto cached = cache_.find(c);
        if (cached != cache_.end()) {
            return cached->second.advance > 0 || !cached->second.ink.empty() ? &cached->second
                                                                             : nullptr;
        }
        // The entry is inserted before the search. References into std::map stay valid as more
        // entries are added, so the returned pointer lasts as long as the Rasteriser.
        Rastered& glyph = cache_[c];
        bool thai = c >= 0x0E00 && c <= 0x0E7F;
        for (size_t i = 0; i < faces_.size(); ++i) {
            // Thai from the Thai font, the rest from the CJK font first.
            FT_Face face = faces_[thai ? i : faces_.size() - 1 - i];
            // Index 0 means the face has no glyph for c; a failure to load or render also moves on
            // to the next face.
            FT_UInt index = FT_Get_Char_Index(face, c);
            if (index == 0 ||
                FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
                continue;
            }
            FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            // advance.x is in 26.6 fixed point, and adding 32 before the shift rounds to whole
            // pixels: 448 gives 7, and 480 gives 8.
            glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(bitmap.width);
            glyph.height = static_cast<int>(bitmap.rows);
            glyph.ink.assign(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height),
                             false);
            for (int y = 0; y < glyph.height; ++y) {
                // pitch is the byte length of one bitmap row, which may be larger than the pixels
                // need.
                const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
                for (int x = 0; x < glyph.width; ++x) {
                    // Mono bitmaps pack eight pixels a byte, highest bit first: x = 10 reads byte
                    // 1, shifted right by 5. Any other mode is read as one byte a pixel, inked
                    // from 128.
                    bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                  ? ((row[x / 8] >> (7 - x % 8)) & 1) != 0
                                  : row[x] >= 128;
                    glyph.ink[static_cast<size_t>(y * glyph.width + x)] = on;
                }
            }
            // A mark that combines with the letter before it has no advance;
            // anything else keeps a pixel of space after it.
            if (glyph.advance > 0) {
                // For example, left 1 and width 6 with advance 7 grows to 8, so the ink never runs
                // into the next character.
                glyph.advance = std::max(glyph.advance, glyph.left + glyph.width + 1);
            }
            // A glyph that loaded but has neither advance nor pixels is passed over for the next
            // face, and its fields are overwritten there.
            if (glyph.advance > 0 || !glyph.ink.empty()) {
                return &glyph;
            }
        }
        return nullptr;
    }

  private:
    // Width 0 in FT_Set_Pixel_Sizes follows the height. A face that cannot take the size is
    // closed, not kept.
    void Open(const char* path, int pixels) {
        FT_Face face = nullptr;
        if (library_ == nullptr || path[0] == '\0' || FT_New_Face(library_, path, 0, &face) != 0) {
            return;
        }
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
            FT_Done_Face(face);
            return;
        }
        faces_.push_back(face);
    }

    // Null when FreeType failed to start; Open checks it before opening any face.
    FT_Library library_ = nullptr;
    std::vector<FT_Face> faces_;
    // Keyed by Unicode character; holds hits and misses alike.
    std::map<char32_t, Rastered> cache_;
};

Rasteriser& Outlines() {
    // Built on the first character that needs an outline font, so no font file is opened for text
    // the bitmap glyphs cover.
    static Rasteriser rasteriser;
    return rasteriser;
}

// The Unicode character of one character's bytes, or 0 when the code page
// does not define them (or is not one of the system's).
char32_t Decode(const std::string& bytes, unsigned codePage) {
    // Unknown code pages give 0 without trying the converter.
    if (!sim::IsKnownCodePage(codePage)) {
        return 0;
    }
    std::u16string wide;
    try {
        wide = sim::AnsiToWide(bytes, codePage);
    } catch (const std::exception&) {
        return 0;
    }
    // Only a result of exactly one UTF-16 unit is a character here. Longer results, the
    // replacement character and lone surrogates all give 0, which Walk draws as a missing box.
    if (wide.size() != 1 || wide[0] == u'\uFFFD' || (wide[0] >= 0xD800 && wide[0] <= 0xDFFF)) {
        return 0;
    }
    return wide[0];
}

int DrawOutline(const Rastered& glyph, int x, int y, const std::function<void(int, int)>* plot) {
    if (plot != nullptr) {
        // glyph.top counts up from the baseline at y + kAscent, so a bitmap with top 8 starts on
        // the same row as bitmap glyph row 0.
        int top = y + kAscent - glyph.top;
        for (int j = 0; j < glyph.height; ++j) {
            for (int i = 0; i < glyph.width; ++i) {
                if (glyph.ink[static_cast<size_t>(j * glyph.width + i)]) {
                    (*plot)(x + glyph.left + i, top + j);
                }
            }
        }
    }
    return glyph.advance;
}

// Must agree with DrawChar's branches, or a byte would get the missing box instead of being
// decoded. Code page 1251 covers 0xC0 up and its two diaeresis letters; 1252 covers letters whose
// kLatin1 base is nonzero.
bool HasBitmapGlyph(unsigned char c, unsigned codePage) {
    if (c >= 0x20 && c < 0x7F) {
        return true;
    }
    if (codePage == 1251) {
        return c >= 0xC0 || c == 0xA8 || c == 0xB8;
    }
    return codePage == 1252 && c >= 0xC0 && kLatin1[c - 0xC0].base != 0;
}

// Runs through the characters of a text, one or two bytes each; returns the
// advance of them all.
int Walk(const std::string& text, unsigned codePage, int x, int y,
         const std::function<void(int, int)>* plot) {
    int start = x;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // A lead byte at the end of the text has no trail byte, so it is taken alone.
        bool pair = DoubleByte(codePage) && c >= 0x81 && c <= 0xFE && i + 1 < text.size();
        // Pairs never use the bitmap glyphs. Single bytes use them where a table has a glyph and
        // are otherwise decoded.
        if (!pair && HasBitmapGlyph(c, codePage)) {
            x += DrawChar(c, codePage, x, y, plot);
            continue;
        }
        std::string bytes = text.substr(i, pair ? 2 : 1);
        i += pair ? 1 : 0; // lead and trail byte: one character
        char32_t character = Decode(bytes, codePage);
        const Rastered* glyph = character != 0 ? Outlines().Find(character) : nullptr;
        if (glyph != nullptr) {
            x += DrawOutline(*glyph, x, y, plot);
        } else {
            // A missing pair gets the wider box, 10 pixels of advance instead of 6.
            x += DrawGlyph(pair ? kWideMissing : kMissing, x, y, plot);
        }
    }
    // The pen's total movement from the x passed in, which is the same whether or not anything was
    // plotted.
    return x - start;
}

} // namespace

// Measuring runs the same Walk with no plot, so widths always match what DrawText draws; for
// example, "Hi" is 6 + 2 = 8 pixels.
int TextWidth(const std::string& text, unsigned codePage) {
    return Walk(text, codePage, 0, 0, nullptr);
}

// y is the top of the cell; the baseline lies at y + kAscent, with descenders below it.
void DrawText(const std::string& text, int x, int y, const std::function<void(int, int)>& plot,
              unsigned codePage) {
    Walk(text, codePage, x, y, &plot);
}

} // namespace sim::font
