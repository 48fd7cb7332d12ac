// The system's own painting on the simulated screen, in the 3-D look of the
// Windows 95 shell: window frames and captions, the dialog's background, and
// the faces of the predefined controls. Texts use the system's bitmap font
// (font.h). Owner-drawn buttons are left to their parent, as the platform
// leaves them.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/sim/codepage.h"
#include "platform/sim/font.h"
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

// Draws on the screen in screen coordinates, within a clip rectangle.
class Painter {
  public:
    explicit Painter(const RECT& clip) : clip_(clip) {}

    void Pixel(int x, int y, COLORREF colour) const {
        if (x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom) {
            sim::gdi::SetScreenPixel(x, y, colour);
        }
    }
    void Fill(const RECT& r, COLORREF colour) const {
        sim::gdi::FillScreenRect(Intersect(r, clip_), colour);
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

void PaintFrame(HWND window) {
    Window* w = Find(window);
    if (w == nullptr || w->parent != nullptr || !IsShown(window)) {
        return;
    }
    RECT r = w->rect;
    Painter p(r);
    int border = 0, caption = 0;
    FrameMetrics(w->style, w->exStyle, &border, &caption);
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
        bool active = S().active == window;
        p.Fill(bar, Sys(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        p.HLine(bar.left, bar.right, bar.bottom, Sys(COLOR_BTNFACE));
        COLORREF text = Sys(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
        Painter title = p;
        title.Clip(RECT{bar.left, bar.top, bar.right - 20, bar.bottom});
        int y = bar.top + (Height(bar) - sim::font::kLineHeight) / 2 + 1;
        // The caption's font is bold: each stroke twice, a pixel apart.
        title.Text(w->text, bar.left + 3, y, text);
        title.Text(w->text, bar.left + 4, y, text);
        if (w->style & WS_SYSMENU) {
            RECT close{bar.right - 18, bar.top + 2, bar.right - 2, bar.top + 16};
            p.Fill(close, Sys(COLOR_BTNFACE));
            ButtonEdge(p, close);
            Mask(p, close.left + 4, close.top + 3,
                 {"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.",
                  "##....##"},
                 [](char) { return Sys(COLOR_BTNTEXT); });
        }
    }
    RECT client = ClientOnScreen(window);
    // Dialogs have the button face as their background; other windows the
    // window colour.
    p.Fill(client, Sys(w->kind == Kind::Dialog ? COLOR_BTNFACE : COLOR_WINDOW));
}

void PaintTaskbar() {
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    if (work.bottom >= height || work.bottom <= 0) {
        return; // no taskbar along the bottom
    }
    RECT bar{0, work.bottom, width, height};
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
    int field = 8 + 20 * static_cast<int>(icons.size());
    RECT tray{bar.right - 3 - field, bar.top + 4, bar.right - 3, bar.bottom - 2};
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

} // namespace sim::wm
