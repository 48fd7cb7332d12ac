// Reading controls back from the simulated screen's pixels, for tests of what
// the user sees.
#pragma once

#include "platform/sim/gdi.h"
#include "platform/win32.h"

namespace screen_probe {

// Where the thumb of a horizontal scroll bar starts, in pixels into its
// track; -1 without a thumb. Along the middle row the track is a
// checkerboard, so two neighbours of plain button face are the thumb's
// inside, which begins two pixels (its edge) after the thumb.
inline int ThumbStart(HWND bar) {
    RECT r{};
    GetWindowRect(bar, &r);
    int y = (r.top + r.bottom) / 2;
    int arrow = r.bottom - r.top;
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (int x = r.left + arrow; x < r.right - arrow; ++x) {
        if (sim::gdi::ScreenPixel(x, y) == face && sim::gdi::ScreenPixel(x + 1, y) == face) {
            return x - 2 - (r.left + arrow);
        }
    }
    return -1;
}

} // namespace screen_probe
