// The canvas over a cairo context: a window's surface (from its device context), a PNG
// image, or an SVG or PDF page. Text goes through pango, so vector pictures hold real text.
// On image surfaces glyph stamps copy ready pictures straight into the pixels (KvSprite);
// elsewhere they are drawn as paths.
#pragma once

#include "host/draw/KvCanvas.h"
#include "host/draw/KvSprite.h"

#include <optional>
#include <vector>

using cairo_t = struct _cairo;

class KvCairoCanvas : public KvCanvas {
public:
    enum class Stamping { Sprites, Paths };

    // Draws on `cr` (not owned; its transformation and clip stay in force) over an area of
    // width x height pixels. Stamping::Paths never copies pictures.
    KvCairoCanvas(cairo_t* cr, int width, int height, Stamping stamping = Stamping::Sprites);
    ~KvCairoCanvas() override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetColor(KvColor color, double alpha = 1.0) override;
    void SetLineWidth(int width) override;
    void DrawLine(int x0, int y0, int x1, int y1) override;
    void DrawPolyline(std::span<const KvPoint> points) override;
    void DrawRect(int x, int y, int w, int h) override;
    void FillRect(int x, int y, int w, int h) override;
    void DrawEllipse(int x, int y, int w, int h) override;
    void FillEllipse(int x, int y, int w, int h) override;
    void DrawPolygon(std::span<const KvPoint> points) override;
    void FillPolygon(std::span<const KvPoint> points) override;
    void SetPixel(int x, int y) override;
    void SetClip(int x, int y, int w, int h) override;
    void ClearClip() override;
    void DrawText(int x, int y, std::string_view text, const KvFont& font, int options) override;
    KvTextExtent MeasureText(std::string_view text, const KvFont& font) override;
    void Stamp(KvGlyph glyph, int x, int y, KvColor color) override;
    void DrawImage(const KvImage& image, int x, int y) override;
    void BlendImage(const KvImage& image, int x, int y) override;
    bool IsVector() const override;
    void StampRun(KvGlyph glyph, KvColor color, std::span<const KvPoint> centres) override;
    void StampList(std::span<const KvGlyphKind> kinds,
                   std::span<const KvPlacedGlyph> glyphs) override;

    // Whether stamps are copied into the pixels (an image surface, a whole-pixel
    // translation, a clip of whole-pixel rectangles).
    bool StampsBySprites() const noexcept { return blit_.has_value(); }

private:
    // What a direct copy needs: the pixels, the device offset of user (0, 0), the clips.
    struct BlitTarget {
        unsigned char* data = nullptr;
        int stride = 0;
        int dx = 0;
        int dy = 0;
        std::vector<KvPixelBox> clips;
    };

    // Before cairo draws: hands pixels written directly back to cairo, sets the colour.
    void Prepare();
    void Stroke();
    void Fill();
    // Half the line width where lines must fall on pixel centres.
    double PixelCentre() const;
    // Fills whole pixels straight into the image (an opaque colour on an image surface);
    // false when cairo must draw.
    bool fillDirect(int x, int y, int w, int h);
    void EllipsePath(double x, double y, double w, double h);
    void PolygonPath(std::span<const KvPoint> points, double shift);
    void ClipToImage();
    void FindBlitTarget();
    void MarkDirect(int x, int y, int radius);
    void MarkDirect(const KvPixelBox& box);
    // Copies the rows of `image` (placed at device x, y) that fall inside `clip`.
    void CopyRows(const KvImage& image, int x, int y, const KvPixelBox& clip);
    // Paints the image through cairo with `op` (SOURCE replaces, OVER blends).
    void PaintImage(const KvImage& image, int x, int y, int op);

    cairo_t* cr_;
    int width_;
    int height_;
    Stamping stamping_;
    int lineWidth_ = 1;
    bool clipped_ = false;
    std::optional<BlitTarget> blit_;
    // The device area written directly since cairo last drew (empty: none).
    KvPixelBox direct_{};
    bool hasDirect_ = false;
};
