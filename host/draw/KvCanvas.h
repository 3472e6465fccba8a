// The drawing surface: the few operations every picture of a view is made of. A window, a
// picture file and a test's log are each one implementation (KvCairoCanvas,
// KvRecordingCanvas). Coordinates are pixels (see KvPoint for how a shape covers them).
#pragma once

#include "host/draw/KvDrawTypes.h"
#include "host/draw/KvImage.h"
#include "host/pool/KvColor.h"

#include <span>
#include <string_view>

class KvFont;

// A kind of glyph in a list of stamps: the glyph and its colour.
struct KvGlyphKind {
    KvGlyph glyph;
    KvColor color;
};

// A glyph of a list of stamps: where it goes, and its kind (an index into the list's kinds).
struct KvPlacedGlyph {
    int x;
    int y;
    int kind;
};

class KvCanvas {
public:
    KvCanvas() = default;
    virtual ~KvCanvas() = default;
    KvCanvas(const KvCanvas&) = delete;
    KvCanvas& operator=(const KvCanvas&) = delete;

    // The size of the area drawn on.
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // The colour of everything drawn next; alpha from 0 (invisible) to 1 (opaque).
    virtual void SetColor(KvColor color, double alpha = 1.0) = 0;
    // The width of lines and outlines, at least 1.
    virtual void SetLineWidth(int width) = 0;

    virtual void DrawLine(int x0, int y0, int x1, int y1) = 0;
    virtual void DrawPolyline(std::span<const KvPoint> points) = 0;
    // The outline through the centres of the corner pixels: it covers x .. x + w.
    virtual void DrawRect(int x, int y, int w, int h) = 0;
    virtual void FillRect(int x, int y, int w, int h) = 0;
    // The ellipse inscribed in the box (x, y, w, h); its outline lies inside the box.
    virtual void DrawEllipse(int x, int y, int w, int h) = 0;
    virtual void FillEllipse(int x, int y, int w, int h) = 0;
    // A closed polygon: the outline through the points' pixel centres, the fill between
    // the points taken as pixel corners.
    virtual void DrawPolygon(std::span<const KvPoint> points) = 0;
    virtual void FillPolygon(std::span<const KvPoint> points) = 0;
    virtual void SetPixel(int x, int y) = 0;

    // Drawing stays inside the rectangle until ClearClip; a new clip replaces the last one.
    virtual void SetClip(int x, int y, int w, int h) = 0;
    virtual void ClearClip() = 0;

    // Draws `text` (UTF-8) with its reference point at (x, y) (options: KvDrawOption bits).
    virtual void DrawText(int x, int y, std::string_view text, const KvFont& font, int options) = 0;
    virtual KvTextExtent MeasureText(std::string_view text, const KvFont& font) = 0;

    // Draws one glyph of `color` centred on (x, y), the same as KvGlyphShape::Draw; surfaces
    // that can, copy a ready picture of the glyph instead (many equal glyphs draw fast).
    // Leaves the current colour as it was.
    virtual void Stamp(KvGlyph glyph, int x, int y, KvColor color);
    // The same glyph and colour at each of `centres`, in order: the pixels of stamping them
    // one by one, for less work per stamp.
    virtual void StampRun(KvGlyph glyph, KvColor color, std::span<const KvPoint> centres);
    // Glyphs of several kinds, in order: the pixels of stamping them one by one, for less
    // work per stamp when kinds alternate (selected among unselected).
    virtual void StampList(std::span<const KvGlyphKind> kinds,
                           std::span<const KvPlacedGlyph> glyphs);

    // Copies a picture's pixels with its top left corner at (x, y), replacing what was there
    // (inside the clip).
    virtual void DrawImage(const KvImage& image, int x, int y) = 0;
    // Draws a picture (premultiplied alpha) with its top left corner at (x, y) over what is
    // there, as its alpha says (inside the clip).
    virtual void BlendImage(const KvImage& image, int x, int y) = 0;

    // Whether what is drawn stays shapes and texts (an SVG or PDF page, a printer) rather
    // than pixels: there every shape costs bytes, where pixels cost the same for any number.
    virtual bool IsVector() const { return false; }

    // A circle of radius r around (x, y): the ellipse in the box (x - r, y - r, 2r, 2r).
    virtual void DrawCircle(int x, int y, int r) { DrawEllipse(x - r, y - r, 2 * r, 2 * r); }
    virtual void FillCircle(int x, int y, int r) { FillEllipse(x - r, y - r, 2 * r, 2 * r); }

protected:
    // The colour last set, so the default Stamp can put it back.
    KvColor currentColor_ = KvColor(0, 0, 0);
    double currentAlpha_ = 1.0;
};
