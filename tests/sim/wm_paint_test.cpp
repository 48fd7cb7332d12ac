// What the window manager paints on the simulated screen, and where a
// window's device context may draw: only inside the window's visible client
// area, and nothing at all while the window or an ancestor is hidden.
#include <gtest/gtest.h>

#include <climits>

#include "platform/sim/gdi.h"
#include "platform/sim/ui.h"
#include "platform/win32.h"
#include "tests/screen_probe.h"

namespace {

const COLORREF kMarker = RGB(1, 2, 3);
const COLORREF kInk = RGB(250, 10, 20);

// The bounding box of the screen's pixels of one colour, and their count.
struct Found {
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    long count = 0;
};

Found FindColour(COLORREF colour) {
    int w = 0, h = 0;
    std::vector<BYTE> rgb = sim::gdi::ScreenRgb(nullptr, &w, &h);
    Found found;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const BYTE* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            if (RGB(p[0], p[1], p[2]) == colour) {
                ++found.count;
                found.box.left = std::min<LONG>(found.box.left, x);
                found.box.top = std::min<LONG>(found.box.top, y);
                found.box.right = std::max<LONG>(found.box.right, x + 1);
                found.box.bottom = std::max<LONG>(found.box.bottom, y + 1);
            }
        }
    }
    return found;
}

RECT ClientOnScreen(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return RECT{origin.x, origin.y, origin.x + r.right, origin.y + r.bottom};
}

void ExpectRect(const RECT& actual, const RECT& expected, const std::string& what) {
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

// Paints the whole of a huge area in ink through the window's own DC, by the
// three ways GDI draws: FillRect, BitBlt and SetPixel.
void InkEverywhere(HWND window) {
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    RECT huge{-2000, -2000, 4000, 4000};
    HBRUSH ink = CreateSolidBrush(kInk);
    FillRect(dc, &huge, ink);
    DeleteObject(ink);
    SetPixel(dc, 0, 0, kInk);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT small{0, 0, 8, 8};
    HBRUSH ink2 = CreateSolidBrush(kInk);
    FillRect(memory, &small, ink2);
    DeleteObject(ink2);
    BitBlt(dc, -4, -4, 8, 8, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
}

class WindowPaintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = reinterpret_cast<HINSTANCE>(0x400000);
        wc.lpszClassName = "PaintTest";
        RegisterClass(&wc);
        sim::gdi::ClearScreen(kMarker);
    }
    static HWND Create(DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
        return CreateWindowEx(0, "PaintTest", "Paint", style, x, y, w, h, parent,
                              parent != nullptr ? reinterpret_cast<HMENU>(7) : nullptr,
                              reinterpret_cast<HINSTANCE>(0x400000), nullptr);
    }
};

TEST_F(WindowPaintTest, AHiddenWindowsDcDrawsNothing) {
    HWND top = Create(WS_POPUP | WS_CAPTION, 100, 50, 200, 150);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top);
    for (HWND window : {top, child}) {
        InkEverywhere(window);
        HDC dc = GetDC(window);
        EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
        EXPECT_EQ(SetPixel(dc, 1, 1, kInk), CLR_INVALID);
        ReleaseDC(window, dc);
    }
    EXPECT_EQ(FindColour(kInk).count, 0);
    EXPECT_EQ(FindColour(kMarker).count,
              long{GetSystemMetrics(SM_CXSCREEN)} * GetSystemMetrics(SM_CYSCREEN))
        << "the hidden window was painted";
    DestroyWindow(top);
}

TEST_F(WindowPaintTest, AShownWindowsDcDrawsOnlyOnItsVisibleClientArea) {
    HWND top = Create(WS_POPUP | WS_CAPTION | WS_BORDER, 100, 50, 200, 150);
    // The child reaches beyond the right and the bottom of its parent's client area.
    HWND child = Create(WS_CHILD | WS_VISIBLE, 150, 100, 100, 100, top);
    ShowWindow(top, SW_SHOW);

    InkEverywhere(top);
    Found found = FindColour(kInk);
    RECT client = ClientOnScreen(top);
    ExpectRect(found.box, client, "top-level");
    EXPECT_EQ(found.count, (client.right - client.left) * (client.bottom - client.top));

    sim::gdi::ClearScreen(kMarker);
    InkEverywhere(child);
    found = FindColour(kInk);
    RECT own = ClientOnScreen(child);
    ExpectRect(found.box, RECT{own.left, own.top, client.right, client.bottom}, "child");

    // Hidden again: nothing, and the screen under it shows the desktop.
    ShowWindow(top, SW_HIDE);
    sim::gdi::ClearScreen(kMarker);
    InkEverywhere(top);
    InkEverywhere(child);
    EXPECT_EQ(FindColour(kInk).count, 0);
    DestroyWindow(top);
}

TEST_F(WindowPaintTest, ShowingPaintsTheFrameAndLeavingShowsTheDesktopAgain) {
    HWND top = CreateWindowEx(0, "#32770", "Frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 30, 160,
                              90, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    ShowWindow(top, SW_SHOW);
    RECT window{};
    GetWindowRect(top, &window);
    RECT client = ClientOnScreen(top);
    // A caption bar in the caption colour above a client area of the button face.
    EXPECT_EQ(sim::gdi::ScreenPixel(client.left + 60, window.top + 8),
              GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(sim::gdi::ScreenPixel(client.left + 5, client.top + 5), GetSysColor(COLOR_BTNFACE));
    // Nothing outside the window.
    EXPECT_EQ(sim::gdi::ScreenPixel(window.left - 1, window.top), kMarker);
    EXPECT_EQ(sim::gdi::ScreenPixel(window.right, window.bottom - 1), kMarker);
    EXPECT_NE(sim::gdi::ScreenPixel(window.right - 1, window.bottom - 1), kMarker);

    // Moved: drawn at the new place; the old place shows the desktop.
    MoveWindow(top, 300, 200, 160, 90, TRUE);
    EXPECT_EQ(sim::gdi::ScreenPixel(window.left + 5, window.top + 30),
              GetSysColor(COLOR_BACKGROUND));
    EXPECT_EQ(sim::gdi::ScreenPixel(305, 235), GetSysColor(COLOR_BTNFACE));

    DestroyWindow(top);
    EXPECT_EQ(sim::gdi::ScreenPixel(305, 235), GetSysColor(COLOR_BACKGROUND));
}

// The controls draw what they hold: a scroll bar's thumb where its position
// lies, none when both arrows are disabled; a check box's mark; an edit
// box's digits.
class ControlPaintTest : public WindowPaintTest {
  protected:
    void SetUp() override {
        WindowPaintTest::SetUp();
        dialog = CreateWindowEx(0, "#32770", "Controls", WS_POPUP | WS_CAPTION, 20, 20, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
        ShowWindow(dialog, SW_SHOW);
    }
    void TearDown() override { DestroyWindow(dialog); }

    HWND Child(const char* cls, DWORD style, int x, int y, int w, int h, const char* text = "") {
        HWND c = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dialog,
                                reinterpret_cast<HMENU>(++ids), nullptr, nullptr);
        sim::ui::PumpMessages();
        return c;
    }

    HWND dialog = nullptr;
    int ids = 100;
};

TEST_F(ControlPaintTest, AScrollBarsThumbStandsAtItsPosition) {
    HWND bar = Child("SCROLLBAR", SBS_HORZ, 10, 10, 216, 16);
    SetScrollRange(bar, SB_CTL, -64, 64, FALSE);
    const int track = 216 - 2 * 16;
    struct Case {
        int position;
        int thumbStart; // pixels into the track
    };
    const Case cases[] = {
        {-64, 0}, {64, track - 16}, {0, (track - 16) / 2}, {32, 3 * (track - 16) / 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        SetScrollPos(bar, SB_CTL, c.position, TRUE);
        sim::ui::PumpMessages();
        EXPECT_NEAR(screen_probe::ThumbStart(bar), c.thumbStart, 1);
    }
    EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH);
    sim::ui::PumpMessages();
    EXPECT_EQ(screen_probe::ThumbStart(bar), -1) << "a disabled bar shows no thumb";
}

TEST_F(ControlPaintTest, ACheckBoxShowsItsMarkAndAnEditBoxItsDigits) {
    HWND box = Child("BUTTON", BS_AUTOCHECKBOX, 10, 10, 100, 16, "ON/OFF");
    HWND edit = Child("EDIT", WS_BORDER | ES_MULTILINE | ES_CENTER, 10, 40, 26, 20);
    auto inkIn = [](HWND window, int inset, COLORREF colour) {
        RECT r{};
        GetWindowRect(window, &r);
        int count = 0;
        for (int y = r.top + inset; y < r.bottom - inset; ++y) {
            for (int x = r.left + inset; x < r.right - inset; ++x) {
                count += sim::gdi::ScreenPixel(x, y) == colour;
            }
        }
        return count;
    };
    RECT b{};
    GetWindowRect(box, &b);
    RECT square{b.left, b.top, b.left + 13, b.bottom};
    auto blackInSquare = [&] {
        int count = 0;
        for (int y = square.top + 3; y < square.bottom - 3; ++y) {
            for (int x = square.left + 3; x < square.right - 3; ++x) {
                count += sim::gdi::ScreenPixel(x, y) == RGB(0, 0, 0);
            }
        }
        return count;
    };
    EXPECT_EQ(blackInSquare(), 0);
    EXPECT_GT(inkIn(box, 0, RGB(0, 0, 0)), 20) << "the text beside the box";
    SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
    sim::ui::PumpMessages();
    EXPECT_GT(blackInSquare(), 10);

    EXPECT_EQ(inkIn(edit, 2, RGB(0, 0, 0)), 0);
    SetWindowText(edit, "-3");
    sim::ui::PumpMessages();
    EXPECT_GT(inkIn(edit, 2, RGB(0, 0, 0)), 10);
}

} // namespace
