// Conversions between UTF-16 and the ANSI code pages of the programs'
// languages.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/sim/codepage.h"

namespace {

TEST(CodePage, OfEachLanguage) {
    const struct {
        LANGID lang;
        UINT codePage;
    } cases[] = {
        {1033, 1252}, {1031, 1252}, {1043, 1252}, {2058, 1252}, {1034, 1252}, {2070, 1252},
        {1049, 1251}, {1054, 874},  {1028, 950},  {2052, 936},  {1029, 1250}, {1032, 1253},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sim::AnsiCodePageOf(c.lang), c.codePage) << c.lang;
    }
}

// Each code page's own bytes, both ways.
TEST(CodePage, ConvertsBothWays) {
    const struct {
        UINT codePage;
        std::u16string wide;
        std::string ansi;
    } cases[] = {
        {1252, u"Info \u00FCber",
         "Info \xFC"
         "ber"},
        {1252, u"Corre\u2021ao \u00A0rea dispon\u00A1vel",
         "Corre\x87"
         "ao \xA0rea dispon\xA1vel"},
        {1251, u"\u042F\u0440\u043A\u043E\u0441\u0442\u044C", "\xDF\xF0\xEA\xEE\xF1\xF2\xFC"},
        {874, u"\u0E40\u0E1B\u0E34\u0E14", "\xE0\xBB\xD4\xB4"},
        // Double-byte characters whose trail byte is an ASCII letter or sign.
        {950, u"\u958B \u95DC",
         "\xB6}"
         " \xC3\xF6"},
        {950, u"\u5728\u6B64 %d Color", "\xA6\x62\xA6\xB9 %d Color"},
        // Hebrew: letters that glibc's table holds back for a combining mark.
        {1255, u"\u05E9\u05DC\u05D5\u05DD \u05D0", "\xF9\xEC\xE5\xED \xE0"},
        {936, u"\u6821\u6B63", "\xD0\xA3\xD5\xFD"},
        {1252, u"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage);
        EXPECT_EQ(sim::WideToAnsi(c.wide, c.codePage), c.ansi);
        EXPECT_TRUE(sim::AnsiToWide(c.ansi, c.codePage) == c.wide);
    }
}

TEST(CodePage, CharactersWithoutABecomeTheDefaultCharacter) {
    // One '?' per character, a surrogate pair included.
    EXPECT_EQ(sim::WideToAnsi(u"a\u042Fb", 1252), "a?b");
    EXPECT_EQ(sim::WideToAnsi(u"\u00FC", 1251), "?");
    EXPECT_EQ(sim::WideToAnsi(u"x\U0001F600y", 950), "x?y");
    // A lone lead byte at the end of double-byte text.
    EXPECT_TRUE(sim::AnsiToWide("A\xB6", 950) == u"A\uFFFD");
}

// Every byte of a single-byte code page is one character, alone or among
// others, and every defined one converts back to its byte: nothing is dropped.
TEST(CodePage, EveryByteOfEachSingleByteCodePageIsOneCharacter) {
    for (UINT codePage : {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u}) {
        SCOPED_TRACE(testing::Message() << "code page " << codePage);
        std::string all;
        std::u16string oneByOne;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const std::string byte(1, static_cast<char>(b));
            std::u16string wide = sim::AnsiToWide(byte, codePage);
            ASSERT_EQ(wide.size(), 1u) << "byte " << b;
            if (wide[0] != u'\uFFFD') {
                EXPECT_EQ(sim::WideToAnsi(wide, codePage), byte) << "byte " << b;
            }
            all += byte;
            oneByOne += wide;
        }
        EXPECT_TRUE(sim::AnsiToWide(all, codePage) == oneByOne);
    }
}

// The platform's tables give a character at most the code page's longest
// character: one byte in a single-byte code page, where glibc's 1255 table
// spells out Hebrew presentation forms as a letter and its point.
TEST(CodePage, ACharacterBecomesAtMostTheCodePagesLongestCharacter) {
    EXPECT_EQ(sim::WideToAnsi(u"\uFB2E", 1255), "?"); // alef with patah
    EXPECT_EQ(sim::WideToAnsi(u"a\uFB2A\u05E9b", 1255), "a?\xF9"
                                                        "b"); // shin with shin dot
    for (UINT codePage :
         {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 932u, 936u, 949u, 950u}) {
        SCOPED_TRACE(testing::Message() << "code page " << codePage);
        const bool doubleByte =
            codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                continue;
            }
            const std::string bytes = sim::WideToAnsi(std::u16string(1, char16_t(c)), codePage);
            ASSERT_TRUE(bytes.size() == 1 || (doubleByte && bytes.size() == 2))
                << "U+" << std::hex << static_cast<unsigned>(c) << " gives " << bytes.size()
                << " bytes";
        }
    }
}

TEST(CodePage, ACodePageTheSystemDoesNotHaveIsRefusedClearly) {
    for (UINT codePage : {0u, 437u, 1257u, 1258u, 65001u, 12345u}) {
        SCOPED_TRACE(testing::Message() << "code page " << codePage);
        EXPECT_FALSE(sim::IsKnownCodePage(codePage));
        EXPECT_THROW(sim::WideToAnsi(u"\u00E9", codePage), std::invalid_argument);
        EXPECT_THROW(sim::AnsiToWide("a", codePage), std::invalid_argument);
    }
    // Every language's code page is one the system has.
    for (int primary = 0; primary < 0x80; ++primary) {
        for (int sub = 1; sub <= 4; ++sub) {
            const auto lang = static_cast<LANGID>(sub << 10 | primary);
            EXPECT_TRUE(sim::IsKnownCodePage(sim::AnsiCodePageOf(lang))) << lang;
        }
    }
}

} // namespace
