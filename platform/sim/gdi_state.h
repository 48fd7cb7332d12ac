// The state behind the simulated GDI, shared by its source files only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/gdi.h"

namespace sim::gdi_detail {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

// Pixels as 0x00BBGGRR, top row first. A monochrome surface holds only black
// and white.
struct Surface {
    int width = 0;
    int height = 0;
    bool mono = false;
    int bitsPerPixel = 1;
    std::vector<COLORREF> pixels;

    bool Contains(int64_t x, int64_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    COLORREF& At(int64_t x, int64_t y) {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

struct DeviceContext;

enum class ObjectKind { Bitmap, Brush };

struct Object {
    explicit Object(ObjectKind k) : kind(k) {}
    virtual ~Object() = default;
    ObjectKind kind;
    bool stock = false;
};

struct Bitmap : Object {
    Bitmap() : Object(ObjectKind::Bitmap) {}
    Surface surface;
    DeviceContext* selectedIn = nullptr; // never set for the shared default bitmap
};

struct Brush : Object {
    Brush() : Object(ObjectKind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    size_t selections = 0; // device contexts holding it
};

enum class DcKind { Screen, Window, Memory };

struct DeviceContext {
    DcKind kind = DcKind::Memory;
    HWND window = nullptr;
    Bitmap* bitmap = nullptr; // memory DCs only
    Brush* brush = nullptr;
    COLORREF background = kWhite;
    COLORREF text = kBlack;
    int mapMode = MM_TEXT;
};

struct State {
    State();

    int bitsPerPixel = 16;
    Surface screen;
    std::map<const void*, std::unique_ptr<Object>> objects;
    std::map<const void*, std::unique_ptr<DeviceContext>> dcs;
    std::function<bool(HWND, POINT*)> originSource;
    std::function<bool(HWND, RECT*)> clipSource;
    std::vector<COLORREF> sysColors;
    Bitmap* defaultBitmap = nullptr;
    std::vector<Brush*> stockBrushes;
};

State& Gdi();

DeviceContext* FindDc(HDC dc);
Bitmap* FindBitmap(const void* handle);
Brush* FindBrush(const void* handle);

// The screen surface, at the screen's current size.
Surface& Screen();

// Device pixels a DC may draw on: x in [left, right), y in [top, bottom).
struct ClipArea {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
    bool Contains(int64_t x, int64_t y) const {
        return x >= left && y >= top && x < right && y < bottom;
    }
};

// The surface a DC draws on and the device position of its logical (0, 0);
// null for the DC of a window that no longer exists. `clip`, when given,
// receives what the DC may draw on: the whole surface, or for a window's DC
// its visible client area (nothing while the window is hidden).
Surface* DrawingSurface(DeviceContext* dc, int64_t* originX, int64_t* originY,
                        ClipArea* clip = nullptr);

// A colour as a surface stores it: on a monochrome surface the nearer of black
// and white by luminance.
COLORREF DeviceColor(const Surface& surface, COLORREF color);

// The call record (gdi.h): whether it is on, a line to add, and the names of
// handles; Forget drops a deleted handle's name so that a new object at the
// same address gets one of its own.
bool Recording();
void Record(const std::string& line);
std::string NameOf(const void* handle);
std::string NameOfWindow(HWND window);
void Forget(const void* handle);
std::string RopName(DWORD rop);

} // namespace sim::gdi_detail
