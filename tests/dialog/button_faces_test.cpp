// The painted faces of the correction dialog's buttons, read back from the
// simulated screen: which bitmap each button and state shows, where and how
// large it is painted, the button-face colour through its light grey, and
// that a painting leaves no GDI object behind.
#include "dialog/bitmap_buttons.h"
#include "tests/tray/session.h"

namespace {

using namespace session;

const COLORREF kMarker = RGB(1, 2, 3);
const COLORREF kLightGrey = RGB(192, 192, 192);

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

POINT ButtonOrigin(HWND dialog, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    return POINT{rect.left, rect.top};
}

// Compares the screen from the button's top-left corner with the bitmap, its
// light grey shown as `face`, and checks `around` (the marker the screen was
// cleared to, or what the dialog painted there) just left of, right of and
// below it.
void ExpectFace(HWND dialog, int id, WORD bitmapId, COLORREF face, const std::string& what,
                COLORREF around = kMarker) {
    HBITMAP bitmap = LoadBitmap(sim::ModuleInstance(), MAKEINTRESOURCE(bitmapId));
    ASSERT_NE(bitmap, nullptr) << what;
    SIZE size = BitmapSize(bitmap);
    POINT at = ButtonOrigin(dialog, id);
    int wrong = 0;
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
            COLORREF pixel = sim::gdi::BitmapPixel(bitmap, x, y);
            COLORREF expected = pixel == kLightGrey ? face : pixel;
            if (sim::gdi::ScreenPixel(at.x + x, at.y + y) != expected && wrong++ < 3) {
                ADD_FAILURE() << what << ": bitmap " << bitmapId << " pixel " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what;
    EXPECT_EQ(sim::gdi::ScreenPixel(at.x + size.cx, at.y), around) << what;
    EXPECT_EQ(sim::gdi::ScreenPixel(at.x, at.y + size.cy), around) << what;
    EXPECT_EQ(sim::gdi::ScreenPixel(at.x - 1, at.y), around) << what;
    DeleteObject(bitmap);
}

// Whether the middle of a button shows the middle of a bitmap, as the button
// draws its own picture (centred, a pixel lower and to the right while it is
// down), whatever the exact offset.
bool ShowsPicture(HWND dialog, int id, WORD bitmapId) {
    HBITMAP bitmap = LoadBitmap(sim::ModuleInstance(), MAKEINTRESOURCE(bitmapId));
    SIZE size = BitmapSize(bitmap);
    RECT button{};
    GetWindowRect(GetDlgItem(dialog, id), &button);
    int left = button.left + (button.right - button.left - size.cx) / 2;
    int top = button.top + (button.bottom - button.top - size.cy) / 2;
    bool shown = false;
    for (int dy = -1; dy <= 1 && !shown; ++dy) {
        for (int dx = -1; dx <= 1 && !shown; ++dx) {
            bool same = true;
            for (int y = 5; same && y < size.cy - 5; ++y) {
                for (int x = 5; same && x < size.cx - 5; ++x) {
                    same = sim::gdi::ScreenPixel(left + dx + x, top + dy + y) ==
                           sim::gdi::BitmapPixel(bitmap, x, y);
                }
            }
            shown = same;
        }
    }
    DeleteObject(bitmap);
    return shown;
}

bool SameBitmap(HBITMAP a, WORD bitmapId) {
    HBITMAP b = LoadBitmap(sim::ModuleInstance(), MAKEINTRESOURCE(bitmapId));
    SIZE sa = BitmapSize(a);
    SIZE sb = BitmapSize(b);
    bool same = sa.cx == sb.cx && sa.cy == sb.cy;
    for (int y = 0; same && y < sa.cy; ++y) {
        for (int x = 0; same && x < sa.cx; ++x) {
            same = sim::gdi::BitmapPixel(a, x, y) == sim::gdi::BitmapPixel(b, x, y);
        }
    }
    DeleteObject(b);
    return same;
}

HBITMAP LockImage(HWND dialog) {
    return (HBITMAP)SendDlgItemMessage(dialog, kLock, BM_GETIMAGE, IMAGE_BITMAP, 0);
}

TEST(DialogButtonFaces, EachButtonAndStateShowsItsBitmapInTheButtonFaceColour) {
    struct Case {
        int id;
        UINT state;
        WORD bitmap; // 0: nothing painted
    };
    const UINT both = ODS_SELECTED | ODS_FOCUS;
    const Case cases[] = {
        {IDOK, ODS_SELECTED, 120},
        {IDOK, ODS_FOCUS, 116},
        {IDOK, 0, 118},
        {IDOK, both, 120},
        {IDOK, ODS_DISABLED, 118},
        {IDCANCEL, ODS_SELECTED, 114},
        {IDCANCEL, ODS_FOCUS, 119},
        {IDCANCEL, 0, 121},
        {IDCANCEL, both, 114},
        {kReset, ODS_SELECTED, 113},
        {kReset, ODS_FOCUS, 115},
        {kReset, 0, 117},
        {kReset, both | ODS_CHECKED, 113},
        // Not an owner-drawn push button: the dialog paints nothing.
        {kLock, 0, 0},
        {kOnOff, ODS_FOCUS, 0},
    };
    const COLORREF faces[] = {kLightGrey, RGB(0, 128, 255)};
    OpenDesktop();
    Check("every face", [&] {
        HWND d = Dialog();
        // The push buttons are smaller than their faces; the face covers them.
        RECT ok{};
        GetWindowRect(GetDlgItem(d, IDOK), &ok);
        EXPECT_LT(ok.bottom - ok.top, 28);
        for (COLORREF face : faces) {
            sim::gdi::SetSysColor(COLOR_BTNFACE, face);
            for (const Case& c : cases) {
                std::string what = "control " + std::to_string(c.id) + " state " +
                                   std::to_string(c.state) + " face " + std::to_string(face);
                sim::gdi::ClearScreen(kMarker);
                size_t objects = sim::gdi::LiveObjectCount();
                HWND button = GetDlgItem(d, c.id);
                DRAWITEMSTRUCT dis{};
                dis.CtlType = ODT_BUTTON;
                dis.CtlID = (UINT)c.id;
                dis.itemAction = ODA_DRAWENTIRE;
                dis.itemState = c.state;
                dis.hwndItem = button;
                dis.hDC = GetDC(button);
                GetClientRect(button, &dis.rcItem);
                SendMessage(d, WM_DRAWITEM, (WPARAM)c.id, (LPARAM)&dis);
                ReleaseDC(button, dis.hDC);
                EXPECT_EQ(sim::gdi::LiveObjectCount(), objects) << what;
                if (c.bitmap != 0) {
                    ExpectFace(d, c.id, c.bitmap, face, what);
                } else {
                    int w = 0, h = 0;
                    std::vector<BYTE> screen = sim::gdi::ScreenRgb(nullptr, &w, &h);
                    bool untouched = true;
                    for (size_t i = 0; i + 2 < screen.size(); i += 3) {
                        untouched =
                            untouched && screen[i] == 1 && screen[i + 1] == 2 && screen[i + 2] == 3;
                    }
                    EXPECT_TRUE(untouched) << what;
                }
            }
        }
    });
    sim::script::PressButton(IDCANCEL);
    Quit();
    EXPECT_EQ(Start(Machine{}), 0);
}

// The Lock command that the opening posts runs before the dialog appears (the
// platform shows a modal dialog once its queue is idle), so the face it paints
// through the hidden dialog's device context goes nowhere. The padlock the
// user sees is the button's own picture, which the opening sets from the same
// lock: the right one either way.
TEST(DialogButtonFaces, TheOpenedDialogShowsItsFacesAndTheLockPadlock) {
    for (const char* lock : {"0", "1"}) {
        SCOPED_TRACE(lock);
        Machine machine;
        machine.desktop = Target{"1", lock, "0", "1 2 3"};
        sim::script::Do([] { sim::gdi::ClearScreen(kMarker); });
        OpenDesktop();
        Check("opened", [lock] {
            HWND d = Dialog();
            COLORREF face = GetSysColor(COLOR_BTNFACE);
            // The focus starts on OK, the first control. Around the faces
            // lies the dialog's background.
            ExpectFace(d, IDOK, 116, face, "OK", face);
            ExpectFace(d, IDCANCEL, 121, face, "Cancel", face);
            ExpectFace(d, kReset, 117, face, "Reset", face);
            WORD padlock = std::string(lock) == "1" ? 122 : 123;
            WORD other = padlock == 122 ? 123 : 122;
            EXPECT_TRUE(ShowsPicture(d, kLock, padlock));
            EXPECT_FALSE(ShowsPicture(d, kLock, other));
            EXPECT_TRUE(SameBitmap(LockImage(d), padlock));
        });
        sim::script::PressButton(IDCANCEL);
        Quit();
        EXPECT_EQ(Start(machine), 0);
    }
}

TEST(DialogButtonFaces, TheLockCommandPaintsThePadlockAndSwapsTheButtonsPicture) {
    Machine machine;
    machine.desktop = Target{"1", "0", "0", "1 2 3"};
    size_t idle = 0;
    size_t opened = 0;
    sim::script::Do([&] { idle = sim::gdi::LiveObjectCount(); });
    OpenDesktop();
    for (WORD padlock : {122, 123, 122}) {
        sim::script::Do([&opened, padlock] {
            sim::gdi::SetSysColor(COLOR_BTNFACE, padlock == 123 ? RGB(255, 255, 0) : kLightGrey);
            sim::gdi::ClearScreen(kMarker);
            opened = sim::gdi::LiveObjectCount();
        });
        sim::script::ToggleCheckBox(kLock);
        Check("padlock " + std::to_string(padlock), [&, padlock] {
            HWND d = Dialog();
            EXPECT_EQ(correctionSettings.targets[Desktop].lock, padlock == 122 ? 1 : 0);
            ExpectFace(d, kLock, padlock, GetSysColor(COLOR_BTNFACE), "lock");
            // The button's own picture follows, the one it held before is gone.
            EXPECT_TRUE(SameBitmap(LockImage(d), padlock));
            EXPECT_EQ(sim::gdi::LiveObjectCount(), opened);
        });
    }
    sim::script::PressButton(IDOK);
    // The last picture went with the dialog.
    Check("closed", [&] { EXPECT_EQ(sim::gdi::LiveObjectCount(), idle); });
    Quit();
    EXPECT_EQ(Start(machine), 0);
    EXPECT_EQ(Stored(kUtilityKey, "GAMMA_LOCK"), "1");
}

// What one painting asks of GDI, call by call, where the screen cannot show
// it: the fill, then the mask work of eleven transfers in their order on
// (source, back, object, memory, save) = (dc2, dc3, dc4, dc5, dc6), the size
// through DPtoLP, the source given the dialog's mapping mode, and the clean-up
// that deletes every bitmap as it comes out and then the five device contexts
// in the order they were made, the source last.
// Fails if, in DrawTransparentBitmap, the last transfer (save back into the
// source, whose bitmap is deleted next) is removed, the SetMapMode or DPtoLP
// line is removed, or DeleteDC(back) and DeleteDC(source) trade places.
std::vector<std::string> ExpectedPainting(WORD bitmap, POINT at, SIZE size) {
    const std::string id = std::to_string(bitmap);
    const std::string xy = std::to_string(at.x) + "," + std::to_string(at.y);
    const std::string wh = std::to_string(size.cx) + "x" + std::to_string(size.cy);
    const std::string corner =
        std::to_string(at.x + size.cx) + "," + std::to_string(at.y + size.cy);
    auto blt = [&wh](const std::string& to, const std::string& toAt, const std::string& from,
                     const std::string& fromAt, const std::string& rop) {
        return "BitBlt(" + to + " " + toAt + " " + wh + " <- " + from + " " + fromAt + " " + rop +
               ") -> 1";
    };
    return {
        "GetDC(w1) -> dc1",
        // FillButtonBackground
        "LoadBitmap(" + id + ") -> bm1",
        "GetObject(bm1)",
        "CreateSolidBrush(RGB(192,192,192)) -> br1",
        "FillRect(dc1, " + xy + " " + corner + ", br1) -> 1",
        "DeleteObject(bm1) -> 1",
        "DeleteObject(br1) -> 1",
        // DrawTransparentBitmap
        "LoadBitmap(" + id + ") -> bm2",
        "CreateCompatibleDC(dc1) -> dc2",
        "SelectObject(dc2, bm2) -> stock bitmap",
        "GetObject(bm2)",
        "DPtoLP(dc2, 1 point " + std::to_string(size.cx) + "," + std::to_string(size.cy) +
            ") -> 1 " + std::to_string(size.cx) + "," + std::to_string(size.cy),
        "CreateCompatibleDC(dc1) -> dc3",
        "CreateCompatibleDC(dc1) -> dc4",
        "CreateCompatibleDC(dc1) -> dc5",
        "CreateCompatibleDC(dc1) -> dc6",
        "CreateBitmap(" + wh + ", planes 1, bits 1) -> bm3",
        "CreateBitmap(" + wh + ", planes 1, bits 1) -> bm4",
        "CreateCompatibleBitmap(dc1, " + wh + ") -> bm5",
        "CreateCompatibleBitmap(dc1, " + wh + ") -> bm6",
        "SelectObject(dc3, bm3) -> stock bitmap",
        "SelectObject(dc4, bm4) -> stock bitmap",
        "SelectObject(dc5, bm5) -> stock bitmap",
        "SelectObject(dc6, bm6) -> stock bitmap",
        "GetMapMode(dc1) -> 1",
        "SetMapMode(dc2, 1) -> 1",
        blt("dc6", "0,0", "dc2", "0,0", "SRCCOPY"),
        "SetBkColor(dc2, RGB(192,192,192)) -> RGB(255,255,255)",
        blt("dc4", "0,0", "dc2", "0,0", "SRCCOPY"),
        "SetBkColor(dc2, RGB(255,255,255)) -> RGB(192,192,192)",
        blt("dc3", "0,0", "dc4", "0,0", "NOTSRCCOPY"),
        blt("dc5", "0,0", "dc1", xy, "SRCCOPY"),
        blt("dc5", "0,0", "dc4", "0,0", "SRCAND"),
        blt("dc2", "0,0", "dc3", "0,0", "SRCAND"),
        blt("dc5", "0,0", "dc2", "0,0", "SRCPAINT"),
        blt("dc1", xy, "dc5", "0,0", "SRCCOPY"),
        blt("dc2", "0,0", "dc6", "0,0", "SRCCOPY"),
        "SelectObject(dc3, stock bitmap) -> bm3",
        "DeleteObject(bm3) -> 1",
        "SelectObject(dc4, stock bitmap) -> bm4",
        "DeleteObject(bm4) -> 1",
        "SelectObject(dc5, stock bitmap) -> bm5",
        "DeleteObject(bm5) -> 1",
        "SelectObject(dc6, stock bitmap) -> bm6",
        "DeleteObject(bm6) -> 1",
        "SelectObject(dc2, stock bitmap) -> bm2",
        "DeleteObject(bm2) -> 1",
        "DeleteDC(dc3) -> 1",
        "DeleteDC(dc4) -> 1",
        "DeleteDC(dc5) -> 1",
        "DeleteDC(dc6) -> 1",
        "DeleteDC(dc2) -> 1",
        "ReleaseDC(w1, dc1) -> 1",
    };
}

TEST(DialogButtonFaces, OnePaintingsGdiCallsInTheirOrder) {
    struct Case {
        int id;
        UINT state;
        WORD bitmap;
    };
    const Case cases[] = {{IDOK, 0, 118}, {kReset, ODS_SELECTED, 113}};
    OpenDesktop();
    Check("the record of a painting", [&] {
        HWND d = Dialog();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.bitmap);
            HWND button = GetDlgItem(d, c.id);
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_BUTTON;
            dis.CtlID = (UINT)c.id;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = c.state;
            dis.hwndItem = button;
            dis.hDC = GetDC(button);
            GetClientRect(button, &dis.rcItem);
            sim::gdi::StartCallRecord();
            SendMessage(d, WM_DRAWITEM, (WPARAM)c.id, (LPARAM)&dis);
            sim::gdi::StopCallRecord();
            ReleaseDC(button, dis.hDC);

            POINT at = ButtonOrigin(d, c.id);
            ScreenToClient(d, &at);
            HBITMAP bitmap = LoadBitmap(sim::ModuleInstance(), MAKEINTRESOURCE(c.bitmap));
            SIZE size = BitmapSize(bitmap);
            DeleteObject(bitmap);
            EXPECT_EQ(sim::gdi::CallRecord(), ExpectedPainting(c.bitmap, at, size));
        }
    });
    sim::script::PressButton(IDOK);
    Quit();
    EXPECT_EQ(Start(Machine{}), 0);
}

TEST(DialogButtonFaces, AMissingControlOrBitmapPaintsNothing) {
    struct Case {
        WORD bitmap;
        int control;
    };
    const Case cases[] = {{118, 4242}, {999, IDOK}, {0, IDOK}, {999, 4242}};
    OpenDesktop();
    Check("missing", [&] {
        HWND d = Dialog();
        for (const Case& c : cases) {
            std::string what = std::to_string(c.bitmap) + " on " + std::to_string(c.control);
            sim::gdi::ClearScreen(kMarker);
            size_t objects = sim::gdi::LiveObjectCount();
            HDC dc = GetDC(d);
            EXPECT_EQ(FillButtonBackground(d, dc, c.bitmap, c.control, RGB(9, 9, 9)), 0) << what;
            EXPECT_EQ(DrawTransparentBitmap(d, dc, c.bitmap, c.control, kLightGrey), 0) << what;
            PaintButtonFace(d, dc, c.bitmap, c.control);
            ReleaseDC(d, dc);
            EXPECT_EQ(sim::gdi::LiveObjectCount(), objects) << what;
            POINT at = ButtonOrigin(d, IDOK);
            EXPECT_EQ(sim::gdi::ScreenPixel(at.x + 5, at.y + 5), kMarker) << what;
            EXPECT_EQ(sim::gdi::ScreenPixel(0, 0), kMarker) << what;
        }
    });
    sim::script::PressButton(IDOK);
    Quit();
    EXPECT_EQ(Start(Machine{}), 0);
}

} // namespace
