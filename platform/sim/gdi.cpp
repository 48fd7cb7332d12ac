/*
 * Simulates GDI over one process-wide State, built on first use by Gdi(), that owns every device
 * context and every bitmap or brush; each handle is the raw pointer of the object it names, so
 * lookups go through the maps and return null for anything freed or of the wrong kind. Each public
 * call runs a "Now" worker and then, while recording is on, adds one line with its arguments and
 * result to the call record. Window and screen device contexts draw on the single screen surface;
 * a window's origin and clip come from hooks the window manager installs. A bitmap's selectedIn
 * and a brush's selections count stop DeleteObject from freeing what a device context still holds;
 * releasing or deleting the device context drops that hold.
 */
#include "platform/sim/gdi.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/gdi_state.h"
#include "platform/sim/resources.h"
#include "platform/sim/system.h"

using namespace sim::gdi_detail;

namespace sim::gdi_detail {

namespace {

// The colours of the standard scheme of a fresh installation, by index.
const COLORREF kDefaultSysColors[] = {
    RGB(192, 192, 192), // scroll bar
    RGB(0, 128, 128),   // desktop
    RGB(0, 0, 128),     // active caption
    RGB(128, 128, 128), // inactive caption
    RGB(192, 192, 192), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0),       // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(192, 192, 192), // active border
    RGB(192, 192, 192), // inactive border
    RGB(128, 128, 128), // application workspace
    RGB(0, 0, 128),     // highlight
    RGB(255, 255, 255), // highlight text
    RGB(192, 192, 192), // button face
    RGB(128, 128, 128), // button shadow
    RGB(128, 128, 128), // grey text
    RGB(0, 0, 0),       // button text
    RGB(192, 192, 192), // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(0, 0, 0),       // 3-D dark shadow
    RGB(192, 192, 192), // 3-D light
    RGB(0, 0, 0),       // tooltip text
    RGB(255, 255, 225), // tooltip background
};

// Marks the object stock, so DeleteObject answers TRUE but keeps it and LiveObjectCount skips it;
// the objects map takes ownership, keyed by the pointer that serves as the handle.
template <typename T> T* AddStock(State& state, std::unique_ptr<T> object) {
    object->stock = true;
    T* raw = object.get();
    state.objects.emplace(raw, std::move(object));
    return raw;
}

} // namespace

// The default bitmap is a stock 1 x 1 monochrome black pixel that every memory DC starts with.
// Because it is stock, SelectObject never marks it as selected, so any number of DCs can hold it
// at once.
State::State() : sysColors(std::begin(kDefaultSysColors), std::end(kDefaultSysColors)) {
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->surface = Surface{1, 1, true, 1, {kBlack}};
    defaultBitmap = AddStock(*this, std::move(bitmap));

    const struct {
        UINT style;
        COLORREF color;
    } brushes[] = {
        {BS_SOLID, RGB(255, 255, 255)}, {BS_SOLID, RGB(192, 192, 192)},
        {BS_SOLID, RGB(128, 128, 128)}, {BS_SOLID, RGB(64, 64, 64)},
        {BS_SOLID, RGB(0, 0, 0)},       {BS_NULL, 0},
    };
    // Brushes are pushed in the order WHITE_BRUSH (0) to NULL_BRUSH (5), so GetStockObject can
    // index stockBrushes directly by those constants.
    for (const auto& b : brushes) {
        auto brush = std::make_unique<Brush>();
        brush->style = b.style;
        brush->color = b.color;
        stockBrushes.push_back(AddStock(*this, std::move(brush)));
    }
}

// A function-local static, built on first call; every lookup below goes through it.
State& Gdi() {
    static State state;
    return state;
}

// The handle is the DeviceContext's own address, so a released or deleted DC is no longer in the
// map and yields null.
DeviceContext* FindDc(HDC dc) {
    auto it = Gdi().dcs.find(dc);
    return it == Gdi().dcs.end() ? nullptr : it->second.get();
}

Bitmap* FindBitmap(const void* handle) {
    auto it = Gdi().objects.find(handle);
    // The kind check turns a brush handle passed as a bitmap into null, not a wrong cast;
    // FindBrush below does the same the other way round.
    if (it == Gdi().objects.end() || it->second->kind != ObjectKind::Bitmap) {
        return nullptr;
    }
    return static_cast<Bitmap*>(it->second.get());
}

Brush* FindBrush(const void* handle) {
    auto it = Gdi().objects.find(handle);
    if (it == Gdi().objects.end() || it->second->kind != ObjectKind::Brush) {
        return nullptr;
    }
    return static_cast<Brush*>(it->second.get());
}

// The size is read from the system metrics on every call, negative values clamped to 0, and the
// depth is copied from the display even when the size is unchanged.
Surface& Screen() {
    Surface& screen = Gdi().screen;
    int width = std::max(GetSystemMetrics(SM_CXSCREEN), 0);
    int height = std::max(GetSystemMetrics(SM_CYSCREEN), 0);
    screen.bitsPerPixel = Gdi().bitsPerPixel;
    if (screen.width != width || screen.height != height) {
        // A new mode keeps what still fits and shows the desktop elsewhere.
        Surface resized{
            width, height, false, screen.bitsPerPixel,
            std::vector<COLORREF>(static_cast<size_t>(width) * static_cast<size_t>(height),
                                  Gdi().sysColors[COLOR_BACKGROUND])};
        // Copies the overlapping top-left block: going from 640x480 to 800x600 keeps all 640x480
        // old pixels, and the new strips show COLOR_BACKGROUND as it is at this moment.
        for (int y = 0; y < std::min(height, screen.height); ++y) {
            for (int x = 0; x < std::min(width, screen.width); ++x) {
                resized.At(x, y) = screen.At(x, y);
            }
        }
        screen = std::move(resized);
    }
    return screen;
}

// Returns the surface a DC draws on, with the offset added to its coordinates and, when clip is
// given, the area it may touch. Null means nothing should be drawn, such as a window whose origin
// hook reports it gone.
Surface* DrawingSurface(DeviceContext* dc, int64_t* originX, int64_t* originY, ClipArea* clip) {
    *originX = 0;
    *originY = 0;
    Surface* surface = nullptr;
    switch (dc->kind) {
    case DcKind::Memory:
        surface = &dc->bitmap->surface;
        break;
    case DcKind::Screen:
        surface = &Screen();
        break;
    case DcKind::Window:
        // Without an origin hook a window DC draws with origin (0, 0) on the screen.
        if (Gdi().originSource) {
            POINT origin{0, 0};
            if (!Gdi().originSource(dc->window, &origin)) {
                return nullptr;
            }
            *originX = origin.x;
            *originY = origin.y;
        }
        surface = &Screen();
        break;
    }
    if (surface != nullptr && clip != nullptr) {
        *clip = ClipArea{0, 0, surface->width, surface->height};
        // A failing clip hook gives an empty visible rectangle, so the clip shrinks to nothing and
        // the window draws nothing.
        RECT visible{};
        if (dc->kind == DcKind::Window && Gdi().clipSource) {
            if (!Gdi().clipSource(dc->window, &visible)) {
                visible = RECT{0, 0, 0, 0};
            }
            // Intersects the surface bounds with the visible area: on a 640x480 screen, visible
            // {600,0,700,100} gives clip {600,0,640,100}. A disjoint area leaves right below left
            // or bottom below top.
            clip->left = std::max<int64_t>(clip->left, visible.left);
            clip->top = std::max<int64_t>(clip->top, visible.top);
            clip->right = std::min<int64_t>(clip->right, visible.right);
            clip->bottom = std::min<int64_t>(clip->bottom, visible.bottom);
        }
    }
    return surface;
}

// Converts a requested colour to what the surface can hold. The high byte is always dropped, and a
// colour surface keeps the rest unchanged.
COLORREF DeviceColor(const Surface& surface, COLORREF color) {
    color &= 0xFFFFFF;
    if (!surface.mono) {
        return color;
    }
    // Weighted luminance scaled by 1000: RGB(128,128,128) gives exactly 128000 and turns white;
    // RGB(0,0,128) gives 14592 and turns black.
    unsigned luminance =
        GetRValue(color) * 299u + GetGValue(color) * 587u + GetBValue(color) * 114u;
    return luminance >= 128u * 1000u ? kWhite : kBlack;
}

} // namespace sim::gdi_detail

namespace {

// Larger bitmaps are refused rather than allocated: nothing here needs more.
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 24;

// Makes a black bitmap and registers it. No size check is made here, so every caller first passes
// ValidBitmapSize; a monochrome bitmap is always recorded as 1 bit per pixel.
Bitmap* NewBitmap(int width, int height, bool mono, int bitsPerPixel) {
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->surface.width = width;
    bitmap->surface.height = height;
    bitmap->surface.mono = mono;
    bitmap->surface.bitsPerPixel = mono ? 1 : bitsPerPixel;
    bitmap->surface.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kBlack);
    Bitmap* raw = bitmap.get();
    Gdi().objects.emplace(raw, std::move(bitmap));
    return raw;
}

bool ValidBitmapSize(int width, int height) {
    // The product is taken in 64 bits so that large sides cannot overflow: 4096x4096 is exactly
    // 2^24 and passes, 4097x4096 is refused. Zero sides pass, and callers turn them into the
    // default bitmap.
    if (width < 0 || height < 0 || int64_t{width} * height > kMaxBitmapPixels) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// Every zero-sized request returns this same stock handle, so deleting it answers TRUE and frees
// nothing.
HBITMAP DefaultBitmapHandle() {
    return reinterpret_cast<HBITMAP>(Gdi().defaultBitmap);
}

// A device-dependent bitmap's rows are padded to 16 bits.
LONG WidthBytes(int width, int bitsPerPixel) {
    // Bits are rounded up to a multiple of 16 and turned into bytes. Width 10 at 1 bit gives (10 +
    // 15) / 16 * 2 = 2 bytes; width 3 at 24 bits gives 72 bits, 87 / 16 = 5, so 10 bytes.
    return static_cast<LONG>((static_cast<int64_t>(width) * bitsPerPixel + 15) / 16 * 2);
}

// Drops this DC's hold on its bitmap and brush before the DC is erased, so they become deletable.
// selectedIn is cleared only if it points at this DC; the stock bitmap never does.
void Deselect(DeviceContext* dc) {
    if (dc->bitmap != nullptr && dc->bitmap->selectedIn == dc) {
        dc->bitmap->selectedIn = nullptr;
    }
    if (dc->brush != nullptr && dc->brush->selections > 0) {
        --dc->brush->selections;
    }
}

// Each new DC holds the white stock brush, counted in its selections; only a memory DC gets a
// bitmap, the shared default one.
HDC NewDc(DcKind kind, HWND window) {
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = kind;
    dc->window = window;
    dc->brush = Gdi().stockBrushes[WHITE_BRUSH];
    ++dc->brush->selections;
    if (kind == DcKind::Memory) {
        dc->bitmap = Gdi().defaultBitmap;
    }
    HDC handle = reinterpret_cast<HDC>(dc.get());
    Gdi().dcs.emplace(handle, std::move(dc));
    return handle;
}

} // namespace

static HDC GetDCNow(HWND window) {
    // A window is checked only through the origin hook; without a hook any non-null window is
    // accepted. A null window gives a DC for the whole screen.
    if (window != nullptr && Gdi().originSource) {
        POINT origin{0, 0};
        if (!Gdi().originSource(window, &origin)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    return NewDc(window == nullptr ? DcKind::Screen : DcKind::Window, window);
}

static int ReleaseDCNow(HWND window, HDC dc) {
    DeviceContext* p = FindDc(dc);
    // A DC is released only with the window it was taken for; memory DCs, unknown handles and
    // mismatches return 0 without setting a last error.
    if (p == nullptr || p->kind == DcKind::Memory || p->window != window) {
        return 0;
    }
    Deselect(p);
    Gdi().dcs.erase(dc);
    return 1;
}

static HDC CreateCompatibleDCNow(HDC dc) {
    // A null DC is accepted. The result is a memory DC with the default bitmap whatever the kind
    // of the given DC.
    if (dc != nullptr && FindDc(dc) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return NewDc(DcKind::Memory, nullptr);
}

static BOOL DeleteDCNow(HDC dc) {
    DeviceContext* p = FindDc(dc);
    // A DC from GetDC goes back with ReleaseDC, never with DeleteDC.
    if (p == nullptr || p->kind != DcKind::Memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Deselect(p);
    Gdi().dcs.erase(dc);
    return TRUE;
}

// The same values come back for every DC kind: BITSPIXEL is the display depth even for a memory DC
// holding a monochrome bitmap.
int GetDeviceCaps(HDC dc, int index) {
    if (FindDc(dc) == nullptr) {
        return 0;
    }
    switch (index) {
    case BITSPIXEL:
        return Gdi().bitsPerPixel;
    case PLANES:
        return 1;
    case HORZRES:
        return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        return GetSystemMetrics(SM_CYSCREEN);
    default:
        return 0;
    }
}

static HBITMAP CreateBitmapNow(int width, int height, UINT planes, UINT bitsPerPixel,
                               const void* bits) {
    // Checks run in this order: planes and size, then format, then zero size; only then is a
    // bitmap allocated.
    if (planes != 1 || !ValidBitmapSize(width, height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool mono = bitsPerPixel == 1;
    bool colorWithBits = bitsPerPixel == 24 || bitsPerPixel == 32;
    bool colorWithoutBits = bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16;
    // Initial bits are read for the formats whose layout is fixed; 4, 8 and
    // 16 bits per pixel depend on the device's palette or masks.
    if (!mono && !colorWithBits && !(colorWithoutBits && bits == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A zero side gives the shared 1 x 1 monochrome bitmap even when a colour format was asked
    // for.
    if (width == 0 || height == 0) {
        return DefaultBitmapHandle();
    }
    Bitmap* bitmap = NewBitmap(width, height, mono, static_cast<int>(bitsPerPixel));
    if (bits != nullptr) {
        const auto* data = static_cast<const BYTE*>(bits);
        size_t stride = static_cast<size_t>(WidthBytes(width, static_cast<int>(bitsPerPixel)));
        for (int y = 0; y < height; ++y) {
            const BYTE* row = data + stride * static_cast<size_t>(y);
            for (int x = 0; x < width; ++x) {
                COLORREF& pixel = bitmap->surface.At(x, y);
                if (mono) {
                    // The leftmost pixel is the high bit: x = 10 reads byte 1 shifted right by 5.
                    // A set bit becomes white.
                    pixel = (row[x / 8] >> (7 - x % 8)) & 1 ? kWhite : kBlack;
                } else {
                    // Bytes are blue, green, red; at 32 bits the fourth byte of each pixel is
                    // skipped.
                    const BYTE* p = row + static_cast<size_t>(x) * (bitsPerPixel / 8);
                    pixel = RGB(p[2], p[1], p[0]);
                }
            }
        }
    }
    return reinterpret_cast<HBITMAP>(bitmap);
}

// The DC's kind picks the format: a screen or window DC gives the display depth in colour, a
// memory DC gives its bitmap's format.
static HBITMAP CreateCompatibleBitmapNow(HDC dc, int width, int height) {
    DeviceContext* p = FindDc(dc);
    if (p == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!ValidBitmapSize(width, height)) {
        return nullptr;
    }
    if (width == 0 || height == 0) {
        return DefaultBitmapHandle();
    }
    // A memory DC's format is that of its bitmap: one that still holds the
    // default bitmap makes monochrome bitmaps.
    bool mono = false;
    int bitsPerPixel = Gdi().bitsPerPixel;
    // For example, a memory DC that still holds the default bitmap makes a 1-bit monochrome
    // bitmap, not a colour one.
    if (p->kind == DcKind::Memory) {
        mono = p->bitmap->surface.mono;
        bitsPerPixel = p->bitmap->surface.bitsPerPixel;
    }
    return reinterpret_cast<HBITMAP>(NewBitmap(width, height, mono, bitsPerPixel));
}

static HBITMAP LoadBitmapNow(HINSTANCE instance, LPCSTR name) {
    // Bitmaps are found by number only; the programs name none by string.
    if (!IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The resource's bytes are parsed as a DIB into a size, a palette and one palette index per
    // pixel.
    auto resource = sim::FindResourceData(instance, RT_BITMAP, LOWORD(name));
    sim::DibInfo dib;
    if (!resource || !sim::ParseDib(resource->data, resource->size, &dib)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Negative, oversized or zero sizes are refused, and so is a pixel count that does not equal
    // width times height; all of these report ERROR_RESOURCE_NAME_NOT_FOUND.
    if (!ValidBitmapSize(dib.width, dib.height) || dib.width == 0 || dib.height == 0 ||
        dib.pixels.size() != static_cast<size_t>(dib.width) * static_cast<size_t>(dib.height)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::vector<COLORREF> palette;
    for (const auto& q : dib.palette) {
        palette.push_back(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    // A two-colour black-and-white picture becomes a monochrome bitmap; any
    // other becomes a bitmap of the display's format.
    bool mono = dib.bitCount == 1 && palette.size() == 2 &&
                ((palette[0] == kBlack && palette[1] == kWhite) ||
                 (palette[0] == kWhite && palette[1] == kBlack));
    Bitmap* bitmap = NewBitmap(dib.width, dib.height, mono, Gdi().bitsPerPixel);
    // Pixels are copied one by one in the parsed order; an index past the end of the palette
    // becomes black.
    for (size_t i = 0; i < dib.pixels.size(); ++i) {
        BYTE index = dib.pixels[i];
        bitmap->surface.pixels[i] = index < palette.size() ? palette[index] : kBlack;
    }
    return reinterpret_cast<HBITMAP>(bitmap);
}

// The high byte of the colour is dropped before it is stored.
static HBRUSH CreateSolidBrushNow(COLORREF color) {
    auto brush = std::make_unique<Brush>();
    brush->color = color & 0xFFFFFF;
    Brush* raw = brush.get();
    Gdi().objects.emplace(raw, std::move(brush));
    return reinterpret_cast<HBRUSH>(raw);
}

HGDIOBJ GetStockObject(int index) {
    // Only the six stock brushes can be got here; any other index returns null without setting a
    // last error, and the default bitmap is never returned.
    if (index < 0 || static_cast<size_t>(index) >= Gdi().stockBrushes.size()) {
        return nullptr;
    }
    return Gdi().stockBrushes[static_cast<size_t>(index)];
}

// Returns the object it replaces, or null on failure. A bitmap goes only into a memory DC; a brush
// goes into any DC.
static HGDIOBJ SelectObjectNow(HDC dc, HGDIOBJ object) {
    DeviceContext* p = FindDc(dc);
    if (p == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (Bitmap* bitmap = FindBitmap(object)) {
        // Bitmaps go into memory DCs only, and into one of them at a time
        // (the shared default bitmap excepted).
        if (p->kind != DcKind::Memory ||
            (bitmap->selectedIn != nullptr && bitmap->selectedIn != p)) {
            // A bitmap held by another DC, or any bitmap offered to a screen or window DC, is
            // refused without setting a last error.
            return nullptr;
        }
        Bitmap* previous = p->bitmap;
        // Selecting the bitmap this DC already holds clears the mark here and sets it again below,
        // returning that same bitmap.
        if (previous->selectedIn == p) {
            previous->selectedIn = nullptr;
        }
        p->bitmap = bitmap;
        if (!bitmap->stock) {
            bitmap->selectedIn = p;
        }
        return previous;
    }
    if (Brush* brush = FindBrush(object)) {
        Brush* previous = p->brush;
        // Decrementing before incrementing leaves the count unchanged when the DC's own brush is
        // selected again.
        --previous->selections;
        p->brush = brush;
        ++brush->selections;
        return previous;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// Returns TRUE for stock objects without freeing them. A device context handle is not in the
// objects map, so passing one fails as an invalid handle.
static BOOL DeleteObjectNow(HGDIOBJ object) {
    auto it = Gdi().objects.find(object);
    if (it == Gdi().objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Object* o = it->second.get();
    if (o->stock) {
        return TRUE;
    }
    // An object still selected into a DC stays.
    if ((o->kind == ObjectKind::Bitmap && static_cast<Bitmap*>(o)->selectedIn != nullptr) ||
        (o->kind == ObjectKind::Brush && static_cast<Brush*>(o)->selections > 0)) {
        // A selected object is refused with FALSE and no last error; it can be deleted once it is
        // deselected or its DC is gone.
        return FALSE;
    }
    // Erasing destroys the object, and the handle no longer resolves in any lookup.
    Gdi().objects.erase(it);
    return TRUE;
}

static int GetObjectNow(HGDIOBJ object, int size, LPVOID buffer) {
    if (Bitmap* bitmap = FindBitmap(object)) {
        // A null buffer asks only for the size; a buffer that is too small gets 0.
        if (buffer == nullptr) {
            return sizeof(BITMAP);
        }
        if (size < static_cast<int>(sizeof(BITMAP))) {
            return 0;
        }
        const Surface& s = bitmap->surface;
        BITMAP info{};
        info.bmType = 0;
        info.bmWidth = s.width;
        info.bmHeight = s.height;
        info.bmWidthBytes = WidthBytes(s.width, s.bitsPerPixel);
        info.bmPlanes = 1;
        info.bmBitsPixel = static_cast<WORD>(s.bitsPerPixel);
        // The pixels are not given out as bytes, so bmBits is always null.
        info.bmBits = nullptr;
        std::memcpy(buffer, &info, sizeof info);
        return sizeof(BITMAP);
    }
    if (Brush* brush = FindBrush(object)) {
        if (buffer == nullptr) {
            return sizeof(LOGBRUSH);
        }
        if (size < static_cast<int>(sizeof(LOGBRUSH))) {
            return 0;
        }
        // Hatch is always 0, since only solid and null brushes exist here.
        LOGBRUSH info{brush->style, brush->color, 0};
        std::memcpy(buffer, &info, sizeof info);
        return sizeof(LOGBRUSH);
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

// For an unknown DC, CLR_INVALID comes back and nothing changes; otherwise the colour is stored
// without its high byte and the old one returned.
static COLORREF SetBkColorNow(HDC dc, COLORREF color) {
    DeviceContext* p = FindDc(dc);
    if (p == nullptr) {
        return CLR_INVALID;
    }
    COLORREF previous = p->background;
    p->background = color & 0xFFFFFF;
    return previous;
}

COLORREF GetBkColor(HDC dc) {
    DeviceContext* p = FindDc(dc);
    return p == nullptr ? CLR_INVALID : p->background;
}

static COLORREF SetTextColorNow(HDC dc, COLORREF color) {
    DeviceContext* p = FindDc(dc);
    if (p == nullptr) {
        return CLR_INVALID;
    }
    COLORREF previous = p->text;
    p->text = color & 0xFFFFFF;
    return previous;
}

COLORREF GetTextColor(HDC dc) {
    DeviceContext* p = FindDc(dc);
    return p == nullptr ? CLR_INVALID : p->text;
}

// Setting MM_TEXT returns the previous mode; any other mode returns 0 and leaves the DC's mode as
// it was.
static int SetMapModeNow(HDC dc, int mode) {
    DeviceContext* p = FindDc(dc);
    // Only the text mode (one logical unit per pixel, y downwards) is
    // simulated; the others are refused rather than drawn wrongly.
    if (p == nullptr || mode != MM_TEXT) {
        return 0;
    }
    int previous = p->mapMode;
    p->mapMode = mode;
    return previous;
}

static int GetMapModeNow(HDC dc) {
    DeviceContext* p = FindDc(dc);
    return p == nullptr ? 0 : p->mapMode;
}

static BOOL DPtoLPNow(HDC dc, LPPOINT points, int count) {
    // In the text mode without origins, device and logical points coincide.
    return FindDc(dc) != nullptr && count >= 0 && (points != nullptr || count == 0);
}

BOOL LPtoDP(HDC dc, LPPOINT points, int count) {
    // The mapping is the identity both ways, so the same validity check serves.
    return DPtoLPNow(dc, points, count);
}

// An index out of range gives 0, which is black.
DWORD GetSysColor(int index) {
    const auto& colors = Gdi().sysColors;
    if (index < 0 || static_cast<size_t>(index) >= colors.size()) {
        return 0;
    }
    return colors[static_cast<size_t>(index)];
}

namespace sim::display {

// Screen() takes up the new depth on its next call; bitmaps already made keep the depth they were
// made with.
void SetBitsPerPixel(int bitsPerPixel) {
    Gdi().bitsPerPixel = bitsPerPixel;
}

int BitsPerPixel() {
    return Gdi().bitsPerPixel;
}

// Counts screen and window DCs only; memory DCs are left out.
size_t OpenDCCount() {
    size_t count = 0;
    for (const auto& [handle, dc] : Gdi().dcs) {
        if (dc->kind != DcKind::Memory) {
            ++count;
        }
    }
    return count;
}

} // namespace sim::display

namespace sim::gdi {

// Replaces any earlier hook; an empty function restores the behaviour of having no hook, because
// the hook is tested before it is called.
void SetWindowOriginSource(std::function<bool(HWND, POINT*)> source) {
    Gdi().originSource = std::move(source);
}

void SetWindowClipSource(std::function<bool(HWND, RECT*)> source) {
    Gdi().clipSource = std::move(source);
}

// All DCs count, including memory ones, plus every object that is not stock.
size_t LiveObjectCount() {
    size_t count = Gdi().dcs.size();
    for (const auto& [handle, object] : Gdi().objects) {
        if (!object->stock) {
            ++count;
        }
    }
    return count;
}

// Indices out of range are ignored. Nothing is repainted; the screen uses the new desktop colour
// only for the strips it adds when it is next resized.
void SetSysColor(int index, COLORREF color) {
    auto& colors = Gdi().sysColors;
    if (index >= 0 && static_cast<size_t>(index) < colors.size()) {
        colors[static_cast<size_t>(index)] = color & 0xFFFFFF;
    }
}

} // namespace sim::gdi

// The calls as the programs see them: each does its work, then adds its line
// to the call record when that is on.
namespace {

using sim::gdi_detail::Forget;
using sim::gdi_detail::NameOf;
using sim::gdi_detail::NameOfWindow;
using sim::gdi_detail::Record;
using sim::gdi_detail::Recording;

// Formats a colour as, for example, "RGB(255,255,225)".
std::string Colour(COLORREF c) {
    return "RGB(" + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
           std::to_string(GetBValue(c)) + ")";
}

// Gives, for example, "62x28".
std::string Size(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

HDC GetDC(HWND window) {
    HDC dc = GetDCNow(window);
    if (Recording()) {
        std::string line =
            "GetDC(" + (window == nullptr ? std::string("screen") : NameOfWindow(window));
        Record(line + ") -> " + NameOf(dc));
    }
    return dc;
}

int ReleaseDC(HWND window, HDC dc) {
    // The name is taken before the call, while the handle is still live. After a successful
    // release, Forget drops it, so a later DC at the same address gets a fresh name.
    std::string name = Recording() ? NameOf(dc) : "";
    int result = ReleaseDCNow(window, dc);
    if (Recording()) {
        Record("ReleaseDC(" + NameOfWindow(window) + ", " + name + ") -> " +
               std::to_string(result));
        if (result != 0) {
            Forget(dc);
        }
    }
    return result;
}

HDC CreateCompatibleDC(HDC dc) {
    HDC made = CreateCompatibleDCNow(dc);
    if (Recording()) {
        std::string line = "CreateCompatibleDC(" + NameOf(dc) + ") -> ";
        Record(line + NameOf(made));
    }
    return made;
}

BOOL DeleteDC(HDC dc) {
    std::string name = Recording() ? NameOf(dc) : "";
    BOOL result = DeleteDCNow(dc);
    if (Recording()) {
        Record("DeleteDC(" + name + ") -> " + std::to_string(result));
        if (result) {
            Forget(dc);
        }
    }
    return result;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    HBITMAP made = CreateBitmapNow(width, height, planes, bitsPerPixel, bits);
    if (Recording()) {
        Record("CreateBitmap(" + Size(width, height) + ", planes " + std::to_string(planes) +
               ", bits " + std::to_string(bitsPerPixel) + (bits != nullptr ? ", with bits" : "") +
               ") -> " + NameOf(made));
    }
    return made;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    HBITMAP made = CreateCompatibleBitmapNow(dc, width, height);
    if (Recording()) {
        std::string line = "CreateCompatibleBitmap(" + NameOf(dc) + ", " + Size(width, height);
        Record(line + ") -> " + NameOf(made));
    }
    return made;
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    HBITMAP made = LoadBitmapNow(instance, name);
    if (Recording()) {
        std::string id =
            IS_INTRESOURCE(name) ? std::to_string(LOWORD(name)) : "\"" + std::string(name) + "\"";
        Record("LoadBitmap(" + id + ") -> " + NameOf(made));
    }
    return made;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    HBRUSH made = CreateSolidBrushNow(color);
    if (Recording()) {
        Record("CreateSolidBrush(" + Colour(color) + ") -> " + NameOf(made));
    }
    return made;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    HGDIOBJ previous = SelectObjectNow(dc, object);
    if (Recording()) {
        std::string line = "SelectObject(" + NameOf(dc);
        line += ", " + NameOf(object);
        Record(line + ") -> " + NameOf(previous));
    }
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    std::string name = Recording() ? NameOf(object) : "";
    BOOL result = DeleteObjectNow(object);
    if (Recording()) {
        Record("DeleteObject(" + name + ") -> " + std::to_string(result));
        // A stock object reports TRUE but stays in the map, so it keeps its name; only an object
        // that was really erased is forgotten.
        if (result && Gdi().objects.count(object) == 0) {
            Forget(object);
        }
    }
    return result;
}

int GetObject(HGDIOBJ object, int size, LPVOID buffer) {
    int result = GetObjectNow(object, size, buffer);
    if (Recording()) {
        // A successful call records no result, and a failed one records " -> 0".
        Record("GetObject(" + NameOf(object) + ")" + (result == 0 ? " -> 0" : ""));
    }
    return result;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    COLORREF previous = SetBkColorNow(dc, color);
    if (Recording()) {
        Record("SetBkColor(" + NameOf(dc) + ", " + Colour(color) + ") -> " + Colour(previous));
    }
    return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    COLORREF previous = SetTextColorNow(dc, color);
    if (Recording()) {
        Record("SetTextColor(" + NameOf(dc) + ", " + Colour(color) + ") -> " + Colour(previous));
    }
    return previous;
}

int SetMapMode(HDC dc, int mode) {
    int previous = SetMapModeNow(dc, mode);
    if (Recording()) {
        Record("SetMapMode(" + NameOf(dc) + ", " + std::to_string(mode) + ") -> " +
               std::to_string(previous));
    }
    return previous;
}

int GetMapMode(HDC dc) {
    int mode = GetMapModeNow(dc);
    if (Recording()) {
        Record("GetMapMode(" + NameOf(dc) + ") -> " + std::to_string(mode));
    }
    return mode;
}

BOOL DPtoLP(HDC dc, LPPOINT points, int count) {
    std::string before;
    if (Recording()) {
        // The points are listed before and after the call, both stopping at null points; a
        // negative count lists none.
        for (int i = 0; points != nullptr && i < count; ++i) {
            before += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
        }
    }
    BOOL result = DPtoLPNow(dc, points, count);
    if (Recording()) {
        std::string after;
        for (int i = 0; points != nullptr && i < count; ++i) {
            after += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
        }
        Record("DPtoLP(" + NameOf(dc) + ", " + std::to_string(count) + " point" +
               (count == 1 ? "" : "s") + before + ") -> " + std::to_string(result) + after);
    }
    return result;
}
