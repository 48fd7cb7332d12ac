// The system's bitmap font: texts take the width their glyphs advance, stay
// within their line, and read their bytes in the code page they are given.
#include "platform/sim/font.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels Draw(const std::string& text, unsigned codePage = 1252, int x = 0, int y = 0) {
    Pixels pixels;
    sim::font::DrawText(
        text, x, y,
        [&](int px, int py) {
            pixels.insert({px, py});
        },
        codePage);
    return pixels;
}

TEST(BitmapFont, TextStaysWithinItsWidthAndLine) {
    const std::string texts[] = {"Brightness", "ON/OFF", "-64", "Qjgy|", "\xC4\xFC\xF1"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        int width = sim::font::TextWidth(text);
        EXPECT_GT(width, 0);
        Pixels pixels = Draw(text, 1252, 30, 40);
        ASSERT_FALSE(pixels.empty());
        for (const auto& [x, y] : pixels) {
            EXPECT_GE(x, 30);
            EXPECT_LT(x, 30 + width);
            EXPECT_GE(y, 40);
            EXPECT_LT(y, 40 + sim::font::kLineHeight);
        }
    }
    EXPECT_EQ(sim::font::TextWidth(""), 0);
    EXPECT_EQ(sim::font::TextWidth("AB"), sim::font::TextWidth("A") + sim::font::TextWidth("B"));
}

TEST(BitmapFont, DigitsAndLettersLookDifferent) {
    const std::string shown = "0123456789-ABCDEFGHJKLMNOPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
    std::set<Pixels> seen;
    for (char c : shown) {
        EXPECT_TRUE(seen.insert(Draw(std::string(1, c))).second) << c;
    }
}

TEST(BitmapFont, BytesAreReadInTheirCodePage) {
    // 0xC4 is an A with diaeresis in 1252 and the letter De in 1251; 0xE0 an
    // a with grave and the letter a.
    EXPECT_NE(Draw("\xC4", 1252), Draw("\xC4", 1251));
    EXPECT_EQ(Draw("\xE0", 1251), Draw("a", 1251));
    EXPECT_NE(Draw("\xE0", 1252), Draw("a", 1252));
    // The accent sits above the letter it goes with.
    Pixels accented = Draw("\xE9", 1252);
    for (const auto& p : Draw("e", 1252)) {
        EXPECT_TRUE(accented.count(p)) << p.first << "," << p.second;
    }
    EXPECT_GT(accented.size(), Draw("e", 1252).size());
    // A byte the code page does not define shows as a box.
    EXPECT_EQ(Draw("\x81"), Draw("\x8D"));
}

// Characters the bitmap glyphs lack come from the outline fonts (installed by
// scripts/setup.sh): real letters, not the box a missing glyph shows.
TEST(BitmapFont, ThaiAndChineseAreDrawnFromOutlineFonts) {
    const Pixels box = Draw("\x81");
    const struct {
        const char* name;
        std::string text;
        unsigned codePage;
    } letters[] = {
        {"Thai ko kai", "\xA1", 874},       {"Thai so suea", "\xCA", 874},
        {"Thai sara ae", "\xE1", 874},      {"Chinese jiao (correct)", "\xAE\xD5", 950},
        {"Chinese zheng", "\xA5\xBF", 950}, {"Chinese liang (bright)", "\xAB\x47", 950},
    };
    std::set<Pixels> seen;
    for (const auto& letter : letters) {
        SCOPED_TRACE(letter.name);
        Pixels pixels = Draw(letter.text, letter.codePage, 0, 0);
        EXPECT_NE(pixels, box);
        EXPECT_GT(pixels.size(), 8u);
        EXPECT_TRUE(seen.insert(pixels).second) << "drawn like another letter";
        int width = sim::font::TextWidth(letter.text, letter.codePage);
        for (const auto& [x, y] : pixels) {
            EXPECT_GE(x, 0);
            EXPECT_LT(x, width);
            EXPECT_GE(y, -2);
            EXPECT_LT(y, sim::font::kLineHeight + 2);
        }
    }
    // A Chinese character is as wide as two Latin letters or more.
    EXPECT_GE(sim::font::TextWidth("\xAE\xD5", 950), sim::font::TextWidth("AB"));
    // A Thai vowel above its consonant takes no room of its own: ko kai with
    // sara ii is as wide as ko kai, and draws more.
    EXPECT_EQ(sim::font::TextWidth("\xA1\xD5", 874), sim::font::TextWidth("\xA1", 874));
    EXPECT_GT(Draw("\xA1\xD5", 874).size(), Draw("\xA1", 874).size());
}

} // namespace
