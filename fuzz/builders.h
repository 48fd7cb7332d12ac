// Writers of the binary forms the parsers read: resource sections (.res),
// dialog templates, DIBs and icons. The harnesses use them for their seed
// inputs and to write back what a parser read, for round-trip checks.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/codepage.h"
#include "platform/sim/dialog_template.h"
#include "platform/sim/resources.h"

namespace fuzz {

using Bytes = std::vector<BYTE>;

inline void PutWord(Bytes& out, unsigned value) {
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

inline void PutDword(Bytes& out, DWORD value) {
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

inline void Align(Bytes& out) {
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
}

inline void PutWide(Bytes& out, const std::u16string& text) {
    for (char16_t c : text) {
        PutWord(out, c);
    }
    PutWord(out, 0);
}

struct Resource {
    WORD type;
    WORD id;
    WORD language;
    Bytes data;
};

// A .res file: the empty format-marker resource, then each resource with a
// numeric type and id.
inline Bytes ResourceSection(const std::vector<Resource>& resources) {
    Bytes out;
    auto add = [&](WORD type, WORD id, WORD language, const Bytes& data) {
        PutDword(out, static_cast<DWORD>(data.size()));
        PutDword(out, 32);
        PutWord(out, 0xFFFF);
        PutWord(out, type);
        PutWord(out, 0xFFFF);
        PutWord(out, id);
        PutDword(out, 0);     // data version
        PutWord(out, 0x1030); // memory flags
        PutWord(out, language);
        PutDword(out, 0); // version
        PutDword(out, 0); // characteristics
        out.insert(out.end(), data.begin(), data.end());
        Align(out);
    };
    add(0, 0, 0, {});
    for (const Resource& r : resources) {
        add(r.type, r.id, r.language, r.data);
    }
    return out;
}

// A string table block: sixteen counted UTF-16 strings, empty ones as 0.
inline Bytes StringBlock(const std::vector<std::u16string>& strings) {
    Bytes out;
    for (size_t i = 0; i < 16; ++i) {
        const std::u16string text = i < strings.size() ? strings[i] : u"";
        PutWord(out, static_cast<unsigned>(text.size()));
        for (char16_t c : text) {
            PutWord(out, c);
        }
    }
    return out;
}

// A classic dialog template; texts go back from the code page to UTF-16.
inline Bytes DialogTemplateBytes(const sim::DialogTemplate& t, UINT codePage) {
    Bytes out;
    auto nameOrOrdinal = [&](const std::string& text) {
        if (text.empty()) {
            PutWord(out, 0);
        } else {
            PutWide(out, sim::AnsiToWide(text, codePage));
        }
    };
    PutDword(out, t.style);
    PutDword(out, t.exStyle);
    PutWord(out, static_cast<unsigned>(t.items.size()));
    for (short v : {t.x, t.y, t.cx, t.cy}) {
        PutWord(out, static_cast<WORD>(v));
    }
    nameOrOrdinal(t.menu);
    nameOrOrdinal(t.className);
    PutWide(out, sim::AnsiToWide(t.title, codePage));
    if (t.style & 0x40) {
        PutWord(out, t.pointSize);
        PutWide(out, sim::AnsiToWide(t.faceName, codePage));
    }
    for (const sim::DialogItemTemplate& item : t.items) {
        Align(out);
        PutDword(out, item.style);
        PutDword(out, item.exStyle);
        for (short v : {item.x, item.y, item.cx, item.cy}) {
            PutWord(out, static_cast<WORD>(v));
        }
        PutWord(out, item.id);
        static const char* const kClasses[] = {"BUTTON",  "EDIT",      "STATIC",
                                               "LISTBOX", "SCROLLBAR", "COMBOBOX"};
        bool predefined = false;
        for (unsigned i = 0; i < 6; ++i) {
            if (item.className == kClasses[i]) {
                PutWord(out, 0xFFFF);
                PutWord(out, 0x80 + i);
                predefined = true;
            }
        }
        if (!predefined) {
            PutWide(out, sim::AnsiToWide(item.className, codePage));
        }
        if (item.textOrdinal) {
            PutWord(out, 0xFFFF);
            PutWord(out, *item.textOrdinal);
        } else {
            PutWide(out, sim::AnsiToWide(item.text, codePage));
        }
        if (item.creationData.empty()) {
            PutWord(out, 0);
        } else {
            PutWord(out, static_cast<unsigned>(item.creationData.size() + 2));
            out.insert(out.end(), item.creationData.begin(), item.creationData.end());
        }
    }
    return out;
}

inline size_t Stride(int width, int bits) {
    return ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
}

inline void PutRow(Bytes& out, const BYTE* indices, int width, int bits) {
    Bytes row(Stride(width, bits), 0);
    for (int x = 0; x < width; ++x) {
        unsigned v = indices[x];
        switch (bits) {
        case 1:
            row[x / 8] = static_cast<BYTE>(row[x / 8] | (v & 1) << (7 - x % 8));
            break;
        case 4:
            row[x / 2] = static_cast<BYTE>(row[x / 2] | (x % 2 == 0 ? (v & 15) << 4 : v & 15));
            break;
        default:
            row[x] = static_cast<BYTE>(v);
        }
    }
    out.insert(out.end(), row.begin(), row.end());
}

// A bottom-up DIB as an RT_BITMAP holds it; an icon's picture when a mask is
// given (the header then counts both halves).
inline Bytes DibBytes(const sim::DibInfo& dib, const Bytes* andMask = nullptr) {
    Bytes out;
    PutDword(out, 40);
    PutDword(out, static_cast<DWORD>(dib.width));
    PutDword(out, static_cast<DWORD>(andMask != nullptr ? 2 * dib.height : dib.height));
    PutWord(out, 1);
    PutWord(out, dib.bitCount);
    PutDword(out, 0); // BI_RGB
    PutDword(out, 0);
    PutDword(out, 0);
    PutDword(out, 0);
    PutDword(out, static_cast<DWORD>(dib.palette.size()));
    PutDword(out, 0);
    for (const sim::RgbQuad& q : dib.palette) {
        out.push_back(q.rgbBlue);
        out.push_back(q.rgbGreen);
        out.push_back(q.rgbRed);
        out.push_back(q.rgbReserved);
    }
    for (int y = dib.height - 1; y >= 0; --y) {
        PutRow(out, dib.pixels.data() + static_cast<size_t>(y) * dib.width, dib.width,
               dib.bitCount);
    }
    if (andMask != nullptr) {
        for (int y = dib.height - 1; y >= 0; --y) {
            PutRow(out, andMask->data() + static_cast<size_t>(y) * dib.width, dib.width, 1);
        }
    }
    return out;
}

inline sim::DibInfo SampleDib(int width, int height, WORD bits) {
    sim::DibInfo dib;
    dib.width = width;
    dib.height = height;
    dib.bitCount = bits;
    const size_t colors = size_t{1} << bits;
    for (size_t i = 0; i < colors; ++i) {
        dib.palette.push_back(
            {static_cast<BYTE>(i * 7), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0});
    }
    for (int i = 0; i < width * height; ++i) {
        dib.pixels.push_back(static_cast<BYTE>((i * 5 + i / width) % colors));
    }
    return dib;
}

// An icon directory (RT_GROUP_ICON) naming one image per entry.
inline Bytes IconGroupBytes(const std::vector<sim::IconGroupEntry>& entries) {
    Bytes out;
    PutWord(out, 0);
    PutWord(out, 1);
    PutWord(out, static_cast<unsigned>(entries.size()));
    for (const sim::IconGroupEntry& e : entries) {
        out.push_back(static_cast<BYTE>(e.width == 256 ? 0 : e.width));
        out.push_back(static_cast<BYTE>(e.height == 256 ? 0 : e.height));
        out.push_back(static_cast<BYTE>(e.colorCount));
        out.push_back(0);
        PutWord(out, e.planes);
        PutWord(out, e.bitCount);
        PutDword(out, e.bytesInRes);
        PutWord(out, e.iconId);
    }
    return out;
}

} // namespace fuzz
