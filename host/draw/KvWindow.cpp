/*
 * Sends view drawing to canvas_, which is set only during a drawing session (BeginDraw to EndDraw,
 * PaintWindow, or DrawingOn); each drawing call does nothing while it is null. The pen colour,
 * alpha and line width live in the window, and ApplyPen pushes them to the canvas at BeginDraw and
 * at every change, so a new canvas starts with the current pen. Colours the window has not set
 * come from KvViewColors::Current, so a control's open Scope changes them. Texts use font_ and are
 * measured by the canvas or by Pango.
 */
#include "host/draw/KvWindow.h"

#include "host/draw/KvCairoCanvas.h"
#include "host/draw/KvPangoText.h"
#include "host/draw/KvViewColors.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The foreground is resolved from the colours current at construction. backColor_ stays no colour,
// so BackColor() resolves it at each call.
KvWindow::KvWindow(HWND window)
    : window_(window), foreColor_(ResourceColor(KvResource::KVCOLOR_FOREGROUND)),
      backColor_(KvColor::nocolor) {}

void KvWindow::BeginDraw(KvCanvas& canvas) {
    canvas_ = &canvas;
    // Without this the new canvas would draw in its own default colour and width.
    ApplyPen();
}

void KvWindow::EndDraw() {
    canvas_ = nullptr;
}

bool KvWindow::PaintWindow(const std::function<void(const RECT& area)>& draw) {
    PAINTSTRUCT paint;
    // Every BeginPaint is matched by EndPaint, even when no cairo context is found; the dirty area
    // is then validated with nothing drawn.
    HDC dc = BeginPaint(window_, &paint);
    cairo_t* cr = dc != nullptr ? DcCairo(dc) : nullptr;
    if (cr == nullptr) {
        EndPaint(window_, &paint);
        return false;
    }
    RECT client;
    GetClientRect(window_, &client);
    KvCanvas* outer = canvas_;
    // Restores the outer canvas and ends the paint on every exit, including a throw from `draw`.
    // Without it, canvas_ would point at the destroyed local canvas.
    struct Session {
        KvWindow& window;
        KvCanvas* outer;
        HWND hwnd;
        const PAINTSTRUCT& paint;
        ~Session() {
            window.canvas_ = outer;
            EndPaint(hwnd, &paint);
        }
    };
    // The canvas must be gone (its drawing handed back to cairo) before EndPaint.
    Session session{*this, outer, window_, paint};
    KvCairoCanvas canvas(cr, client.right - client.left, client.bottom - client.top);
    BeginDraw(canvas);
    // `draw` gets only the dirty rectangle, while the canvas covers the whole client area.
    draw(paint.rcPaint);
    return true;
}

int KvWindow::Width() const {
    if (canvas_ != nullptr) {
        return canvas_->Width();
    }
    RECT client;
    // Without a window, or when GetClientRect fails, the size is 0.
    return window_ != nullptr && GetClientRect(window_, &client) ? client.right - client.left : 0;
}

int KvWindow::Height() const {
    if (canvas_ != nullptr) {
        return canvas_->Height();
    }
    RECT client;
    return window_ != nullptr && GetClientRect(window_, &client) ? client.bottom - client.top : 0;
}

void KvWindow::ExposeMe(int x, int y, int w, int h, bool erase) {
    if (window_ == nullptr || w <= 0 || h <= 0) {
        return;
    }
    // Width and height become right and bottom: (10, 20, 5, 5) gives {10, 20, 15, 25}.
    const RECT area{x, y, x + w, y + h};
    InvalidateRect(window_, &area, erase ? TRUE : FALSE);
}

void KvWindow::ForeColor(KvColor color, double alpha) {
    // No colour is resolved now to the current foreground and stored. A later Scope does not
    // change it.
    foreColor_ = color.IsNoColor() ? ResourceColor(KvResource::KVCOLOR_FOREGROUND) : color;
    foreAlpha_ = std::clamp(std::isnan(alpha) ? 1.0 : alpha, 0.0, 1.0);
    ApplyPen();
}

void KvWindow::BackColor(KvColor color) {
    backColor_ = color;
}

KvColor KvWindow::ResourceColor(KvResource::ColorKey key) {
    // The colours of the control drawing now, where it gave its own.
    return KvViewColors::Current(key);
}

void KvWindow::LineWidth(int width) {
    // LineWidth(0) or a negative width gives 1.
    lineWidth_ = std::max(width, 1);
    ApplyPen();
}

void KvWindow::ApplyPen() {
    if (canvas_ != nullptr) {
        canvas_->SetColor(foreColor_, foreAlpha_);
        canvas_->SetLineWidth(lineWidth_);
    }
}

int KvWindow::FontHeight() const {
    // "Xg" spans a capital's height and a descender, so its height covers a full line.
    return MeasureString("Xg").height;
}

void KvWindow::DrawLine(int x0, int y0, int x1, int y1) {
    if (canvas_ != nullptr) {
        canvas_->DrawLine(x0, y0, x1, y1);
    }
}

void KvWindow::DrawPolyline(std::span<const KvPoint> points) {
    if (canvas_ != nullptr) {
        canvas_->DrawPolyline(points);
    }
}

void KvWindow::DrawRect(int x, int y, int w, int h) {
    if (canvas_ != nullptr) {
        canvas_->DrawRect(x, y, w, h);
    }
}

void KvWindow::FillRect(int x, int y, int w, int h) {
    if (canvas_ != nullptr) {
        canvas_->FillRect(x, y, w, h);
    }
}

void KvWindow::DrawEllipse(int x, int y, int w, int h) {
    if (canvas_ != nullptr) {
        canvas_->DrawEllipse(x, y, w, h);
    }
}

void KvWindow::FillEllipse(int x, int y, int w, int h) {
    if (canvas_ != nullptr) {
        canvas_->FillEllipse(x, y, w, h);
    }
}

void KvWindow::DrawCircle(int x, int y, int r) {
    if (canvas_ != nullptr) {
        canvas_->DrawCircle(x, y, r);
    }
}

void KvWindow::FillCircle(int x, int y, int r) {
    if (canvas_ != nullptr) {
        canvas_->FillCircle(x, y, r);
    }
}

void KvWindow::DrawPolygon(std::span<const KvPoint> points) {
    if (canvas_ != nullptr) {
        canvas_->DrawPolygon(points);
    }
}

void KvWindow::FillPolygon(std::span<const KvPoint> points) {
    if (canvas_ != nullptr) {
        canvas_->FillPolygon(points);
    }
}

void KvWindow::SetPixel(int x, int y) {
    if (canvas_ != nullptr) {
        canvas_->SetPixel(x, y);
    }
}

void KvWindow::SetClip(int x, int y, int w, int h) {
    if (canvas_ != nullptr) {
        canvas_->SetClip(x, y, w, h);
    }
}

void KvWindow::ClearClip() {
    if (canvas_ != nullptr) {
        canvas_->ClearClip();
    }
}

void KvWindow::StampGlyph(int style, int x, int y, int radius, KvColor color) {
    if (canvas_ != nullptr) {
        // No colour means the pen colour; the stamp does not take the pen's alpha.
        canvas_->Stamp(KvGlyph{style, radius}, x, y, color.IsNoColor() ? foreColor_ : color);
    }
}

void KvWindow::StampGlyphs(KvGlyph glyph, KvColor color, std::span<const KvPoint> centres) {
    if (canvas_ != nullptr) {
        canvas_->StampRun(glyph, color.IsNoColor() ? foreColor_ : color, centres);
    }
}

void KvWindow::StampGlyphList(std::span<const KvGlyphKind> kinds,
                              std::span<const KvPlacedGlyph> glyphs) {
    if (canvas_ == nullptr) {
        return;
    }
    // The kinds are copied only when one lacks a colour; otherwise they are passed on as they are.
    const bool penColoured = std::any_of(
        kinds.begin(), kinds.end(), [](const KvGlyphKind& kind) { return kind.color.IsNoColor(); });
    if (!penColoured) {
        canvas_->StampList(kinds, glyphs);
        return;
    }
    std::vector<KvGlyphKind> coloured(kinds.begin(), kinds.end());
    for (KvGlyphKind& kind : coloured) {
        if (kind.color.IsNoColor()) {
            kind.color = foreColor_;
        }
    }
    canvas_->StampList(coloured, glyphs);
}

KvTextExtent KvWindow::MeasureString(std::string_view text) const {
    return MeasureString(text, font_);
}

KvTextExtent KvWindow::MeasureString(std::string_view text, const KvFont& font) const {
    // During a drawing the canvas measures, so a recording canvas answers as it would draw.
    // Outside a drawing, Pango measures directly.
    return canvas_ != nullptr ? canvas_->MeasureText(text, font) : KvPangoText::Measure(text, font);
}

std::string KvWindow::FitString(std::string_view text, int width) const {
    if (MeasureString(text).width <= width) {
        return std::string(text);
    }
    // Where each character starts: a cut falls between characters, never inside one.
    std::vector<std::size_t> starts;
    // UTF-8 continuation bytes have top bits 10, so only lead bytes are kept: "aé" (61 C3 A9)
    // gives starts {0, 1}.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    // Reached only by an empty text that does not fit, as with a negative width.
    if (starts.empty()) {
        return {};
    }
    const std::string ellipsis = "\u2026";
    // cut(k) keeps the first k characters, so cut(0) is the ellipsis alone.
    auto cut = [&](std::size_t keep) {
        return std::string(text.substr(0, starts[keep])) + ellipsis;
    };
    // The most characters that fit with the ellipsis after them (fewer than all: the whole
    // text does not fit).
    std::size_t low = 0;
    std::size_t high = starts.size() - 1;
    while (low < high) {
        // Rounding up lets low advance: with low 0 and high 4, keep is 2, and if it fits the next
        // try is 3. This relies on the width growing with the characters kept. If nothing fits,
        // low stays 0 and the ellipsis alone is returned.
        const std::size_t keep = (low + high + 1) / 2;
        if (MeasureString(cut(keep)).width <= width) {
            low = keep;
        } else {
            high = keep - 1;
        }
    }
    return cut(low);
}

void KvWindow::DrawString(int x, int y, std::string_view text, int options) {
    if (canvas_ != nullptr) {
        canvas_->DrawText(x, y, text, font_, options);
    }
}

void KvWindow::DrawRotString(int x, int y, std::string_view text, int options) {
    // The turn is added to whatever placement bits the caller gave.
    DrawString(x, y, text, options | KVDRAW_ROTATE90);
}

void KvWindow::DrawBoxedString(int x, int y, std::string_view text, int options) {
    if (canvas_ == nullptr) {
        return;
    }
    constexpr int kRoom = 2;
    const KvTextExtent extent = canvas_->MeasureText(text, font_);
    // The offset from (x, y) to the text's top-left corner under the placement options.
    const KvPoint origin = KvTextOrigin(extent, options);
    // The box in the text's own frame, then on the screen (a turned text turns its box).
    int left = x + origin.x - kRoom;
    int top = y + origin.y - kRoom;
    int w = extent.width + 2 * kRoom;
    int h = extent.height + 2 * kRoom;
    if ((options & KVDRAW_ROTATE90) != 0) {
        // Turned, the text's x runs up the screen. If the extent is 100x12 and the origin (-50,
        // 0), the box is left x-2, top y-52, 16 wide and 104 high.
        left = x + origin.y - kRoom;
        top = y - origin.x - extent.width - kRoom;
        std::swap(w, h);
    }
    // The box is filled in the background colour at full alpha. ApplyPen then brings back the pen
    // for the border and the text.
    canvas_->SetColor(BackColor());
    canvas_->FillRect(left, top, w, h);
    ApplyPen();
    canvas_->DrawRect(left, top, w - 1, h - 1);
    canvas_->DrawText(x, y, text, font_, options);
}

void KvWindow::DrawOutlinedString(int x, int y, std::string_view text, int options) {
    if (canvas_ == nullptr) {
        return;
    }
    canvas_->SetColor(BackColor());
    // The text is drawn at the eight neighbouring offsets in the background colour, leaving out
    // the centre. The pen-coloured text is drawn last, on top.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) {
                canvas_->DrawText(x + dx, y + dy, text, font_, options);
            }
        }
    }
    ApplyPen();
    canvas_->DrawText(x, y, text, font_, options);
}
