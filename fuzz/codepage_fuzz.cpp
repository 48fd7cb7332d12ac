// Conversions between the ANSI code pages and UTF-16 (resource texts, the
// programs' ANSI text shown on a terminal). Properties:
//   - ANSI to UTF-16 loses no character: a single-byte code page gives one
//     character per byte, a double-byte one at least one per two bytes;
//   - what came from ANSI goes back to the same bytes, a byte the code page
//     does not define (U+FFFD) coming back as '?';
//   - UTF-16 to ANSI converts character by character: each character becomes
//     bytes that read back as one character: itself or '?' in the code pages
//     of the programs' languages, possibly a near one (best fit) in others;
//   - a code page the simulated Windows lacks is refused, never converted.
//
// Input: one byte choosing the code page, one byte the direction, then the
// text (bytes, or UTF-16LE units).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/sim/codepage.h"

namespace {

// The last four are not code pages of the simulated Windows.
const UINT kCodePages[] = {1252, 1251, 874,  950, 1250, 1253, 1254, 1255,
                           1256, 1257, 1258, 932, 936,  949,  437,  65001};

// The code pages of the programs' own languages.
bool ProgramsCodePage(UINT codePage) {
    return codePage == 1252 || codePage == 1251 || codePage == 874 || codePage == 950;
}

bool DoubleByte(UINT codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

template <typename F> bool Refused(F convert) {
    try {
        convert();
    } catch (const std::invalid_argument&) {
        return true;
    }
    return false;
}

std::u16string Shown(std::u16string text) {
    for (char16_t& c : text) {
        if (c == u'\uFFFD') {
            c = u'?';
        }
    }
    return text;
}

void AnsiRoundTrip(const std::string& ansi, UINT codePage) {
    const std::u16string wide = sim::AnsiToWide(ansi, codePage);
    const bool lost =
        DoubleByte(codePage) ? wide.size() < (ansi.size() + 1) / 2 : wide.size() != ansi.size();
    FUZZ_CHECK(!lost, "ANSI to UTF-16 loses no character");
    const std::string back = sim::WideToAnsi(wide, codePage);
    if (!DoubleByte(codePage)) {
        FUZZ_CHECK(back.size() == ansi.size(), "one byte back for each character");
        for (size_t i = 0; i < ansi.size(); ++i) {
            FUZZ_CHECK(back[i] == ansi[i] || (wide[i] == u'\uFFFD' && back[i] == '?'),
                       "each byte comes back, an undefined one as '?'");
        }
    } else {
        FUZZ_CHECK(sim::AnsiToWide(back, codePage) == Shown(wide),
                   "the bytes back read as the same characters");
    }
}

void WideByCharacter(const std::u16string& wide, UINT codePage) {
    std::string joined;
    for (size_t i = 0; i < wide.size();) {
        size_t count = 1;
        if (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() &&
            wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            count = 2;
        }
        const std::u16string c = wide.substr(i, count);
        const std::string bytes = sim::WideToAnsi(c, codePage);
        FUZZ_CHECK(!bytes.empty(), "every character gives bytes");
        const std::u16string back = sim::AnsiToWide(bytes, codePage);
        if (ProgramsCodePage(codePage)) {
            FUZZ_CHECK(back == c || bytes == "?", "a character comes back as itself or as '?'");
        } else {
            // Other tables may map a character to a near one (best fit), as
            // the platform does, but never to nothing or to several.
            FUZZ_CHECK(back.size() == 1 || back.size() == c.size(),
                       "a character comes back as one character");
        }
        joined += bytes;
        i += count;
    }
    FUZZ_CHECK(sim::WideToAnsi(wide, codePage) == joined,
               "a text converts as its characters one by one");
}

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    auto add = [&](BYTE page, BYTE direction, const std::string& text) {
        seeds.push_back(std::string{static_cast<char>(page), static_cast<char>(direction)} + text);
    };
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    add(0, 0, all);                                               // 1252
    add(1, 0, "\xCA\xEE\xF0\xF0\xE5\xEA\xF6\xE8\xFF");            // Russian in 1251
    add(2, 0, "\xA1\xA2\xA3\xD4\xD5");                            // Thai in 874
    add(3, 0, std::string("\xA4\xA4\xA4\xE5\x81\x40") + "a\xFF"); // 950 with a bad pair
    add(7, 0, "\xF9\xEC\xE5\xED"); // Hebrew in 1255 (letters once held back and lost)

    std::string wide;
    for (char16_t c : std::u16string(u"A\u00e9\u0416\u0e01\u4e2d\u20ac\uFFFD") +
                          std::u16string(u"\U0001F600") + char16_t(0xD800)) {
        wide += static_cast<char>(c & 0xFF);
        wide += static_cast<char>(c >> 8);
    }
    for (BYTE page : {0, 1, 2, 3, 11}) {
        add(page, 1, wide);
    }
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::WriteSeedsIfAsked(argc, argv, Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return -1;
    }
    const UINT codePage = kCodePages[data[0] % (sizeof kCodePages / sizeof kCodePages[0])];
    if (!sim::IsKnownCodePage(codePage)) {
        FUZZ_CHECK(Refused([&] { sim::AnsiToWide("a", codePage); }) &&
                       Refused([&] { sim::WideToAnsi(u"a", codePage); }),
                   "a code page the system lacks is refused both ways");
        return 0;
    }
    if (data[1] % 2 == 0) {
        AnsiRoundTrip(std::string(reinterpret_cast<const char*>(data + 2), size - 2), codePage);
    } else {
        std::u16string wide;
        for (size_t i = 2; i + 1 < size; i += 2) {
            wide.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
        }
        WideByCharacter(wide, codePage);
    }
    return 0;
}
