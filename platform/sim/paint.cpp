// The system's own painting on the simulated screen, in the 3-D look of the
// Windows 95 shell: window frames and captions, the dialog's background, and
// the faces of the predefined controls. Texts use the system's bitmap font
// (font.h). Owner-drawn buttons are left to their parent, as the platform
// leaves them.
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/sim/codepage.h"
#include "platform/sim/font.h"
#include "platform/sim/msgbox.h"
#include "platform/sim/gdi.h"
#include "platform/sim/resources.h"
#include "platform/sim/shell.h"
#include "platform/sim/system.h"
#include "platform/sim/ui.h"
#include "platform/sim/wm.h"

namespace sim::wm {

namespace {

COLORREF Sys(int index) {
    return GetSysColor(index);
}

// Window texts are in the ANSI code page of the user's language.
unsigned CodePage() {
    return sim::AnsiCodePageOf(GetUserDefaultLangID());
}

int TextWidth(const std::string& text) {
    return sim::font::TextWidth(text, CodePage());
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    return r;
}

RECT ClientOnScreen(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT origin = ClientOrigin(window);
    return RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

// What of the screen a window shows: its window rectangle within the client
// areas of all its ancestors; nothing while it or an ancestor is hidden.
RECT VisibleWindowArea(HWND window) {
    RECT area{};
    if (!IsShown(window) || !GetWindowRect(window, &area)) {
        return RECT{0, 0, 0, 0};
    }
    for (Window* w = Find(window); w != nullptr && w->parent != nullptr; w = Find(w->parent)) {
        area = Intersect(area, ClientOnScreen(w->parent));
    }
    return area;
}

// A copy of the screen to draw on instead of the screen itself: rows of R, G,
// B bytes, top row first.
struct Canvas {
    std::vector<BYTE>* rgb = nullptr;
    int width = 0;
    int height = 0;
};

// Draws in screen coordinates, within a clip rectangle: on the screen, or on
// a canvas of the screen's size when one is given.
class Painter {
  public:
    explicit Painter(const RECT& clip, Canvas canvas = {}) : clip_(clip), canvas_(canvas) {}

    void Pixel(int x, int y, COLORREF colour) const {
        if (x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom) {
            if (canvas_.rgb == nullptr) {
                sim::gdi::SetScreenPixel(x, y, colour);
            } else if (x >= 0 && y >= 0 && x < canvas_.width && y < canvas_.height) {
                size_t at = (static_cast<size_t>(y) * static_cast<size_t>(canvas_.width) +
                             static_cast<size_t>(x)) *
                            3;
                (*canvas_.rgb)[at] = GetRValue(colour);
                (*canvas_.rgb)[at + 1] = GetGValue(colour);
                (*canvas_.rgb)[at + 2] = GetBValue(colour);
            }
        }
    }
    void Fill(const RECT& r, COLORREF colour) const {
        if (canvas_.rgb == nullptr) {
            sim::gdi::FillScreenRect(Intersect(r, clip_), colour);
            return;
        }
        RECT area = Intersect(r, clip_);
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                Pixel(x, y, colour);
            }
        }
    }
    void HLine(int x0, int x1, int y, COLORREF colour) const {
        Fill(RECT{x0, y, x1, y + 1}, colour);
    }
    void VLine(int x, int y0, int y1, COLORREF colour) const {
        Fill(RECT{x, y0, x + 1, y1}, colour);
    }
    // A one-pixel frame: top and left in one colour, bottom and right in another.
    void Edge(const RECT& r, COLORREF topLeft, COLORREF bottomRight) const {
        HLine(r.left, r.right - 1, r.top, topLeft);
        VLine(r.left, r.top, r.bottom - 1, topLeft);
        HLine(r.left, r.right, r.bottom - 1, bottomRight);
        VLine(r.right - 1, r.top, r.bottom, bottomRight);
    }
    void Text(const std::string& text, int x, int y, COLORREF colour) const {
        sim::font::DrawText(
            text, x, y, [&](int px, int py) { Pixel(px, py, colour); }, CodePage());
    }
    // Grey text as the system shows a disabled control's: etched, white under grey.
    void DisabledText(const std::string& text, int x, int y) const {
        Text(text, x + 1, y + 1, Sys(COLOR_BTNHIGHLIGHT));
        Text(text, x, y, Sys(COLOR_GRAYTEXT));
    }
    void Bitmap(HBITMAP bitmap, int x, int y) const {
        BITMAP info{};
        if (GetObject(bitmap, sizeof info, &info) == 0) {
            return;
        }
        for (int j = 0; j < info.bmHeight; ++j) {
            for (int i = 0; i < info.bmWidth; ++i) {
                Pixel(x + i, y + j, sim::gdi::BitmapPixel(bitmap, i, j));
            }
        }
    }
    // A dotted focus rectangle, every other pixel inverted to black.
    void Focus(const RECT& r) const {
        for (int x = r.left; x < r.right; x += 2) {
            Pixel(x, r.top, 0);
            Pixel(x, r.bottom - 1, 0);
        }
        for (int y = r.top; y < r.bottom; y += 2) {
            Pixel(r.left, y, 0);
            Pixel(r.right - 1, y, 0);
        }
    }
    void Clip(const RECT& r) { clip_ = Intersect(clip_, r); }

  private:
    RECT clip_;
    Canvas canvas_;
};

// The raised 3-D edge of a button or a frame, two pixels wide.
void Raised(const Painter& p, const RECT& r) {
    p.Edge(r, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW));
    p.Edge(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, Sys(COLOR_BTNHIGHLIGHT),
           Sys(COLOR_BTNSHADOW));
}

// A push button's raised face: white and light grey above, grey and black below.
void ButtonEdge(const Painter& p, const RECT& r) {
    p.Edge(r, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW));
    p.Edge(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, Sys(COLOR_3DLIGHT),
           Sys(COLOR_BTNSHADOW));
}

// The sunken 3-D edge of an edit box, a check box or a client edge.
void Sunken(const Painter& p, const RECT& r) {
    p.Edge(r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    p.Edge(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, Sys(COLOR_3DDKSHADOW),
           Sys(COLOR_3DLIGHT));
}

// The checked look of a push-like button and the scroll bar's track: white
// and the button face in a checkerboard.
void Dither(const Painter& p, const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            p.Pixel(x, y, ((x + y) & 1) ? Sys(COLOR_BTNHIGHLIGHT) : Sys(COLOR_BTNFACE));
        }
    }
}

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// Pixel masks drawn from strings: rows of characters, '.' for nothing.
void Mask(const Painter& p, int x, int y, std::initializer_list<const char*> rows,
          const std::function<COLORREF(char)>& colourOf) {
    int j = 0;
    for (const char* row : rows) {
        for (int i = 0; row[i] != '\0'; ++i) {
            if (row[i] != '.') {
                p.Pixel(x + i, y + j, colourOf(row[i]));
            }
        }
        ++j;
    }
}

// ---------------------------------------------------------------------------
// Buttons.

void PaintPushButton(const Painter& p, Window* w, const RECT& r, bool down, bool focused) {
    bool isDefault = (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    p.Fill(r, Sys(COLOR_BTNFACE));
    RECT face = r;
    if (isDefault) {
        p.Edge(face, 0, 0);
        face = RECT{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
    }
    bool checked = (w->style & BS_PUSHLIKE) && w->check == BST_CHECKED;
    if (down || checked) {
        p.Edge(face, Sys(COLOR_3DDKSHADOW), Sys(COLOR_BTNHIGHLIGHT));
        p.Edge(RECT{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1},
               Sys(COLOR_BTNSHADOW), Sys(COLOR_3DLIGHT));
        if (checked && !down) {
            Dither(p, RECT{face.left + 2, face.top + 2, face.right - 2, face.bottom - 2});
        }
    } else {
        ButtonEdge(p, face);
    }
    int shift = down || checked ? 1 : 0;
    if ((w->style & BS_BITMAP) && w->image != nullptr && w->imageType == IMAGE_BITMAP) {
        BITMAP info{};
        GetObject(w->image, sizeof info, &info);
        Painter inner = p;
        inner.Clip(RECT{face.left + 2, face.top + 2, face.right - 2, face.bottom - 2});
        inner.Bitmap(static_cast<HBITMAP>(w->image),
                     face.left + (Width(face) - info.bmWidth) / 2 + shift,
                     face.top + (Height(face) - info.bmHeight) / 2 + shift);
    } else {
        int tw = TextWidth(w->text) - 1;
        int x = r.left + (Width(r) - tw) / 2 + shift;
        int y = r.top + (Height(r) - sim::font::kLineHeight) / 2 + shift;
        if (w->style & WS_DISABLED) {
            p.DisabledText(w->text, x, y);
        } else {
            p.Text(w->text, x, y, Sys(COLOR_BTNTEXT));
        }
    }
    if (focused) {
        p.Focus(RECT{face.left + 3, face.top + 3, face.right - 3, face.bottom - 3});
    }
}

void PaintCheckOrRadio(const Painter& p, Window* w, const RECT& r, bool radio, bool focused) {
    p.Fill(r, Sys(COLOR_BTNFACE));
    const int box = radio ? 12 : 13;
    int top = r.top + (Height(r) - box) / 2;
    int left = r.left;
    bool checked = w->check != BST_UNCHECKED;
    bool disabled = (w->style & WS_DISABLED) != 0;
    COLORREF inside = disabled || w->pushed ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW);
    if (radio) {
        // A ring: grey and black above, white and light grey below.
        static const char* const kRing[12] = {
            "....oooo....", "..oonnnnoo..", ".onniiiinno.", ".oniiiiiino.",
            "oniiiiiiiino", "oniiiiiiiino", "oniiiiiiiino", "oniiiiiiiino",
            ".oniiiiiino.", ".onniiiinno.", "..oonnnnoo..", "....oooo....",
        };
        for (int j = 0; j < box; ++j) {
            for (int i = 0; i < box; ++i) {
                bool upper = i + j < box - 1;
                switch (kRing[j][i]) {
                case 'o':
                    p.Pixel(left + i, top + j,
                            upper ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_BTNHIGHLIGHT));
                    break;
                case 'n':
                    p.Pixel(left + i, top + j, upper ? Sys(COLOR_3DDKSHADOW) : Sys(COLOR_3DLIGHT));
                    break;
                case 'i':
                    p.Pixel(left + i, top + j, inside);
                    break;
                default:
                    break;
                }
            }
        }
        if (checked) {
            Mask(p, left + 4, top + 4, {".##.", "####", "####", ".##."},
                 [&](char) { return disabled ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_BTNTEXT); });
        }
    } else {
        RECT b{left, top, left + box, top + box};
        Sunken(p, b);
        p.Fill(RECT{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2}, inside);
        if (checked) {
            Mask(p, b.left + 3, b.top + 3,
                 {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."},
                 [&](char) { return disabled ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_BTNTEXT); });
        }
    }
    int x = left + box + 4;
    int y = r.top + (Height(r) - sim::font::kLineHeight) / 2;
    if (disabled) {
        p.DisabledText(w->text, x, y);
    } else {
        p.Text(w->text, x, y, Sys(COLOR_BTNTEXT));
    }
    if (focused && !w->text.empty()) {
        int tw = TextWidth(w->text);
        p.Focus(RECT{x - 2, y, x + tw + 1, y + sim::font::kLineHeight});
    }
}

void PaintGroupBox(const Painter& p, Window* w, const RECT& r) {
    // An etched frame from the middle of the caption's line down.
    int top = r.top + sim::font::kLineHeight / 2;
    RECT frame{r.left, top, r.right, r.bottom};
    p.Edge(RECT{frame.left, frame.top, frame.right - 1, frame.bottom - 1}, Sys(COLOR_BTNSHADOW),
           Sys(COLOR_BTNSHADOW));
    p.Edge(RECT{frame.left + 1, frame.top + 1, frame.right, frame.bottom}, Sys(COLOR_BTNHIGHLIGHT),
           Sys(COLOR_BTNHIGHLIGHT));
    p.Edge(RECT{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1},
           Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW));
    if (!w->text.empty()) {
        int tw = TextWidth(w->text);
        p.Fill(RECT{r.left + 7, r.top, r.left + 9 + tw, r.top + sim::font::kLineHeight},
               Sys(COLOR_BTNFACE));
        p.Text(w->text, r.left + 8, r.top, Sys(COLOR_BTNTEXT));
    }
}

void PaintButton(const Painter& p, Window* w, const RECT& r) {
    bool focused = GetFocus() == w->handle;
    switch (w->style & BS_TYPEMASK) {
    case BS_OWNERDRAW:
        return; // the parent paints it
    case BS_GROUPBOX:
        PaintGroupBox(p, w, r);
        return;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        if (w->style & BS_PUSHLIKE) {
            PaintPushButton(p, w, r, w->pushed, focused);
        } else {
            PaintCheckOrRadio(p, w, r, false, focused);
        }
        return;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        if (w->style & BS_PUSHLIKE) {
            PaintPushButton(p, w, r, w->pushed, focused);
        } else {
            PaintCheckOrRadio(p, w, r, true, focused);
        }
        return;
    default:
        PaintPushButton(p, w, r, w->pushed, focused);
        return;
    }
}

// ---------------------------------------------------------------------------
// Statics, edit boxes and scroll bars.

// Draws an icon of a module's resources at its size, or at half of it when
// `half` (the notification area's small icons), through its mask.
void DrawIcon(const Painter& p, HINSTANCE instance, HICON icon, int x, int y, bool half) {
    WORD id = sim::ui::IconResourceId(icon);
    if (id == 0) {
        return;
    }
    std::optional<sim::ResourceData> group = sim::FindResourceData(instance, RT_GROUP_ICON, id);
    std::vector<sim::IconGroupEntry> entries;
    if (!group || !sim::ParseIconGroup(group->data, group->size, &entries) || entries.empty()) {
        return;
    }
    const sim::IconGroupEntry* best = &entries.front();
    for (const sim::IconGroupEntry& e : entries) {
        if (e.width == 32 && (best->width != 32 || e.bitCount > best->bitCount)) {
            best = &e;
        }
    }
    std::optional<sim::ResourceData> data = sim::FindResourceData(instance, RT_ICON, best->iconId);
    sim::IconImage image;
    if (!data || !sim::ParseIconImage(data->data, data->size, &image)) {
        return;
    }
    const sim::DibInfo& dib = image.color;
    int step = half ? 2 : 1;
    for (int j = 0; j < dib.height; j += step) {
        for (int i = 0; i < dib.width; i += step) {
            size_t at =
                static_cast<size_t>(j) * static_cast<size_t>(dib.width) + static_cast<size_t>(i);
            if (at < image.andMask.size() && image.andMask[at]) {
                continue;
            }
            BYTE index = at < dib.pixels.size() ? dib.pixels[at] : 0;
            if (index < dib.palette.size()) {
                const auto& q = dib.palette[index];
                p.Pixel(x + i / step, y + j / step, RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
            }
        }
    }
}

void PaintStatic(const Painter& p, Window* w, const RECT& r) {
    p.Fill(r, Sys(COLOR_BTNFACE));
    DWORD type = w->style & SS_TYPEMASK;
    if (type == SS_ICON) {
        DrawIcon(p, w->instance, static_cast<HICON>(w->image), r.left, r.top, false);
        return;
    }
    int tw = TextWidth(w->text) - 1;
    int x = r.left;
    if (type == SS_CENTER) {
        x = r.left + (Width(r) - tw) / 2;
    } else if (type == SS_RIGHT) {
        x = r.right - tw;
    }
    if (w->style & WS_DISABLED) {
        p.DisabledText(w->text, x, r.top);
    } else {
        p.Text(w->text, x, r.top, Sys(COLOR_WINDOWTEXT));
    }
}

void PaintEdit(const Painter& p, Window* w, const RECT& r) {
    bool disabled = (w->style & WS_DISABLED) != 0;
    // In a 3-D dialog a bordered edit box shows the sunken client edge.
    Sunken(p, r);
    RECT inside{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    p.Fill(inside, disabled ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW));
    Painter text = p;
    text.Clip(inside);
    int tw = TextWidth(w->text) - 1;
    int x = inside.left + 1;
    DWORD align = w->style & (ES_CENTER | ES_RIGHT);
    if (align == ES_CENTER) {
        x = inside.left + (Width(inside) - tw) / 2;
    } else if (align == ES_RIGHT) {
        x = inside.right - 1 - tw;
    }
    int y = inside.top - 1;
    bool focused = GetFocus() == w->handle;
    size_t from = std::min(std::min(w->selStart, w->selEnd), w->text.size());
    size_t to = std::min(std::max(w->selStart, w->selEnd), w->text.size());
    if (disabled) {
        text.Text(w->text, x, y, Sys(COLOR_GRAYTEXT));
        return;
    }
    text.Text(w->text, x, y, Sys(COLOR_WINDOWTEXT));
    if (focused && from < to) {
        // The selection in the highlight colours.
        int sx = x + TextWidth(w->text.substr(0, from));
        std::string selected = w->text.substr(from, to - from);
        text.Fill(RECT{sx - 1, y + 1, sx + TextWidth(selected), y + sim::font::kLineHeight},
                  Sys(COLOR_HIGHLIGHT));
        text.Text(selected, sx, y, Sys(COLOR_HIGHLIGHTTEXT));
    } else if (focused) {
        int cx = x + TextWidth(w->text.substr(0, from)) - 1;
        text.VLine(cx, y + 1, y + sim::font::kLineHeight - 1, Sys(COLOR_WINDOWTEXT));
    }
}

// An arrow button of a horizontal scroll bar.
void PaintArrowButton(const Painter& p, const RECT& r, bool left, bool enabled) {
    p.Fill(r, Sys(COLOR_BTNFACE));
    ButtonEdge(p, r);
    int cx = r.left + Width(r) / 2;
    int cy = r.top + Height(r) / 2;
    auto draw = [&](int dx, int dy, COLORREF colour) {
        for (int i = 0; i < 4; ++i) {
            int x = left ? cx - 2 + i : cx + 1 - i;
            p.VLine(x + dx, cy - i + dy, cy + i + 1 + dy, colour);
        }
    };
    if (enabled) {
        draw(0, 0, Sys(COLOR_BTNTEXT));
    } else {
        draw(1, 1, Sys(COLOR_BTNHIGHLIGHT));
        draw(0, 0, Sys(COLOR_GRAYTEXT));
    }
}

void PaintScrollBar(const Painter& p, Window* w, const RECT& r) {
    const ScrollData& s = w->scroll[SB_CTL];
    bool vertical = (w->style & SBS_VERT) != 0;
    if (vertical) {
        // Only horizontal bars are drawn in detail; a vertical one shows its track.
        Dither(p, r);
        return;
    }
    int arrow = std::min(Height(r), Width(r) / 2);
    bool leftEnabled = (s.arrows & ESB_DISABLE_LEFT) == 0 && (w->style & WS_DISABLED) == 0;
    bool rightEnabled = (s.arrows & ESB_DISABLE_RIGHT) == 0 && (w->style & WS_DISABLED) == 0;
    PaintArrowButton(p, RECT{r.left, r.top, r.left + arrow, r.bottom}, true, leftEnabled);
    PaintArrowButton(p, RECT{r.right - arrow, r.top, r.right, r.bottom}, false, rightEnabled);
    RECT track{r.left + arrow, r.top, r.right - arrow, r.bottom};
    Dither(p, track);
    // A bar with both arrows disabled, or an empty range, shows no thumb.
    if (!leftEnabled && !rightEnabled) {
        return;
    }
    int low = std::min(s.min, s.max);
    int high = std::max(s.min, s.max);
    int length = Width(track);
    int thumb = std::min(arrow, length);
    if (high == low || length <= thumb) {
        return;
    }
    long long offset = static_cast<long long>(s.pos - low) * (length - thumb) / (high - low);
    RECT t{track.left + static_cast<int>(offset), track.top,
           track.left + static_cast<int>(offset) + thumb, track.bottom};
    p.Fill(t, Sys(COLOR_BTNFACE));
    ButtonEdge(p, t);
}

} // namespace

// ---------------------------------------------------------------------------

bool VisibleClientArea(HWND window, RECT* area) {
    Window* w = Find(window);
    if (w == nullptr) {
        return false;
    }
    *area = RECT{0, 0, 0, 0};
    if (!IsShown(window) || w->destroying) {
        return true;
    }
    RECT r = ClientOnScreen(window);
    for (Window* a = w; a->parent != nullptr; a = Find(a->parent)) {
        if (Find(a->parent) == nullptr) {
            break;
        }
        r = Intersect(r, ClientOnScreen(a->parent));
    }
    *area = r;
    return true;
}

namespace {

// A top-level window's frame and caption at `r` (screen pixels), its client
// area filled with `background`.
void PaintFrameAt(const Painter& p, const RECT& r, DWORD style, DWORD exStyle,
                  const std::string& text, bool active, COLORREF background) {
    int border = 0, caption = 0;
    FrameMetrics(style, exStyle, &border, &caption);
    if (border >= 2) {
        Raised(p, r);
        for (int i = 2; i < border; ++i) {
            p.Edge(RECT{r.left + i, r.top + i, r.right - i, r.bottom - i}, Sys(COLOR_BTNFACE),
                   Sys(COLOR_BTNFACE));
        }
    } else if (border == 1) {
        p.Edge(r, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
    }
    if (caption > 0) {
        RECT bar{r.left + border, r.top + border, r.right - border, r.top + border + caption - 1};
        p.Fill(bar, Sys(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        p.HLine(bar.left, bar.right, bar.bottom, Sys(COLOR_BTNFACE));
        COLORREF colour = Sys(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
        Painter title = p;
        title.Clip(RECT{bar.left, bar.top, bar.right - 20, bar.bottom});
        int y = bar.top + (Height(bar) - sim::font::kLineHeight) / 2 + 1;
        // The caption's font is bold: each stroke twice, a pixel apart.
        title.Text(text, bar.left + 3, y, colour);
        title.Text(text, bar.left + 4, y, colour);
        if (style & WS_SYSMENU) {
            RECT close{bar.right - 18, bar.top + 2, bar.right - 2, bar.top + 16};
            p.Fill(close, Sys(COLOR_BTNFACE));
            ButtonEdge(p, close);
            Mask(p, close.left + 4, close.top + 3,
                 {"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.",
                  "##....##"},
                 [](char) { return Sys(COLOR_BTNTEXT); });
        }
    }
    p.Fill(RECT{r.left + border, r.top + border + caption, r.right - border, r.bottom - border},
           background);
}

} // namespace

void PaintFrame(HWND window) {
    Window* w = Find(window);
    if (w == nullptr || w->parent != nullptr || !IsShown(window)) {
        return;
    }
    // Dialogs have the button face as their background; other windows the
    // window colour.
    PaintFrameAt(Painter(w->rect), w->rect, w->style, w->exStyle, w->text, S().active == window,
                 Sys(w->kind == Kind::Dialog ? COLOR_BTNFACE : COLOR_WINDOW));
}

namespace {

// The taskbar along the bottom of the screen; false when the work area leaves
// no room for one.
bool TaskbarRect(RECT* bar) {
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    if (work.bottom >= height || work.bottom <= 0) {
        return false;
    }
    *bar = RECT{0, work.bottom, width, height};
    return true;
}

// The notification area's sunken field at the right of the taskbar: 20
// pixels an icon, the first icon 5 pixels in.
RECT TrayField(const RECT& bar) {
    int field = 8 + 20 * static_cast<int>(sim::shell::TrayIcons().size());
    return RECT{bar.right - 3 - field, bar.top + 4, bar.right - 3, bar.bottom - 2};
}

} // namespace

void PaintTaskbar() {
    RECT bar{};
    if (!TaskbarRect(&bar)) {
        return; // no taskbar along the bottom
    }
    Painter p(bar);
    p.Fill(bar, Sys(COLOR_BTNFACE));
    p.HLine(bar.left, bar.right, bar.top, Sys(COLOR_3DLIGHT));
    p.HLine(bar.left, bar.right, bar.top + 1, Sys(COLOR_BTNHIGHLIGHT));
    RECT start{2, bar.top + 4, 56, bar.bottom - 2};
    ButtonEdge(p, start);
    int textY = start.top + (Height(start) - sim::font::kLineHeight) / 2 + 1;
    p.Text("Start", start.left + 14, textY, Sys(COLOR_BTNTEXT));
    p.Text("Start", start.left + 15, textY, Sys(COLOR_BTNTEXT));
    // The notification area: a sunken field at the right with the small icons.
    const auto& icons = sim::shell::TrayIcons();
    RECT tray = TrayField(bar);
    p.Edge(tray, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    int x = tray.left + 5;
    for (const sim::shell::TrayIcon& icon : icons) {
        Window* owner = Find(icon.window);
        DrawIcon(p, owner != nullptr ? owner->instance : nullptr, icon.icon, x,
                 tray.top + (Height(tray) - 16) / 2, true);
        x += 20;
    }
}

void ExposeScreen(const RECT& area, HWND except) {
    sim::gdi::FillScreenRect(area, Sys(COLOR_BACKGROUND));
    PaintTaskbar();
    for (HWND top : std::vector<HWND>(S().topLevel)) {
        Window* w = Find(top);
        if (top == except || w == nullptr || !IsShown(top) || w->destroying) {
            continue;
        }
        RECT overlap = Intersect(area, w->rect);
        if (Width(overlap) > 0 && Height(overlap) > 0) {
            PaintFrame(top);
            for (HWND child : w->children) {
                if (Window* c = Find(child)) {
                    c->invalid = true;
                }
            }
        }
    }
}

void PaintControl(HWND control) {
    Window* w = Find(control);
    if (w == nullptr) {
        return;
    }
    RECT r{};
    GetWindowRect(control, &r);
    Painter p(VisibleWindowArea(control));
    switch (w->kind) {
    case Kind::Button:
        PaintButton(p, w, r);
        break;
    case Kind::Static:
        PaintStatic(p, w, r);
        break;
    case Kind::Edit:
        PaintEdit(p, w, r);
        break;
    case Kind::ScrollBar:
        PaintScrollBar(p, w, r);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// What lies above the windows while it is open: the popup menu, message boxes
// and the tray icon's tooltip. The system saves the screen under them and puts
// it back when they close; here they are painted onto a copy of the screen
// only, for a picture of what the monitor shows.

namespace {

// A menu item's or button's text as shown: "&" underlines the next character
// ("&&" is one "&"); *underline gets the byte index of that character or npos.
std::string Mnemonic(const std::string& text, size_t* underline) {
    std::string shown;
    *underline = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && *underline == std::string::npos) {
                *underline = shown.size();
            }
        }
        shown += text[i];
    }
    return shown;
}

void TextWithMnemonic(const Painter& p, const std::string& text, int x, int y, COLORREF colour) {
    size_t underline = 0;
    std::string shown = Mnemonic(text, &underline);
    p.Text(shown, x, y, colour);
    if (underline != std::string::npos) {
        int from = x + TextWidth(shown.substr(0, underline));
        int to = x + TextWidth(shown.substr(0, underline + 1)) - 1;
        p.HLine(from, to, y + sim::font::kAscent + 1, colour);
    }
}

constexpr int kMenuItemHeight = 18;
constexpr int kMenuSeparatorHeight = 9;
constexpr int kMenuTextLeft = 18; // the check mark's column comes first

bool IsSeparator(const sim::ui::MenuItemRecord& item) {
    return (item.flags & MF_SEPARATOR) != 0 || (item.text.empty() && item.id == 0);
}

// Where TrackPopupMenu puts a menu of this size: at the point as the flags
// align it, flipped to the other side of the point where it would leave the
// screen, and kept on the screen.
RECT MenuRect(const sim::ui::TrackedMenu& menu, int width, int height) {
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int x = menu.x;
    int y = menu.y;
    if (menu.flags & TPM_RIGHTALIGN) {
        x -= width;
    } else if (menu.flags & TPM_CENTERALIGN) {
        x -= width / 2;
    }
    if (menu.flags & TPM_BOTTOMALIGN) {
        y -= height;
    } else if (menu.flags & TPM_VCENTERALIGN) {
        y -= height / 2;
    }
    if (x + width > screenWidth) {
        x = menu.x - width;
    }
    if (y + height > screenHeight) {
        y = menu.y - height;
    }
    x = std::max(0, std::min(x, screenWidth - width));
    y = std::max(0, std::min(y, screenHeight - height));
    return RECT{x, y, x + width, y + height};
}

RECT PaintMenu(const Painter& p, const sim::ui::TrackedMenu& menu) {
    int textWidth = 0;
    int height = 6;
    for (const sim::ui::MenuItemRecord& item : menu.items) {
        if (IsSeparator(item)) {
            height += kMenuSeparatorHeight;
            continue;
        }
        size_t underline = 0;
        std::string shown = Mnemonic(item.text, &underline);
        size_t tab = shown.find('\t');
        int width = TextWidth(shown.substr(0, tab));
        if (tab != std::string::npos) {
            width += 12 + TextWidth(shown.substr(tab + 1));
        }
        textWidth = std::max(textWidth, width);
        height += kMenuItemHeight;
    }
    RECT r = MenuRect(menu, kMenuTextLeft + textWidth + 20 + 6, height);
    Painter menuPainter = p;
    menuPainter.Clip(r);
    menuPainter.Fill(r, Sys(COLOR_MENU));
    Raised(menuPainter, r);
    int y = r.top + 3;
    for (const sim::ui::MenuItemRecord& item : menu.items) {
        if (IsSeparator(item)) {
            int middle = y + kMenuSeparatorHeight / 2;
            menuPainter.HLine(r.left + 4, r.right - 4, middle - 1, Sys(COLOR_BTNSHADOW));
            menuPainter.HLine(r.left + 4, r.right - 4, middle, Sys(COLOR_BTNHIGHLIGHT));
            y += kMenuSeparatorHeight;
            continue;
        }
        int textY = y + (kMenuItemHeight - sim::font::kLineHeight) / 2 + 1;
        int x = r.left + 3 + kMenuTextLeft;
        std::string label = item.text;
        std::string accelerator;
        if (size_t tab = label.find('\t'); tab != std::string::npos) {
            accelerator = label.substr(tab + 1);
            label = label.substr(0, tab);
        }
        bool grey = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        auto draw = [&](int dx, COLORREF colour) {
            TextWithMnemonic(menuPainter, label, x + dx, textY + dx, colour);
            if (!accelerator.empty()) {
                menuPainter.Text(accelerator, r.right - 3 - 20 - TextWidth(accelerator) + dx,
                                 textY + dx, colour);
            }
        };
        if (grey) {
            draw(1, Sys(COLOR_BTNHIGHLIGHT));
            draw(0, Sys(COLOR_GRAYTEXT));
        } else {
            draw(0, Sys(COLOR_MENUTEXT));
        }
        if (item.flags & MF_CHECKED) {
            Mask(menuPainter, r.left + 7, y + 5,
                 {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."},
                 [&](char) { return Sys(grey ? COLOR_GRAYTEXT : COLOR_MENUTEXT); });
        }
        if (!item.submenu.empty()) {
            int ax = r.right - 12;
            int ay = y + kMenuItemHeight / 2;
            for (int i = 0; i < 4; ++i) {
                menuPainter.VLine(ax + i, ay - 3 + i, ay + 4 - i, Sys(COLOR_MENUTEXT));
            }
        }
        y += kMenuItemHeight;
    }
    return r;
}

// The message box icons, 32 pixels square, drawn from their shapes.
void PaintBoxIcon(const Painter& p, UINT icon, int left, int top) {
    const COLORREF black = RGB(0, 0, 0);
    const COLORREF white = RGB(255, 255, 255);
    auto inEllipse = [](double x, double y, double cx, double cy, double rx, double ry) {
        double dx = (x - cx) / rx;
        double dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    for (int j = 0; j < 32; ++j) {
        for (int i = 0; i < 32; ++i) {
            double x = i + 0.5;
            double y = j + 0.5;
            bool inside = false;
            bool outline = false;
            COLORREF fill = white;
            switch (icon) {
            case MB_ICONEXCLAMATION: {
                // A yellow triangle standing on its base.
                double half = (y - 2) * 0.5;
                inside = y >= 2 && y <= 30 && std::abs(x - 16) <= half;
                outline = inside && (y > 28.5 || std::abs(x - 16) > half - 1.5);
                fill = RGB(255, 255, 0);
                break;
            }
            case MB_ICONHAND:
                // A red disc.
                inside = inEllipse(x, y, 16, 16, 15, 15);
                outline = inside && !inEllipse(x, y, 16, 16, 13.8, 13.8);
                fill = RGB(255, 0, 0);
                break;
            default: {
                // A white speech balloon with its tail at the bottom left.
                bool body = inEllipse(x, y, 16, 13, 15, 12);
                bool tail = y >= 20 && y <= 31 && x >= 6 && x <= 6 + (31 - y) * 0.8 &&
                            x >= 6 + (y - 20) * 0.2;
                inside = body || tail;
                outline = inside && !inEllipse(x, y, 16, 13, 13.8, 10.8) &&
                          !(tail && !body && x > 7.2 + (y - 20) * 0.2 && x < 5 + (31 - y) * 0.8 &&
                            y < 30);
                break;
            }
            }
            if (inside) {
                p.Pixel(left + i, top + j, outline ? black : fill);
            }
        }
    }
    switch (icon) {
    case MB_ICONEXCLAMATION:
        p.Fill(RECT{left + 15, top + 10, left + 18, top + 22}, black);
        p.Fill(RECT{left + 15, top + 24, left + 18, top + 27}, black);
        break;
    case MB_ICONHAND:
        for (int k = 0; k < 14; ++k) {
            for (int w = 0; w < 3; ++w) {
                p.Pixel(left + 9 + k + w, top + 9 + k, white);
                p.Pixel(left + 22 - k + w, top + 9 + k, white);
            }
        }
        break;
    case MB_ICONQUESTION:
        Mask(p, left + 11, top + 4,
             {"..######..", ".###..###.", "###....###", "###....###", ".......###", "......###.",
              ".....###..", "....###...", "....###...", "....###...", "..........", "....###...",
              "....###..."},
             [](char) { return RGB(0, 0, 255); });
        break;
    default:
        p.Fill(RECT{left + 14, top + 5, left + 18, top + 9}, RGB(0, 0, 255));
        p.Fill(RECT{left + 14, top + 11, left + 18, top + 22}, RGB(0, 0, 255));
        p.Fill(RECT{left + 12, top + 11, left + 14, top + 13}, RGB(0, 0, 255));
        p.Fill(RECT{left + 12, top + 20, left + 20, top + 22}, RGB(0, 0, 255));
        break;
    }
}

std::vector<std::string> BoxButtons(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {"OK", "Cancel"};
    case MB_ABORTRETRYIGNORE:
        return {"&Abort", "&Retry", "&Ignore"};
    case MB_YESNOCANCEL:
        return {"&Yes", "&No", "Cancel"};
    case MB_YESNO:
        return {"&Yes", "&No"};
    case MB_RETRYCANCEL:
        return {"&Retry", "Cancel"};
    default:
        return {"OK"};
    }
}

// A message box as the system lays it out: icon and text side by side, the
// buttons centred below, the whole box centred on the work area.
RECT PaintMessageBox(const Painter& p, const sim::msgbox::Box& box) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : box.text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    lines.push_back(line);
    int textWidth = 0;
    for (const std::string& l : lines) {
        textWidth = std::max(textWidth, TextWidth(l));
    }
    const int lineHeight = sim::font::kLineHeight;
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    UINT icon = box.type & MB_ICONMASK;
    bool hasIcon = icon == MB_ICONHAND || icon == MB_ICONQUESTION || icon == MB_ICONEXCLAMATION ||
                   icon == MB_ICONASTERISK;
    std::vector<std::string> buttons = BoxButtons(box.type);
    const int buttonWidth = 75;
    const int buttonHeight = 23;
    const int gap = 6;
    int row = static_cast<int>(buttons.size()) * (buttonWidth + gap) - gap;
    int textLeft = hasIcon ? 12 + 32 + 14 : 14;
    int top = hasIcon ? std::max(0, 12 + (32 - textHeight) / 2) : 14;
    int contentBottom = std::max(top + textHeight, hasIcon ? 12 + 32 : 0);
    int clientWidth = std::max({textLeft + textWidth + 14, row + 24, TextWidth(box.caption) + 40});
    int clientHeight = contentBottom + 14 + buttonHeight + 12;

    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD exStyle = WS_EX_DLGMODALFRAME;
    int border = 0, caption = 0;
    FrameMetrics(style, exStyle, &border, &caption);
    int width = clientWidth + 2 * border;
    int height = clientHeight + 2 * border + caption;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    int x = std::max(0, work.left + (Width(work) - width) / 2);
    int y = std::max(0, work.top + (Height(work) - height) / 2);
    RECT r{x, y, x + width, y + height};
    Painter boxPainter = p;
    boxPainter.Clip(r);
    PaintFrameAt(boxPainter, r, style, exStyle, box.caption, true, Sys(COLOR_BTNFACE));
    int cx = r.left + border;
    int cy = r.top + border + caption;
    if (hasIcon) {
        PaintBoxIcon(boxPainter, icon, cx + 12, cy + 12);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        boxPainter.Text(lines[i], cx + textLeft, cy + top + lineHeight * static_cast<int>(i),
                        Sys(COLOR_WINDOWTEXT));
    }
    int bx = cx + (clientWidth - row) / 2;
    int by = cy + contentBottom + 14;
    int defaultButton = static_cast<int>((box.type & MB_DEFMASK) >> 8);
    if (defaultButton >= static_cast<int>(buttons.size())) {
        defaultButton = 0;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        RECT b{bx, by, bx + buttonWidth, by + buttonHeight};
        boxPainter.Fill(b, Sys(COLOR_BTNFACE));
        RECT face = b;
        bool isDefault = static_cast<int>(i) == defaultButton;
        if (isDefault) {
            boxPainter.Edge(face, 0, 0);
            face = RECT{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
        }
        ButtonEdge(boxPainter, face);
        size_t underline = 0;
        int tw = TextWidth(Mnemonic(buttons[i], &underline)) - 1;
        TextWithMnemonic(boxPainter, buttons[i], b.left + (buttonWidth - tw) / 2,
                         b.top + (buttonHeight - lineHeight) / 2, Sys(COLOR_BTNTEXT));
        if (isDefault) {
            boxPainter.Focus(RECT{face.left + 3, face.top + 3, face.right - 3, face.bottom - 3});
        }
        bx += buttonWidth + gap;
    }
    return r;
}

// The tray icon's tip in a pale box by the pointer: above it when the taskbar
// leaves no room below.
RECT PaintTooltip(const Painter& p, const std::string& tip, POINT pointer) {
    int width = TextWidth(tip) + 6;
    int height = sim::font::kLineHeight + 4;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int x = std::max(0, std::min(static_cast<int>(pointer.x), screenWidth - width));
    int y = pointer.y + 20;
    if (y + height > screenHeight) {
        y = pointer.y - height - 4;
    }
    y = std::max(0, y);
    RECT r{x, y, x + width, y + height};
    p.Fill(r, Sys(COLOR_INFOBK));
    p.Edge(r, Sys(COLOR_INFOTEXT), Sys(COLOR_INFOTEXT));
    p.Text(tip, r.left + 3, r.top + 2, Sys(COLOR_INFOTEXT));
    return r;
}

// The tray icon under the pointer, or null.
const sim::shell::TrayIcon* IconUnderPointer(POINT pointer) {
    RECT bar{};
    if (!TaskbarRect(&bar)) {
        return nullptr;
    }
    RECT field = TrayField(bar);
    if (pointer.y < field.top || pointer.y >= field.bottom || pointer.x < field.left + 3 ||
        pointer.x >= field.right - 3) {
        return nullptr;
    }
    size_t index = static_cast<size_t>((pointer.x - field.left - 3) / 20);
    const auto& icons = sim::shell::TrayIcons();
    return index < icons.size() ? &icons[index] : nullptr;
}

} // namespace

std::vector<Overlay> PaintOverlays(std::vector<BYTE>* rgb, int width, int height) {
    std::vector<Overlay> painted;
    if (rgb == nullptr || width <= 0 || height <= 0 ||
        rgb->size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
        return painted;
    }
    Painter p(RECT{0, 0, width, height}, Canvas{rgb, width, height});
    // The boxes still waiting for their answer, oldest first; each has its
    // modal loop among the frames.
    std::vector<const sim::msgbox::Box*> waiting;
    for (const sim::msgbox::Box& box : sim::msgbox::Shown()) {
        if (box.result == 0) {
            waiting.push_back(&box);
        }
    }
    size_t boxFrames = 0;
    for (const Frame* frame : S().frames) {
        boxFrames += frame->kind == Frame::Kind::MessageBox;
    }
    size_t nextBox = waiting.size() - std::min(waiting.size(), boxFrames);
    for (const Frame* frame : S().frames) {
        if (frame->kind == Frame::Kind::Menu && !sim::ui::TrackedMenus().empty()) {
            painted.push_back({Overlay::Kind::Menu, PaintMenu(p, sim::ui::TrackedMenus().back())});
        } else if (frame->kind == Frame::Kind::MessageBox && nextBox < waiting.size()) {
            painted.push_back({Overlay::Kind::MessageBox, PaintMessageBox(p, *waiting[nextBox])});
            ++nextBox;
        }
    }
    // The scripted user's clicks in a menu, box or dialog leave the pointer
    // where it was: on the icon only a pointer that rests there with nothing
    // modal open is hovering.
    POINT pointer{};
    GetCursorPos(&pointer);
    if (S().frames.empty()) {
        if (const sim::shell::TrayIcon* icon = IconUnderPointer(pointer);
            icon != nullptr && !icon->tip.empty()) {
            painted.push_back({Overlay::Kind::Tooltip, PaintTooltip(p, icon->tip, pointer)});
        }
    }
    return painted;
}

} // namespace sim::wm
