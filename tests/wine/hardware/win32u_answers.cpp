// Wine 8.0's WoW64 mode leaves part of the 32-bit win32u.dll without a body:
// those exports call through a table of Unix functions that only a 32-bit
// Wine loads, find the table's pointer NULL and return 0. GetDeviceCaps then
// reports 0 bits per pixel, LoadIcon returns NULL, and the edit control
// crashes the process once a box holds text. Here the table is filled, in a
// 32-bit process only: each export's slot is found by decoding its machine
// code (mov eax, [table]; ... call [eax + slot]), every slot answers 0 as
// before, and the exports listed in kAnswers answer plainly. Nothing is
// drawn: a drawing call only reports success. When Wine gives an export a
// body of its own, its entry leaves the list.
#include <windows.h>

#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/wine/hardware/hardware.h"

namespace hardware {

namespace {

// The font every DC answers with: 8-point MS Sans Serif at 96 dots per inch
// as Windows 95 has it, 13 pixels high, each character 6 wide (which makes
// the dialog base units 6 by 13).
constexpr int kCharWidth = 6;
constexpr int kCharHeight = 13;
constexpr int kAscent = 11;

DEVMODEA Display() {
    DEVMODEA mode;
    memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &mode)) {
        mode.dmBitsPerPel = 16;
        mode.dmPelsWidth = 1024;
        mode.dmPelsHeight = 768;
    }
    // A case may start the program at another depth than the X screen's.
    char bits[16];
    DWORD length = GetEnvironmentVariableA("LUMIVEX_DISPLAY_BITS", bits, sizeof bits);
    if (length > 0 && length < sizeof bits) {
        mode.dmBitsPerPel = (DWORD)atoi(bits);
    }
    return mode;
}

INT WINAPI GetDeviceCapsAnswer(HDC, INT cap) {
    static const DEVMODEA mode = Display();
    int bits = (int)mode.dmBitsPerPel;
    int width = (int)mode.dmPelsWidth;
    int height = (int)mode.dmPelsHeight;
    switch (cap) {
    case DRIVERVERSION:
        return 0x400;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        return width * 254 / 960;
    case VERTSIZE:
        return height * 254 / 960;
    case HORZRES:
    case DESKTOPHORZRES:
        return width;
    case VERTRES:
    case DESKTOPVERTRES:
        return height;
    case BITSPIXEL:
        return bits;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
        return -1;
    case NUMCOLORS:
        return bits <= 8 ? 1 << bits : -1;
    case CURVECAPS:
        return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_WIDESTYLED |
               CC_INTERIORS | CC_ROUNDRECT;
    case LINECAPS:
        return LC_POLYLINE | LC_MARKER | LC_POLYMARKER | LC_WIDE | LC_STYLED | LC_WIDESTYLED |
               LC_INTERIORS;
    case POLYGONALCAPS:
        return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED |
               PC_WIDESTYLED | PC_INTERIORS;
    case TEXTCAPS:
        return TC_OP_CHARACTER | TC_OP_STROKE | TC_CP_STROKE | TC_RA_ABLE;
    case CLIPCAPS:
        return CP_RECTANGLE;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
               RC_STRETCHDIB | (bits <= 8 ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return bits <= 8 ? 1 << bits : 0;
    case NUMRESERVED:
        return bits <= 8 ? 20 : 0;
    case COLORRES:
        return bits <= 8 ? 18 : 24;
    case VREFRESH:
        return mode.dmDisplayFrequency != 0 ? (int)mode.dmDisplayFrequency : 60;
    default:
        return 0;
    }
}

BOOL WINAPI GetTextMetricsAnswer(HDC, TEXTMETRICW* metrics, ULONG) {
    memset(metrics, 0, sizeof *metrics);
    metrics->tmHeight = kCharHeight;
    metrics->tmAscent = kAscent;
    metrics->tmDescent = kCharHeight - kAscent;
    metrics->tmAveCharWidth = kCharWidth;
    metrics->tmMaxCharWidth = 2 * kCharWidth;
    metrics->tmWeight = FW_NORMAL;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = 0x80;
    metrics->tmBreakChar = 0x20;
    metrics->tmPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    metrics->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

BOOL WINAPI GetTextExtentExAnswer(HDC, const WCHAR*, INT count, INT maxExtent, INT* fit,
                                  INT* extents, SIZE* size, UINT) {
    if (fit != NULL) {
        *fit = maxExtent < 0 ? count
                             : (maxExtent / kCharWidth < count ? maxExtent / kCharWidth : count);
    }
    for (int i = 0; extents != NULL && i < count; ++i) {
        extents[i] = (i + 1) * kCharWidth;
    }
    if (size != NULL) {
        size->cx = count * kCharWidth;
        size->cy = kCharHeight;
    }
    return TRUE;
}

// With chars given, last is their count; otherwise the range first..last.
BOOL WINAPI GetCharWidthAnswer(HDC, UINT first, UINT last, WCHAR* chars, ULONG, void* buffer) {
    UINT count = chars != NULL ? last : last - first + 1;
    if (last < first && chars == NULL) {
        return FALSE;
    }
    for (UINT i = 0; i < count; ++i) {
        ((INT*)buffer)[i] = kCharWidth;
    }
    return TRUE;
}

BOOL WINAPI GetCharAbcWidthsAnswer(HDC, UINT first, UINT last, WCHAR* chars, ULONG, void* buffer) {
    UINT count = chars != NULL ? last : last - first + 1;
    if (last < first && chars == NULL) {
        return FALSE;
    }
    for (UINT i = 0; i < count; ++i) {
        ((ABC*)buffer)[i] = ABC{0, kCharWidth, 0};
    }
    return TRUE;
}

INT WINAPI GetTextFaceAnswer(HDC, INT count, WCHAR* name, BOOL) {
    static const WCHAR kFace[] = L"MS Sans Serif";
    int length = (int)(sizeof kFace / sizeof kFace[0]);
    if (name == NULL) {
        return length;
    }
    if (count <= 0) {
        return 0;
    }
    int copied = count < length ? count : length;
    memcpy(name, kFace, (copied - 1) * sizeof(WCHAR));
    name[copied - 1] = 0;
    return copied;
}

DWORD WINAPI GetGlyphIndicesAnswer(HDC, const WCHAR* text, INT count, WORD* indices, DWORD) {
    for (int i = 0; i < count; ++i) {
        indices[i] = text[i];
    }
    return (DWORD)count;
}

HGDIOBJ WINAPI SelectFontAnswer(HDC, HGDIOBJ) {
    return GetStockObject(SYSTEM_FONT);
}
HGDIOBJ WINAPI SelectPenAnswer(HDC, HGDIOBJ) {
    return GetStockObject(BLACK_PEN);
}
HGDIOBJ WINAPI SelectBrushAnswer(HDC, HGDIOBJ) {
    return GetStockObject(WHITE_BRUSH);
}
HGDIOBJ WINAPI SelectBitmapAnswer(HDC, HGDIOBJ) {
    return GetStockObject(21); // DEFAULT_BITMAP, the 1-by-1 bitmap of a fresh memory DC
}
HPALETTE WINAPI SelectPaletteAnswer(HDC, HPALETTE, WORD) {
    return (HPALETTE)GetStockObject(DEFAULT_PALETTE);
}

HDC WINAPI CreateCompatibleDcAnswer(HDC) {
    // A real DC handle, so the calls that are system calls take it.
    return GetDC(NULL);
}
HDC WINAPI OpenDcAnswer(void*, void*, void*, ULONG, BOOL, void*, void*, void*) {
    return GetDC(NULL);
}
HBITMAP WINAPI CreateCompatibleBitmapAnswer(HDC, INT width, INT height) {
    return CreateBitmap(width > 0 ? width : 1, height > 0 ? height : 1, 1, 1, NULL);
}

BOOL WINAPI GetAndSetDcDwordAnswer(HDC, UINT, DWORD, DWORD* previous) {
    if (previous != NULL) {
        *previous = 0;
    }
    return TRUE;
}
BOOL WINAPI MoveToAnswer(HDC, INT, INT, POINT* previous) {
    if (previous != NULL) {
        previous->x = previous->y = 0;
    }
    return TRUE;
}
INT WINAPI GetAppClipBoxAnswer(HDC, RECT* box) {
    static const DEVMODEA mode = Display();
    SetRect(box, 0, 0, (int)mode.dmPelsWidth, (int)mode.dmPelsHeight);
    return SIMPLEREGION;
}
DWORD WINAPI GetTextCharsetInfoAnswer(HDC, FONTSIGNATURE* signature, DWORD) {
    if (signature != NULL) {
        memset(signature, 0, sizeof *signature);
    }
    return ANSI_CHARSET;
}
COLORREF WINAPI GetNearestColorAnswer(HDC, COLORREF color) {
    return color;
}
COLORREF WINAPI SetPixelAnswer(HDC, INT, INT, COLORREF color) {
    return color;
}
INT WINAPI SetDiBitsAnswer(HDC, HBITMAP, UINT, UINT lines, const void*, const BITMAPINFO*, UINT) {
    return (INT)lines;
}
INT WINAPI MenuBarAnswer(HWND, HDC, RECT*, HFONT, HMENU) {
    return GetSystemMetrics(SM_CYMENU);
}

// The answers by their number of arguments.
BOOL WINAPI True1(void*) {
    return TRUE;
}
BOOL WINAPI True2(void*, void*) {
    return TRUE;
}
BOOL WINAPI True3(void*, void*, void*) {
    return TRUE;
}
BOOL WINAPI True5(void*, void*, void*, void*, void*) {
    return TRUE;
}
BOOL WINAPI True6(void*, void*, void*, void*, void*, void*) {
    return TRUE;
}
BOOL WINAPI True7(void*, void*, void*, void*, void*, void*, void*) {
    return TRUE;
}
BOOL WINAPI True9(void*, void*, void*, void*, void*, void*, void*, void*, void*) {
    return TRUE;
}
// Drawing calls whose argument count varies (wrappers restore the stack
// themselves, so a cdecl answer fits any count).
BOOL __cdecl TrueAny() {
    return TRUE;
}
INT WINAPI Simple3(void*, void*, void*) {
    return SIMPLEREGION;
}
INT WINAPI Simple5(void*, void*, void*, void*, void*) {
    return SIMPLEREGION;
}
INT WINAPI NullRegion2(void*, void*) {
    return NULLREGION;
}
DWORD WINAPI GdiError5(void*, void*, void*, void*, void*) {
    return GDI_ERROR;
}
// Every slot without an answer: what the export returned without the table.
ULONG_PTR __cdecl Zero() {
    return 0;
}

struct Answer {
    const char* name;
    void* answer;
};

// Each export with its plain answer, and why that answer.
const Answer kAnswers[] = {
    // The display as it is (Xvfb's mode through EnumDisplaySettings, a system
    // call that works): the programs read the colour depth and the screen size.
    {"NtGdiGetDeviceCaps", (void*)GetDeviceCapsAnswer},
    // Fixed metrics of one font (see kCharWidth): dialog units, static texts
    // and the edit control measure text; with zeros the edit control divides
    // by zero.
    {"NtGdiGetTextMetricsW", (void*)GetTextMetricsAnswer},
    {"NtGdiGetTextExtentExW", (void*)GetTextExtentExAnswer},
    {"NtGdiGetCharWidthW", (void*)GetCharWidthAnswer},
    {"NtGdiGetCharABCWidthsW", (void*)GetCharAbcWidthsAnswer},
    {"NtGdiGetTextFaceW", (void*)GetTextFaceAnswer},
    {"NtGdiGetGlyphIndicesW", (void*)GetGlyphIndicesAnswer},
    {"NtGdiGetTextCharsetInfo", (void*)GetTextCharsetInfoAnswer},
    // No TrueType data, no font files, no kerning: the calls' own "none".
    {"NtGdiGetFontData", (void*)GdiError5},
    // Selecting an object succeeds and hands back the stock object of its
    // kind as the previous one, so a caller's restore is valid too.
    {"NtGdiSelectFont", (void*)SelectFontAnswer},
    {"NtGdiSelectPen", (void*)SelectPenAnswer},
    {"NtGdiSelectBrush", (void*)SelectBrushAnswer},
    {"NtGdiSelectBitmap", (void*)SelectBitmapAnswer},
    {"NtUserSelectPalette", (void*)SelectPaletteAnswer},
    // Memory DCs and bitmaps are real handles (the screen's DC, a monochrome
    // bitmap of the size asked) so that icons and cursors can be made.
    {"NtGdiCreateCompatibleDC", (void*)CreateCompatibleDcAnswer},
    {"NtGdiOpenDCW", (void*)OpenDcAnswer},
    {"NtGdiCreateCompatibleBitmap", (void*)CreateCompatibleBitmapAnswer},
    {"SetDIBits", (void*)SetDiBitsAnswer},
    // State calls succeed: deleting, restoring, colours and modes (the
    // previous value reads 0), the clip (a simple region, the whole screen).
    {"NtGdiDeleteObjectApp", (void*)True1},
    {"NtGdiRestoreDC", (void*)True2},
    {"NtGdiGetAndSetDCDword", (void*)GetAndSetDcDwordAnswer},
    {"NtGdiMoveTo", (void*)MoveToAnswer},
    {"NtGdiExcludeClipRect", (void*)Simple5},
    {"NtGdiIntersectClipRect", (void*)Simple5},
    {"NtGdiExtSelectClipRgn", (void*)Simple3},
    {"NtGdiOffsetClipRgn", (void*)Simple3},
    {"NtGdiGetAppClipBox", (void*)GetAppClipBoxAnswer},
    {"NtGdiRectVisible", (void*)True2},
    {"NtGdiPtVisible", (void*)True3},
    {"NtGdiGetNearestColor", (void*)GetNearestColorAnswer},
    {"NtUserReleaseDC", (void*)True2},
    {"NtUserEndPaint", (void*)True2},
    {"NtUserExcludeUpdateRgn", (void*)NullRegion2},
    // Drawing reports success and draws nothing.
    {"NtGdiExtTextOutW", (void*)True9},
    {"NtGdiPatBlt", (void*)True6},
    {"NtGdiBitBlt", (void*)TrueAny},
    {"NtGdiStretchBlt", (void*)TrueAny},
    {"NtGdiMaskBlt", (void*)TrueAny},
    {"NtGdiTransparentBlt", (void*)TrueAny},
    {"NtGdiAlphaBlend", (void*)TrueAny},
    {"NtGdiRectangle", (void*)True5},
    {"NtGdiRoundRect", (void*)True7},
    {"NtGdiEllipse", (void*)True5},
    {"NtGdiLineTo", (void*)True3},
    {"NtGdiFillRgn", (void*)True3},
    {"NtGdiFrameRgn", (void*)True5},
    {"NtGdiInvertRgn", (void*)True2},
    {"NtGdiSetPixel", (void*)SetPixelAnswer},
    {"NtGdiPolyPolyDraw", (void*)True5},
    {"NtUserDrawCaptionTemp", (void*)True7},
    {"NtUserDrawMenuBarTemp", (void*)MenuBarAnswer},
    {"NtUserScrollDC", (void*)True7},
};

// The table pointer and slot an export's code uses: the first load of a
// pointer inside win32u's image (mov eax, [table]) followed by a call through
// it (call [eax + slot]), within the export's own code (up to the next
// export). False when its code has no such call.
bool Decode(const BYTE* image, size_t imageSize, const BYTE* code, size_t length, BYTE*** table,
            size_t* slot) {
    *table = NULL;
    for (size_t i = 0; i + 6 <= length; ++i) {
        if (*table == NULL && code[i] == 0xA1) {
            const BYTE* target = *(const BYTE* const*)(code + i + 1);
            if (target >= image && target < image + imageSize) {
                *table = (BYTE**)target;
                i += 4;
            }
        } else if (*table != NULL && code[i] == 0xFF && code[i + 1] == 0x90) {
            *slot = *(const DWORD*)(code + i + 2) / sizeof(void*);
            return true;
        } else if (*table != NULL && code[i] == 0xFF && code[i + 1] == 0x50) {
            *slot = code[i + 2] / sizeof(void*);
            return true;
        }
    }
    return false;
}

} // namespace

void FillWin32uTable() {
    BYTE* base = (BYTE*)GetModuleHandleA("win32u.dll");
    if (base == NULL) {
        return;
    }
    IMAGE_NT_HEADERS* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const IMAGE_EXPORT_DIRECTORY* exports =
        (const IMAGE_EXPORT_DIRECTORY*)(base + directory.VirtualAddress);
    const DWORD* names = (const DWORD*)(base + exports->AddressOfNames);
    const WORD* ordinals = (const WORD*)(base + exports->AddressOfNameOrdinals);
    const DWORD* functions = (const DWORD*)(base + exports->AddressOfFunctions);

    // Each export's code ends where the next one starts.
    size_t imageSize = nt->OptionalHeader.SizeOfImage;
    std::vector<DWORD> starts(functions, functions + exports->NumberOfFunctions);
    std::sort(starts.begin(), starts.end());
    auto length = [&](DWORD start) {
        auto next = std::upper_bound(starts.begin(), starts.end(), start);
        DWORD end = next != starts.end() ? *next : (DWORD)imageSize;
        return (size_t)std::min<DWORD>(end - start, 1024);
    };

    // Every export that calls through the table, by its slot; the table is
    // the pointer most exports use.
    std::vector<std::pair<std::string, size_t>> slots;
    std::map<BYTE**, int> uses;
    std::vector<BYTE**> tables;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        DWORD start = functions[ordinals[i]];
        BYTE** used = NULL;
        size_t slot = 0;
        if (start < imageSize &&
            Decode(base, imageSize, base + start, length(start), &used, &slot)) {
            slots.emplace_back((const char*)(base + names[i]), slot);
            tables.push_back(used);
            uses[used]++;
        }
    }
    BYTE** table = NULL;
    for (const auto& u : uses) {
        if (table == NULL || u.second > uses[table]) {
            table = u.first;
        }
    }
    size_t slotCount = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (tables[i] != table) {
            slots[i].second = (size_t)-1; // another global: not this table
        } else if (slots[i].second + 1 > slotCount) {
            slotCount = slots[i].second + 1;
        }
    }
    if (table == NULL) {
        return; // every export has a body: nothing to fill
    }
    if (*table != NULL) {
        return; // Wine loaded the table itself
    }
    void** filled = (void**)VirtualAlloc(NULL, (slotCount + 16) * sizeof(void*),
                                         MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    for (size_t i = 0; i < slotCount + 16; ++i) {
        filled[i] = (void*)Zero;
    }
    for (const Answer& answer : kAnswers) {
        bool found = false;
        for (const auto& s : slots) {
            if (s.first == answer.name && s.second != (size_t)-1) {
                filled[s.second] = answer.answer;
                found = true;
            }
        }
        if (!found && GetProcAddress((HMODULE)base, answer.name) == NULL) {
            Fault(std::string("win32u.dll has no export ") + answer.name);
        }
    }
    *table = (BYTE*)filled;
}

} // namespace hardware
