#include "platform/sim/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

#include "platform/sim/faults.h"
#include "platform/sim/wm.h"

namespace {

// glibc's converters stand in for the platform's code page tables. Each one is
// opened once and kept for the process.
struct Converters {
    std::map<std::pair<UINT, bool>, iconv_t> open;

    ~Converters() {
        for (auto& [key, cd] : open) {
            if (cd != reinterpret_cast<iconv_t>(-1)) {
                iconv_close(cd);
            }
        }
    }
};

// The code pages of the simulated Windows: the ANSI code pages that
// AnsiCodePageOf hands out. Four of them are double-byte.
bool IsDoubleByte(UINT codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

iconv_t Converter(UINT codePage, bool toWide) {
    static Converters converters;
    auto key = std::make_pair(codePage, toWide);
    auto found = converters.open.find(key);
    if (found != converters.open.end()) {
        return found->second;
    }
    std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    if (int injected = sim::faults::Before("iconv_open")) {
        errno = injected;
    } else {
        cd = toWide ? iconv_open("UTF-16LE", name.c_str()) : iconv_open(name.c_str(), "UTF-16LE");
    }
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Not the caller's fault but the system's under the simulator (its
        // conversion modules missing): the run stops with the reason, as a
        // session that cannot go on does, instead of showing wrong text.
        sim::wm::Fail("the system's converter for code page " + std::to_string(codePage) +
                      " cannot be opened (" + std::strerror(errno) +
                      "); the simulated Windows cannot show its text");
    }
    converters.open.emplace(key, cd);
    return cd;
}

// A code page outside the platform's list is an error of the caller, never a
// conversion that quietly loses characters.
iconv_t KnownConverter(UINT codePage, bool toWide) {
    if (!sim::IsKnownCodePage(codePage)) {
        throw std::invalid_argument("code page " + std::to_string(codePage) +
                                    " is not one of the simulated Windows");
    }
    return Converter(codePage, toWide);
}

// Runs one conversion to its end, the converter's held-back output included:
// some converters (1255's) keep a letter back until they know whether a
// combining mark follows. False unless every input byte was taken.
bool ConvertWhole(iconv_t cd, char* in, size_t inSize, char* out, size_t outSize, size_t* written) {
    char* inPtr = in;
    size_t inLeft = inSize;
    char* outPtr = out;
    size_t outLeft = outSize;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        return false;
    }
    *written = static_cast<size_t>(outPtr - out);
    return true;
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Converts one character (one code unit, or a surrogate pair); nothing when the
// code page has no byte sequence for it of at most `longest` bytes. The
// platform's tables give each character one entry; glibc's 1255 table spells
// some Hebrew presentation forms out as a letter and its point instead.
bool ConvertCharacter(iconv_t cd, const char16_t* chars, size_t count, size_t longest,
                      std::string* out) {
    char in[4];
    for (size_t i = 0; i < count; ++i) {
        in[2 * i] = static_cast<char>(chars[i] & 0xFF);
        in[2 * i + 1] = static_cast<char>(chars[i] >> 8);
    }
    char buffer[16];
    size_t written = 0;
    if (!ConvertWhole(cd, in, 2 * count, buffer, sizeof buffer, &written) || written == 0 ||
        written > longest) {
        return false;
    }
    out->append(buffer, written);
    return true;
}

} // namespace

namespace sim {

bool IsKnownCodePage(UINT codePage) {
    switch (codePage) {
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
        return true;
    default:
        return false;
    }
}

UINT AnsiCodePageOf(LANGID lang) {
    switch (PRIMARYLANGID(lang)) {
    case 0x02: // Bulgarian
    case 0x19: // Russian
    case 0x22: // Ukrainian
    case 0x23: // Belarusian
        return 1251;
    case 0x05: // Czech
    case 0x0E: // Hungarian
    case 0x15: // Polish
    case 0x18: // Romanian
    case 0x1B: // Slovak
    case 0x24: // Slovenian
        return 1250;
    case 0x08: // Greek
        return 1253;
    case 0x1F: // Turkish
        return 1254;
    case 0x0D: // Hebrew
        return 1255;
    case 0x01: // Arabic
        return 1256;
    case 0x11: // Japanese
        return 932;
    case 0x12: // Korean
        return 949;
    case 0x1E: // Thai
        return 874;
    case 0x04: // Chinese: simplified in the PRC and Singapore, traditional elsewhere
        return (SUBLANGID(lang) == 0x02 || SUBLANGID(lang) == 0x04) ? 936 : 950;
    default:
        return 1252;
    }
}

std::string WideToAnsi(const std::u16string& text, UINT codePage) {
    std::string out;
    iconv_t cd = KnownConverter(codePage, false);
    const size_t longest = IsDoubleByte(codePage) ? 2 : 1;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        size_t count = 1;
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            count = 2;
        }
        if (!ConvertCharacter(cd, &text[i], count, longest, &out)) {
            out.push_back('?');
        }
        i += count - 1;
    }
    return out;
}

std::u16string AnsiToWide(const std::string& text, UINT codePage) {
    std::u16string out;
    iconv_t cd = KnownConverter(codePage, true);
    const size_t longest = IsDoubleByte(codePage) ? 2 : 1;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // One byte, or in a double-byte code page a lead byte with its trail
        // byte: each gives exactly one character.
        bool done = false;
        for (size_t length = 1; length <= longest && i + length <= text.size() && !done; ++length) {
            char in[2] = {text[i], length == 2 ? text[i + 1] : '\0'};
            char buffer[8];
            size_t written = 0;
            if (ConvertWhole(cd, in, length, buffer, sizeof buffer, &written) && written == 2) {
                out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[0]) |
                                                    static_cast<unsigned char>(buffer[1]) << 8));
                i += length;
                done = true;
            }
        }
        if (!done) {
            // A byte the table does not define: the platform's replacement.
            out.push_back(u'\uFFFD');
            ++i;
        }
    }
    return out;
}

} // namespace sim
