// What a view draws with: a window handle, the canvas of the drawing under way, the pen
// and background colours and the fonts, and the drawing operations of views (lines,
// rectangles, ellipses, polygons, pixels, texts in their forms, glyph stamps). Outside a
// drawing the operations draw nothing, while texts can still be measured.
#pragma once

#include "host/draw/KvCanvas.h"
#include "host/draw/KvDrawTypes.h"
#include "host/draw/KvFont.h"
#include "host/pool/KvColor.h"
#include "host/text/KvResource.h"
#include "platform/win/WinDefs.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

class KvWindow {
public:
    explicit KvWindow(HWND window = nullptr);
    virtual ~KvWindow() = default;
    KvWindow(const KvWindow&) = delete;
    KvWindow& operator=(const KvWindow&) = delete;

    HWND WindowHandle() const noexcept { return window_; }
    void SetWindowHandle(HWND window) noexcept { window_ = window; }

    // ---- Drawing sessions ----
    // Draws on `canvas` (not owned) until EndDraw; a session inside a session (a picture of
    // a view taken while it paints) gives the outer canvas back at its end. The canvas
    // gets the window's colour, line width and clip-free state.
    void BeginDraw(KvCanvas& canvas);
    void EndDraw();
    // A drawing session on `canvas` for as long as it lives; the canvas drawn on before (a
    // picture taken while the window paints) comes back at its end.
    class DrawingOn {
    public:
        DrawingOn(KvWindow& window, KvCanvas& canvas) : window_(window), outer_(window.Canvas()) {
            window.BeginDraw(canvas);
        }
        DrawingOn(const DrawingOn&) = delete;
        DrawingOn& operator=(const DrawingOn&) = delete;
        ~DrawingOn() {
            window_.EndDraw();
            if (outer_ != nullptr) {
                window_.BeginDraw(*outer_);
            }
        }

    private:
        KvWindow& window_;
        KvCanvas* outer_;
    };
    KvCanvas* Canvas() const noexcept { return canvas_; }
    // Answers WM_PAINT: paints the window's dirty area through `draw` (given that area in
    // client coordinates) on a canvas over the window's surface. False when the window has
    // no surface (nothing was drawn; the window is validated all the same).
    bool PaintWindow(const std::function<void(const RECT& area)>& draw);

    // The size drawn on: the canvas' during a drawing, else the window's client area.
    int Width() const;
    int Height() const;
    // Asks for a repaint of the area (client coordinates); `erase` asks for the background
    // to be erased first. An empty area asks for nothing.
    void ExposeMe(int x, int y, int w, int h, bool erase);

    // ---- Colours and pen ----
    // The pen colour (no colour means the resource foreground); alpha 0 .. 1.
    void ForeColor(KvColor color, double alpha = 1.0);
    KvColor ForeColor() const noexcept { return foreColor_; }
    double ForeAlpha() const noexcept { return foreAlpha_; }
    // The colour behind outlined texts and inside text boxes (resource background at first).
    void BackColor(KvColor color);
    // No colour of its own means the background of the colours drawn with now (a control's
    // own, while it draws).
    KvColor BackColor() const {
        return backColor_.IsNoColor() ? ResourceColor(KvResource::KVCOLOR_BACKGROUND) : backColor_;
    }
    // The colour of a resource key (KvResource::Color).
    static KvColor ResourceColor(KvResource::ColorKey key);
    // The width of lines and outlines in pixels (at least 1).
    void LineWidth(int width);
    int LineWidth() const noexcept { return lineWidth_; }

    // ---- Fonts ----
    // The font texts are drawn and measured in (the view font at first).
    void SetFont(const KvFont& font) { font_ = font; }
    const KvFont& Font() const noexcept { return font_; }
    // The view's three fonts: data and axis labels, legends and detail boxes, group headers.
    void SetViewFont(const KvFont& font) { viewFont_ = font; }
    const KvFont& ViewFont() const noexcept { return viewFont_; }
    void SetLegendFont(const KvFont& font) { legendFont_ = font; }
    const KvFont& LegendFont() const noexcept { return legendFont_; }
    void SetHeaderFont(const KvFont& font) { headerFont_ = font; }
    const KvFont& HeaderFont() const noexcept { return headerFont_; }
    // The line height of the current font.
    int FontHeight() const;

    // ---- Shapes (pixel conventions: KvPoint) ----
    void DrawLine(int x0, int y0, int x1, int y1);
    void DrawPolyline(std::span<const KvPoint> points);
    void DrawRect(int x, int y, int w, int h);
    void FillRect(int x, int y, int w, int h);
    void DrawEllipse(int x, int y, int w, int h);
    void FillEllipse(int x, int y, int w, int h);
    // The circle in the box (x - r, y - r, 2r, 2r).
    void DrawCircle(int x, int y, int r);
    void FillCircle(int x, int y, int r);
    void DrawPolygon(std::span<const KvPoint> points);
    void FillPolygon(std::span<const KvPoint> points);
    void SetPixel(int x, int y);
    // Drawing stays inside the rectangle until ClearClip; a new clip replaces the last one.
    void SetClip(int x, int y, int w, int h);
    void ClearClip();
    // A glyph of KvGlyphShape's `style` and `radius` centred on (x, y), in `color`.
    void StampGlyph(int style, int x, int y, int radius, KvColor color);
    // The same glyph in `color` centred on each of `centres`, in order.
    void StampGlyphs(KvGlyph glyph, KvColor color, std::span<const KvPoint> centres);
    // Glyphs of several kinds in order (KvCanvas::StampList); a kind without a colour takes
    // the pen's.
    void StampGlyphList(std::span<const KvGlyphKind> kinds, std::span<const KvPlacedGlyph> glyphs);

    // ---- Texts (options: KvDrawOption bits) ----
    KvTextExtent MeasureString(std::string_view text) const;
    KvTextExtent MeasureString(std::string_view text, const KvFont& font) const;
    // The text in the current font, cut short with an ellipsis ("\u2026") where it is wider
    // than `width` pixels; an ellipsis alone where not even a character fits.
    std::string FitString(std::string_view text, int width) const;
    void DrawString(int x, int y, std::string_view text, int options = KVDRAW_LEFT);
    // Turned 90 degrees to read upward, as a Y axis title; by default centred on y with
    // its top (its left side on the screen) at x.
    void DrawRotString(int x, int y, std::string_view text,
                       int options = KVDRAW_CENTER | KVDRAW_TOP);
    // The text in a box of the background colour with a border in the pen colour, 2 pixels
    // of room around the text; the options place the text as in DrawString.
    void DrawBoxedString(int x, int y, std::string_view text,
                         int options = KVDRAW_CENTER | KVDRAW_TOP);
    // The text with a one-pixel halo of the background colour, readable over data.
    void DrawOutlinedString(int x, int y, std::string_view text, int options = KVDRAW_LEFT);

private:
    void ApplyPen();

    HWND window_;
    KvCanvas* canvas_ = nullptr;
    KvColor foreColor_;
    double foreAlpha_ = 1.0;
    KvColor backColor_;
    int lineWidth_ = 1;
    KvFont font_ = KvFont::ViewFont();
    KvFont viewFont_ = KvFont::ViewFont();
    KvFont legendFont_ = KvFont::LegendFont();
    KvFont headerFont_ = KvFont::HeaderFont();
};
