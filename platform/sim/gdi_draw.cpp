// Drawing on the simulated surfaces: rectangles, block transfers, pixels, and
// the pictures of the screen that tests and the demo take.
#include <algorithm>

#include "platform/sim/gdi.h"
#include "platform/sim/gdi_state.h"
#include "platform/sim/png.h"

using namespace sim::gdi_detail;

namespace {

// The range [begin, end) of offsets 0..extent-1 whose position start+offset
// lies within 0..limit-1.
struct Span {
    int64_t begin;
    int64_t end;
};

// Example: start -3, extent 10, limit 5 gives begin 3 (offsets 0..2 land at -3..-1) and end 8
// (offset 7 lands at 4, the last position). When the extent lies wholly past the limit, end falls
// below begin and is raised to begin, so loops over the span run zero times.
Span Clip(int64_t start, int64_t extent, int64_t limit) {
    Span span{std::max<int64_t>(0, -start), std::min<int64_t>(extent, limit - start)};
    if (span.end < span.begin) {
        span.end = span.begin;
    }
    return span;
}

// The same within [low, high).
Span Clip(int64_t start, int64_t extent, int64_t low, int64_t high) {
    // Example: start 10, extent 20, low 15, high 25 gives begin 5 and end 15, so positions 15..24
    // are kept. This lets a window's clip area begin inside the surface.
    Span span{std::max<int64_t>(0, low - start), std::min<int64_t>(extent, high - start)};
    if (span.end < span.begin) {
        span.end = span.begin;
    }
    return span;
}

// The result of a ternary raster operation: each bit of the operation's
// index byte is the outcome for one combination of pattern, source and
// destination bits (pattern the highest of the three).
COLORREF Rop3(BYTE index, COLORREF pattern, COLORREF source, COLORREF dest) {
    // Each set bit i of index adds the mask of pixel bits where pattern, source and destination
    // equal the bits of i; OR-ing these gives the result bit by bit. Example: 0xCC sets bits 2, 3,
    // 6 and 7, all with bit 1 (source) set, so the result is the source.
    COLORREF result = 0;
    for (int i = 0; i < 8; ++i) {
        if ((index >> i) & 1) {
            result |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) &
                      ((i & 1) ? dest : ~dest);
        }
    }
    // The complements fill the top byte with ones; the mask keeps the result in 0x00BBGGRR form.
    return result & 0xFFFFFF;
}

bool UsesSource(BYTE index) {
    // Compares the outcomes of index pairs that differ only in the source bit (bit 0 with 2, 1
    // with 3, 4 with 6, 5 with 7). Example: 0xF0 gives 0, so it ignores the source; 0xCC does not.
    return (((index >> 2) ^ index) & 0x33) != 0;
}

bool UsesPattern(BYTE index) {
    // Compares the low four outcomes (pattern bit 0) with the high four (pattern bit 1). Example:
    // 0xCC gives 0, so it needs no brush.
    return (((index >> 4) ^ index) & 0x0F) != 0;
}

// A source pixel in the destination's format. Colour to monochrome: the
// source DC's background colour becomes white and every other colour black.
// Monochrome to colour: white takes the destination DC's background colour
// and black its text colour.
COLORREF Convert(COLORREF pixel, const Surface& from, const DeviceContext& fromDc,
                 const Surface& to, const DeviceContext& toDc) {
    if (from.mono && !to.mono) {
        return pixel == kWhite ? toDc.background : toDc.text;
    }
    if (!from.mono && to.mono) {
        return pixel == fromDc.background ? kWhite : kBlack;
    }
    return pixel;
}

} // namespace

// Returns 1 on success or for a null-style brush, which draws nothing. Returns 0 for an unknown
// DC, a null rect, an unknown brush or a DC without a surface. Right and bottom are exclusive, and
// an inverted rectangle fills nothing because Clip empties its span.
static int FillRectNow(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* p = FindDc(dc);
    if (p == nullptr || rect == nullptr) {
        return 0;
    }
    COLORREF color = 0;
    auto value = reinterpret_cast<uintptr_t>(brush);
    // Small handle values are read as system colour indices before the brush table is searched.
    if (value >= 1 && value <= static_cast<uintptr_t>(COLOR_INFOBK) + 1) {
        // (HBRUSH)(COLOR_xxx + 1) names a system colour.
        color = GetSysColor(static_cast<int>(value - 1));
    } else if (Brush* b = FindBrush(brush)) {
        if (b->style == BS_NULL) {
            return 1;
        }
        color = b->color;
    } else {
        return 0;
    }
    int64_t ox = 0;
    int64_t oy = 0;
    ClipArea clip;
    Surface* surface = DrawingSurface(p, &ox, &oy, &clip);
    if (surface == nullptr) {
        return 0;
    }
    // The colour is converted once for the whole fill, so a monochrome target gets only black or
    // white.
    COLORREF pixel = DeviceColor(*surface, color);
    // The DC's origin moves logical coordinates to device pixels. Extents are taken in 64 bits, so
    // a rectangle spanning the whole int range cannot overflow.
    int64_t left = ox + rect->left;
    int64_t top = oy + rect->top;
    Span xs = Clip(left, int64_t{rect->right} - rect->left, clip.left, clip.right);
    Span ys = Clip(top, int64_t{rect->bottom} - rect->top, clip.top, clip.bottom);
    for (int64_t j = ys.begin; j < ys.end; ++j) {
        for (int64_t i = xs.begin; i < xs.end; ++i) {
            surface->At(left + i, top + j) = pixel;
        }
    }
    return 1;
}

// Returns FALSE only when a DC or surface it needs is missing. A null-style brush with a
// pattern-using operation, a zero or negative size, or an area wholly clipped away returns TRUE
// without drawing.
static BOOL BitBltNow(HDC dest, int x, int y, int width, int height, HDC source, int sourceX,
                      int sourceY, DWORD rop) {
    DeviceContext* to = FindDc(dest);
    if (to == nullptr) {
        return FALSE;
    }
    // The ternary operation index is in bits 16..23 of the raster-operation code.
    BYTE index = static_cast<BYTE>(rop >> 16);
    int64_t dx = 0;
    int64_t dy = 0;
    ClipArea clip;
    Surface* target = DrawingSurface(to, &dx, &dy, &clip);
    if (target == nullptr) {
        return FALSE;
    }
    DeviceContext* from = nullptr;
    Surface* origin = nullptr;
    int64_t sx = 0;
    int64_t sy = 0;
    // The source DC is looked up only when the operation reads it, so operations such as PATCOPY
    // or BLACKNESS succeed with any source handle.
    if (UsesSource(index)) {
        from = FindDc(source);
        if (from == nullptr) {
            return FALSE;
        }
        // The source gets no clip area; only its surface bounds limit it, checked per pixel below.
        origin = DrawingSurface(from, &sx, &sy);
        if (origin == nullptr) {
            return FALSE;
        }
    }
    COLORREF pattern = 0;
    if (UsesPattern(index)) {
        // A null-style brush draws nothing at all, even for operations that also read the source.
        if (to->brush->style == BS_NULL) {
            return TRUE;
        }
        pattern = DeviceColor(*target, to->brush->color);
    }
    if (width <= 0 || height <= 0) {
        return TRUE;
    }

    // Only the destination is clipped, and the same xs.begin and ys.begin offsets shift the source
    // point, so the two stay aligned. Example: x -5 with origin 0 and clip left 0 gives xs.begin
    // 5, so device x 0 reads sourceX + 5.
    int64_t left = dx + x;
    int64_t top = dy + y;
    Span xs = Clip(left, width, clip.left, clip.right);
    Span ys = Clip(top, height, clip.top, clip.bottom);
    int64_t w = xs.end - xs.begin;
    int64_t h = ys.end - ys.begin;
    if (w == 0 || h == 0) {
        return TRUE;
    }
    // The source is read whole before anything is written, so that a
    // transfer within one surface sees the original pixels.
    std::vector<COLORREF> sources;
    std::vector<bool> present;
    if (origin != nullptr) {
        sources.resize(static_cast<size_t>(w * h));
        present.resize(static_cast<size_t>(w * h));
        for (int64_t j = 0; j < h; ++j) {
            for (int64_t i = 0; i < w; ++i) {
                int64_t px = sx + sourceX + xs.begin + i;
                int64_t py = sy + sourceY + ys.begin + j;
                auto at = static_cast<size_t>(j * w + i);
                if (origin->Contains(px, py)) {
                    present[at] = true;
                    sources[at] = Convert(origin->At(px, py), *origin, *from, *target, *to);
                }
            }
        }
    }
    for (int64_t j = 0; j < h; ++j) {
        for (int64_t i = 0; i < w; ++i) {
            auto at = static_cast<size_t>(j * w + i);
            // Pixels whose source lies outside the source surface are left.
            if (origin != nullptr && !present[at]) {
                continue;
            }
            COLORREF& pixel = target->At(left + xs.begin + i, top + ys.begin + j);
            // Without a source, 0 is passed; UsesSource showed that the result does not depend on
            // it.
            pixel = Rop3(index, pattern, origin != nullptr ? sources[at] : 0, pixel);
        }
    }
    return TRUE;
}

namespace {

// The pixel a point of a DC lands on and its surface; null outside the
// surface or outside what the DC may draw on.
COLORREF* PixelAt(HDC dc, int x, int y, Surface** surface) {
    DeviceContext* p = FindDc(dc);
    if (p == nullptr) {
        return nullptr;
    }
    int64_t ox = 0;
    int64_t oy = 0;
    ClipArea clip;
    *surface = DrawingSurface(p, &ox, &oy, &clip);
    // The clip decides, not just the surface bounds, so a point in a hidden window's DC has no
    // pixel.
    if (*surface == nullptr || !clip.Contains(ox + x, oy + y)) {
        return nullptr;
    }
    return &(*surface)->At(ox + x, oy + y);
}

} // namespace

COLORREF GetPixel(HDC dc, int x, int y) {
    Surface* surface = nullptr;
    COLORREF* pixel = PixelAt(dc, x, y, &surface);
    // CLR_INVALID for an unknown DC or a point outside what the DC may draw on.
    return pixel == nullptr ? CLR_INVALID : *pixel;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    Surface* surface = nullptr;
    COLORREF* pixel = PixelAt(dc, x, y, &surface);
    if (pixel == nullptr) {
        return CLR_INVALID;
    }
    *pixel = DeviceColor(*surface, color);
    return *pixel;
}

namespace sim::gdi {

COLORREF ScreenPixel(int x, int y) {
    Surface& screen = Screen();
    // Device coordinates on the screen itself; no DC, origin or clip area takes part.
    return screen.Contains(x, y) ? screen.At(x, y) : CLR_INVALID;
}

COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
    Bitmap* b = FindBitmap(bitmap);
    if (b == nullptr || !b->surface.Contains(x, y)) {
        return CLR_INVALID;
    }
    return b->surface.At(x, y);
}

void ClearScreen(COLORREF color) {
    Surface& screen = Screen();
    // The top byte is masked off here as in every screen writer below, so stored pixels stay
    // 0x00BBGGRR.
    std::fill(screen.pixels.begin(), screen.pixels.end(), color & 0xFFFFFF);
}

void SetScreenPixel(int x, int y, COLORREF color) {
    Surface& screen = Screen();
    if (screen.Contains(x, y)) {
        screen.At(x, y) = color & 0xFFFFFF;
    }
}

void FillScreenRect(const RECT& area, COLORREF color) {
    Surface& screen = Screen();
    // Clipped to the screen only; an inverted or off-screen rectangle writes nothing.
    Span xs = Clip(area.left, int64_t{area.right} - area.left, screen.width);
    Span ys = Clip(area.top, int64_t{area.bottom} - area.top, screen.height);
    for (int64_t j = ys.begin; j < ys.end; ++j) {
        for (int64_t i = xs.begin; i < xs.end; ++i) {
            screen.At(area.left + i, area.top + j) = color & 0xFFFFFF;
        }
    }
}

// Rows come top first, three bytes per pixel in red, green, blue order; a null area means the
// whole screen. The sizes written back are the clipped ones. Example: area 630,0 to 650,10 on a
// 640-wide screen gives width 10 and height 10.
std::vector<BYTE> ScreenRgb(const RECT* area, int* width, int* height) {
    Surface& screen = Screen();
    RECT whole{0, 0, screen.width, screen.height};
    const RECT& r = area != nullptr ? *area : whole;
    Span xs = Clip(r.left, int64_t{r.right} - r.left, screen.width);
    Span ys = Clip(r.top, int64_t{r.bottom} - r.top, screen.height);
    int64_t w = xs.end - xs.begin;
    int64_t h = ys.end - ys.begin;
    std::vector<BYTE> rgb;
    rgb.reserve(static_cast<size_t>(w * h * 3));
    for (int64_t j = ys.begin; j < ys.end; ++j) {
        for (int64_t i = xs.begin; i < xs.end; ++i) {
            COLORREF pixel = screen.At(r.left + i, r.top + j);
            rgb.push_back(GetRValue(pixel));
            rgb.push_back(GetGValue(pixel));
            rgb.push_back(GetBValue(pixel));
        }
    }
    if (width != nullptr) {
        *width = static_cast<int>(w);
    }
    if (height != nullptr) {
        *height = static_cast<int>(h);
    }
    return rgb;
}

bool SaveScreenPng(const std::string& path, const RECT* area) {
    int width = 0;
    int height = 0;
    std::vector<BYTE> rgb = ScreenRgb(area, &width, &height);
    // An area wholly off the screen reaches the writer as 0 by 0 with no bytes.
    return sim::png::Write(path, width, height, rgb);
}

} // namespace sim::gdi

// The calls as the programs see them, recorded when the call record is on.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    // The call runs first so that its result can go into the line, e.g. "FillRect(dc1, 0,0 10,10,
    // br1) -> 1". NameOf may give a handle its first name here, so names are numbered in order of
    // first appearance in the record.
    int result = FillRectNow(dc, rect, brush);
    if (Recording()) {
        std::string area =
            rect == nullptr ? "null"
                            : std::to_string(rect->left) + "," + std::to_string(rect->top) + " " +
                                  std::to_string(rect->right) + "," + std::to_string(rect->bottom);
        std::string line = "FillRect(" + NameOf(dc) + ", " + area + ", ";
        Record(line + NameOf(brush) + ") -> " + std::to_string(result));
    }
    return result;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    // Recorded as e.g. "BitBlt(dc1 0,0 8x8 <- dc2 0,0 SRCCOPY) -> 1".
    BOOL result = BitBltNow(dest, x, y, width, height, source, sourceX, sourceY, rop);
    if (Recording()) {
        std::string line = "BitBlt(" + NameOf(dest) + " " + std::to_string(x) + "," +
                           std::to_string(y) + " " + std::to_string(width) + "x" +
                           std::to_string(height) + " <- ";
        line += NameOf(source);
        Record(line + " " + std::to_string(sourceX) + "," + std::to_string(sourceY) + " " +
               RopName(rop) + ") -> " + std::to_string(result));
    }
    return result;
}
