/*
 * Implements the canvas over a cairo context: shapes become cairo paths, and where the target is
 * an ARGB32 image reached through a whole-pixel translation and whole-pixel clip rectangles,
 * opaque fills, glyph sprites and image copies are written straight into the pixel memory instead.
 * FindBlitTarget decides that case at construction and after each clip change, keeping the pixel
 * pointer, stride, device offset and clip boxes in blit_. Each direct write flushes cairo first
 * and grows direct_. Prepare runs before every cairo draw, clip change and at destruction, and
 * marks that area dirty so cairo sees the new pixels. The constructor's save is undone by the
 * destructor, with one extra restore while a clip is set.
 */
#include "host/draw/KvCairoCanvas.h"

#include "host/draw/KvPangoText.h"

#include <algorithm>
#include <cairo.h>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

// True only for integral values below a billion in magnitude, so a later cast to int cannot
// overflow; NaN fails the equality and infinity fails the bound.
bool IsWhole(double value) {
    return value == std::floor(value) && std::fabs(value) < 1e9;
}

} // namespace

KvCairoCanvas::KvCairoCanvas(cairo_t* cr, int width, int height, Stamping stamping)
    : cr_(cr), width_(width), height_(height), stamping_(stamping) {
    // Paired with the last restore in the destructor, so the cap, join, fill rule and clip set
    // here are undone for the caller.
    cairo_save(cr_);
    // Square caps extend each end by half the line width, so a line through pixel centres also
    // covers its end pixels, as KvPoint's rule requires.
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_new_path(cr_);
    // The clip must exist first: FindBlitTarget reads the clip rectangle list to decide on direct
    // writes.
    ClipToImage();
    FindBlitTarget();
}

void KvCairoCanvas::ClipToImage() {
    cairo_surface_t* surface = cairo_get_group_target(cr_);
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    // cairo tells no rectangles of a context that was never clipped; the image's own bounds
    // change nothing drawn and give every context a clip to copy into.
    double offsetX = 0;
    double offsetY = 0;
    cairo_surface_get_device_offset(surface, &offsetX, &offsetY);
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // The rectangle is given in device space: the matrix is set to identity and put back after,
    // and the device offset is subtracted so the rectangle lands exactly on the image.
    cairo_identity_matrix(cr_);
    cairo_rectangle(cr_, -offsetX, -offsetY, cairo_image_surface_get_width(surface),
                    cairo_image_surface_get_height(surface));
    cairo_clip(cr_);
    cairo_set_matrix(cr_, &m);
}

KvCairoCanvas::~KvCairoCanvas() {
    // Directly written pixels are handed back to cairo before any state is popped; a set clip
    // holds its own save level, which goes first.
    Prepare();
    if (clipped_) {
        cairo_restore(cr_);
    }
    cairo_restore(cr_);
}

void KvCairoCanvas::SetColor(KvColor color, double alpha) {
    currentColor_ = color;
    // NaN counts as opaque; other values are clamped, so 1.7 becomes 1 and -0.2 becomes 0.
    currentAlpha_ = std::clamp(std::isnan(alpha) ? 1.0 : alpha, 0.0, 1.0);
}

void KvCairoCanvas::SetLineWidth(int width) {
    // Zero and negative widths become 1.
    lineWidth_ = std::max(width, 1);
}

void KvCairoCanvas::Prepare() {
    if (hasDirect_) {
        // Must run before cairo touches the surface after direct writes, so cairo drops anything
        // it holds of those pixels; hasDirect_ is cleared so the next direct write flushes again.
        cairo_surface_mark_dirty_rectangle(cairo_get_group_target(cr_), direct_.left, direct_.top,
                                           direct_.right - direct_.left,
                                           direct_.bottom - direct_.top);
        hasDirect_ = false;
    }
    cairo_set_source_rgba(cr_, currentColor_.Red() / 255.0, currentColor_.Green() / 255.0,
                          currentColor_.Blue() / 255.0, currentAlpha_);
}

void KvCairoCanvas::Stroke() {
    Prepare();
    cairo_set_line_width(cr_, lineWidth_);
    cairo_stroke(cr_);
}

void KvCairoCanvas::Fill() {
    Prepare();
    cairo_fill(cr_);
}

// With an odd width 1, a stroke at x + 0.5 spans exactly x .. x + 1. With an even width 2, a
// stroke at x spans x - 1 .. x + 1. In both cases whole pixels are covered.
double KvCairoCanvas::PixelCentre() const {
    return lineWidth_ % 2 == 1 ? 0.5 : 0.0;
}

// A horizontal or vertical one-pixel line is first offered to fillDirect as an inclusive box: (5,
// 2) to (2, 2) becomes x 2, width 4. When that declines, the stroke path below runs.
void KvCairoCanvas::DrawLine(int x0, int y0, int x1, int y1) {
    // A line along a row or a column, one pixel wide, covers whole pixels.
    if (lineWidth_ == 1 && (x0 == x1 || y0 == y1) &&
        fillDirect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1,
                   std::abs(y1 - y0) + 1)) {
        return;
    }
    if (x0 == x1 && y0 == y1) {
        // Square caps give a zero-length line no area; it still marks its pixel.
        const int half = (lineWidth_ - 1) / 2;
        // half centres the square on the pixel: width 3 gives half 1 and covers x0 - 1 .. x0 + 1;
        // width 2 gives half 0 and leans right and down.
        FillRect(x0 - half, y0 - half, lineWidth_, lineWidth_);
        return;
    }
    // Both ends go through pixel centres (for odd widths); the square caps then reach the end
    // pixels.
    const double c = PixelCentre();
    cairo_move_to(cr_, x0 + c, y0 + c);
    cairo_line_to(cr_, x1 + c, y1 + c);
    Stroke();
}

void KvCairoCanvas::DrawPolyline(std::span<const KvPoint> points) {
    // A single point draws like a zero-length line: one pixel, or a square of the line width.
    if (points.size() == 1) {
        DrawLine(points[0].x, points[0].y, points[0].x, points[0].y);
        return;
    }
    if (points.empty()) {
        return;
    }
    const double c = PixelCentre();
    cairo_move_to(cr_, points[0].x + c, points[0].y + c);
    for (const KvPoint& p : points.subspan(1)) {
        cairo_line_to(cr_, p.x + c, p.y + c);
    }
    Stroke();
}

void KvCairoCanvas::DrawRect(int x, int y, int w, int h) {
    // Negative sizes draw nothing. A zero width or height becomes a line, e.g. (3, 4, 0, 5) is the
    // column from (3, 4) to (3, 9).
    if (w < 0 || h < 0) {
        return;
    }
    if (w == 0 || h == 0) {
        DrawLine(x, y, x + w, y + h);
        return;
    }
    // The path through pixel centres spans x .. x + w inclusive at width 1, matching DrawRect's
    // contract.
    const double c = PixelCentre();
    cairo_rectangle(cr_, x + c, y + c, w, h);
    Stroke();
}

void KvCairoCanvas::FillRect(int x, int y, int w, int h) {
    // Fills take pixel corners, with no centre shift: (x, y, 2, 2) covers exactly four pixels.
    // fillDirect is tried first, and cairo builds a path only if it declines.
    if (w <= 0 || h <= 0 || fillDirect(x, y, w, h)) {
        return;
    }
    cairo_rectangle(cr_, x, y, w, h);
    Fill();
}

bool KvCairoCanvas::fillDirect(int x, int y, int w, int h) {
    // Only an opaque colour can be written without blending; any alpha below 1, or no direct
    // target, leaves the drawing to cairo.
    if (!blit_ || currentAlpha_ < 1.0 || w <= 0 || h <= 0) {
        return false;
    }
    // The first direct write since cairo last drew flushes cairo's pending work into memory before
    // it is overwritten.
    if (!hasDirect_) {
        cairo_surface_flush(cairo_get_group_target(cr_));
    }
    // Opaque: the premultiplied pixel is the colour itself.
    const std::uint32_t pixel = 0xFF000000u | currentColor_.Rgb();
    // The sum is widened to 64 bits so that the user position plus the device offset plus w cannot
    // overflow. The clamp to a clip box, which lies inside the surface, then brings the result
    // back into int range.
    const std::int64_t left = std::int64_t{x} + blit_->dx;
    const std::int64_t top = std::int64_t{y} + blit_->dy;
    // Each clip box is intersected on its own, and only the overlap is filled and marked, so
    // pixels outside the clip stay as they were.
    for (const KvPixelBox& clip : blit_->clips) {
        const int fromX = static_cast<int>(std::max<std::int64_t>(left, clip.left));
        const int toX = static_cast<int>(std::min<std::int64_t>(left + w, clip.right));
        const int fromY = static_cast<int>(std::max<std::int64_t>(top, clip.top));
        const int toY = static_cast<int>(std::min<std::int64_t>(top + h, clip.bottom));
        if (fromX >= toX || fromY >= toY) {
            continue;
        }
        for (int row = fromY; row < toY; ++row) {
            // Rows are stepped by the stride in bytes; within a row, fromX indexes 32-bit pixels.
            auto* line = reinterpret_cast<std::uint32_t*>(
                blit_->data + static_cast<std::ptrdiff_t>(row) * blit_->stride);
            std::fill(line + fromX, line + toX, pixel);
        }
        MarkDirect(KvPixelBox{fromX, fromY, toX, toY});
    }
    return true;
}

void KvCairoCanvas::EllipsePath(double x, double y, double w, double h) {
    cairo_save(cr_);
    cairo_translate(cr_, x + w / 2, y + h / 2);
    // Scaling a unit circle by half the box gives the ellipse. The restore below brings back the
    // matrix before stroking, so the line width is not scaled, while the path keeps its device
    // coordinates.
    cairo_scale(cr_, w / 2, h / 2);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr_);
    cairo_restore(cr_);
}

void KvCairoCanvas::DrawEllipse(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) {
        return;
    }
    // An ellipse no wider than its line leaves no hollow: at width 3, a 3-pixel-wide ellipse is
    // filled.
    if (w <= lineWidth_ || h <= lineWidth_) {
        // Thinner than its outline: the outline fills it.
        FillEllipse(x, y, w, h);
        return;
    }
    // The path is inset by half the line width so the stroke's outer edge meets the box: box (0,
    // 0, 10, 10) at width 2 gives path (1, 1, 8, 8), stroked across 0 .. 10.
    const double inset = lineWidth_ / 2.0;
    EllipsePath(x + inset, y + inset, w - lineWidth_, h - lineWidth_);
    Stroke();
}

void KvCairoCanvas::FillEllipse(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) {
        return;
    }
    EllipsePath(x, y, w, h);
    Fill();
}

// Reached only with three or more points, checked by DrawPolygon and FillPolygon.
void KvCairoCanvas::PolygonPath(std::span<const KvPoint> points, double shift) {
    cairo_move_to(cr_, points[0].x + shift, points[0].y + shift);
    for (const KvPoint& p : points.subspan(1)) {
        cairo_line_to(cr_, p.x + shift, p.y + shift);
    }
    cairo_close_path(cr_);
}

void KvCairoCanvas::DrawPolygon(std::span<const KvPoint> points) {
    // Fewer than three points enclose nothing and draw as a line or a single pixel instead.
    if (points.size() < 3) {
        DrawPolyline(points);
        return;
    }
    PolygonPath(points, PixelCentre());
    Stroke();
}

void KvCairoCanvas::FillPolygon(std::span<const KvPoint> points) {
    // A fill of fewer than three points draws nothing.
    if (points.size() < 3) {
        return;
    }
    // Shift 0: fill vertices are pixel corners, unlike the outline's centres.
    PolygonPath(points, 0);
    Fill();
}

void KvCairoCanvas::SetPixel(int x, int y) {
    FillRect(x, y, 1, 1);
}

void KvCairoCanvas::SetClip(int x, int y, int w, int h) {
    // Direct writes are handed back before the save level holding them under the old clip is
    // popped.
    Prepare();
    // Popping the previous clip's level makes the new clip replace it rather than narrow it.
    if (clipped_) {
        cairo_restore(cr_);
    }
    cairo_save(cr_);
    // Negative sizes clamp to an empty rectangle, which clips away everything.
    cairo_rectangle(cr_, x, y, std::max(w, 0), std::max(h, 0));
    cairo_clip(cr_);
    clipped_ = true;
    // The direct target depends on the clip, so it is found again; a non-whole rectangle turns
    // direct writes off.
    FindBlitTarget();
}

void KvCairoCanvas::ClearClip() {
    // Without a clip nothing is popped, so the constructor's save level is never restored early.
    if (!clipped_) {
        return;
    }
    Prepare();
    cairo_restore(cr_);
    clipped_ = false;
    FindBlitTarget();
}

void KvCairoCanvas::DrawText(int x, int y, std::string_view text, const KvFont& font, int options) {
    // The current colour becomes cairo's source, which the text is shown in.
    Prepare();
    KvPangoText(cr_, text, font).Show(x, y, options);
}

KvTextExtent KvCairoCanvas::MeasureText(std::string_view text, const KvFont& font) {
    // Measuring draws nothing, so no Prepare is needed.
    return KvPangoText(cr_, text, font).Extent();
}

void KvCairoCanvas::Stamp(KvGlyph glyph, int x, int y, KvColor color) {
    // Glyphs reaching beyond the sprite limit, or a surface without direct pixel access, fall back
    // to the base class's path drawing.
    if (!blit_ || glyph.Reach() > KvSprite::kMaxRadius) {
        KvCanvas::Stamp(glyph, x, y, color);
        return;
    }
    if (!hasDirect_) {
        // Lets cairo finish what it has drawn before the pixels are written under it.
        cairo_surface_flush(cairo_get_group_target(cr_));
    }
    const KvSprite& sprite = KvSprite::For(glyph, color);
    const int deviceX = x + blit_->dx;
    const int deviceY = y + blit_->dy;
    for (const KvPixelBox& clip : blit_->clips) {
        sprite.BlitOver(blit_->data, blit_->stride, clip, deviceX, deviceY);
    }
    // The dirty area is the sprite's whole square, from its origin left and up of the centre.
    MarkDirect(deviceX - sprite.Origin(), deviceY - sprite.Origin(), sprite.Size());
}

void KvCairoCanvas::StampRun(KvGlyph glyph, KvColor color, std::span<const KvPoint> centres) {
    // An empty run also goes to the base class, so touched below never stays inverted.
    if (!blit_ || glyph.Reach() > KvSprite::kMaxRadius || centres.empty()) {
        KvCanvas::StampRun(glyph, color, centres);
        return;
    }
    if (!hasDirect_) {
        cairo_surface_flush(cairo_get_group_target(cr_));
    }
    const KvSprite& sprite = KvSprite::For(glyph, color);
    const int dx = blit_->dx;
    const int dy = blit_->dy;
    // touched starts inverted so the first centre sets it; it spans centres only and is widened by
    // the sprite's square at the end.
    KvPixelBox touched{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    // Many small glyphs are one opaque pixel: written, not blended.
    const bool onePixel = sprite.IsOnePixel();
    const KvPoint offset = sprite.OnePixelOffset();
    // The pixel's index in the square is its offset plus the origin, row-major: offset (1, 0),
    // origin 2, size 5 gives (0 + 2) * 5 + 1 + 2 = 13.
    const std::uint32_t pixel =
        onePixel ? sprite.Pixels()[static_cast<std::size_t>(
                       (offset.y + sprite.Origin()) * sprite.Size() + offset.x + sprite.Origin())]
                 : 0;
    for (const KvPoint& p : centres) {
        const int deviceX = p.x + dx;
        const int deviceY = p.y + dy;
        for (const KvPixelBox& clip : blit_->clips) {
            if (!onePixel) {
                sprite.BlitOver(blit_->data, blit_->stride, clip, deviceX, deviceY);
                continue;
            }
            const int x = deviceX + offset.x;
            const int y = deviceY + offset.y;
            // The single pixel is tested against each clip box directly, with no per-sprite
            // clipping.
            if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
                reinterpret_cast<std::uint32_t*>(blit_->data + static_cast<std::ptrdiff_t>(y) *
                                                                   blit_->stride)[x] = pixel;
            }
        }
        touched.left = std::min(touched.left, deviceX);
        touched.top = std::min(touched.top, deviceY);
        touched.right = std::max(touched.right, deviceX);
        touched.bottom = std::max(touched.bottom, deviceY);
    }
    // For example, centres at x 10 .. 20 with origin 2 and size 5 mark x 8 .. 23.
    const int origin = sprite.Origin();
    MarkDirect(KvPixelBox{touched.left - origin, touched.top - origin,
                          touched.right - origin + sprite.Size(),
                          touched.bottom - origin + sprite.Size()});
}

void KvCairoCanvas::StampList(std::span<const KvGlyphKind> kinds,
                              std::span<const KvPlacedGlyph> glyphs) {
    // One large kind sends the whole list through the base class, since a sprite is needed for
    // every kind.
    const bool small = std::all_of(kinds.begin(), kinds.end(), [](const KvGlyphKind& kind) {
        return kind.glyph.Reach() <= KvSprite::kMaxRadius;
    });
    // An empty list also goes to the base class, so touched below is always set by at least one
    // glyph.
    if (!blit_ || !small || glyphs.empty()) {
        KvCanvas::StampList(kinds, glyphs);
        return;
    }
    if (!hasDirect_) {
        cairo_surface_flush(cairo_get_group_target(cr_));
    }
    const std::vector<const KvSprite*> sprites = KvSprite::ForAll(kinds);
    // The largest sprite size, not a radius, pads the dirty box, so it is generous for every kind.
    int reach = 0;
    for (const KvSprite* sprite : sprites) {
        reach = std::max(reach, sprite->Size());
    }
    const int dx = blit_->dx;
    const int dy = blit_->dy;
    KvPixelBox touched{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const KvPlacedGlyph& g : glyphs) {
        const int x = g.x + dx;
        const int y = g.y + dy;
        const KvSprite& sprite = *sprites[static_cast<std::size_t>(g.kind)];
        for (const KvPixelBox& clip : blit_->clips) {
            sprite.BlitOver(blit_->data, blit_->stride, clip, x, y);
        }
        touched.left = std::min(touched.left, x);
        touched.top = std::min(touched.top, y);
        touched.right = std::max(touched.right, x);
        touched.bottom = std::max(touched.bottom, y);
    }
    MarkDirect(KvPixelBox{touched.left - reach, touched.top - reach, touched.right + reach,
                          touched.bottom + reach});
}

void KvCairoCanvas::DrawImage(const KvImage& image, int x, int y) {
    if (image.width <= 0 || image.height <= 0) {
        return;
    }
    // Direct copies replace pixels inside each clip box byte for byte, with no blending.
    if (blit_) {
        if (!hasDirect_) {
            cairo_surface_flush(cairo_get_group_target(cr_));
        }
        for (const KvPixelBox& clip : blit_->clips) {
            CopyRows(image, x + blit_->dx, y + blit_->dy, clip);
        }
        return;
    }
    // Without direct access, cairo's SOURCE operator gives the same replacement inside the clip.
    PaintImage(image, x, y, CAIRO_OPERATOR_SOURCE);
}

void KvCairoCanvas::BlendImage(const KvImage& image, int x, int y) {
    if (image.width <= 0 || image.height <= 0) {
        return;
    }
    // Blending always needs cairo, even on a direct target.
    PaintImage(image, x, y, CAIRO_OPERATOR_OVER);
}

void KvCairoCanvas::PaintImage(const KvImage& image, int x, int y, int op) {
    Prepare();
    // The surface wraps the image's own pixels without copying; a row is width * 4 bytes.
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())),
        CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4);
    // The save keeps the operator and source from reaching later drawing.
    cairo_save(cr_);
    cairo_set_operator(cr_, static_cast<cairo_operator_t>(op));
    cairo_set_source_surface(cr_, source, x, y);
    // Pixels stay pixels: a vector page scaled up shows them square, not smeared.
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr_, x, y, image.width, image.height);
    cairo_fill(cr_);
    cairo_restore(cr_);
    // A vector surface may keep the source until the page ends: it must not outlive the
    // image's pixels unread.
    cairo_surface_finish(source);
    // The wrapper is released straight away; the image's pixels stay owned by the image.
    cairo_surface_destroy(source);
}

bool KvCairoCanvas::IsVector() const {
    // The final target is judged, not the group target, so drawing into a group over a vector page
    // still counts as vector.
    switch (cairo_surface_get_type(cairo_get_target(cr_))) {
    case CAIRO_SURFACE_TYPE_PDF:
    case CAIRO_SURFACE_TYPE_PS:
    case CAIRO_SURFACE_TYPE_SVG:
    case CAIRO_SURFACE_TYPE_SCRIPT:
    case CAIRO_SURFACE_TYPE_RECORDING:
        return true;
    default:
        return false;
    }
}

void KvCairoCanvas::CopyRows(const KvImage& image, int x, int y, const KvPixelBox& clip) {
    // The overlap of the clip and the image's device placement. E.g. an image at x -3 of width 10,
    // with clip left 0, gives box.left 0, and copying starts at image column 3.
    const KvPixelBox box{std::max(clip.left, x), std::max(clip.top, y),
                         std::min(clip.right, x + image.width),
                         std::min(clip.bottom, y + image.height)};
    if (box.left >= box.right || box.top >= box.bottom) {
        return;
    }
    // Every row of the box copies the same number of bytes, four per pixel.
    const auto bytes = static_cast<std::size_t>(box.right - box.left) * 4;
    for (int row = box.top; row < box.bottom; ++row) {
        const std::uint32_t* from =
            image.pixels.data() +
            static_cast<std::size_t>(row - y) * static_cast<std::size_t>(image.width) +
            (box.left - x);
        unsigned char* to = blit_->data + static_cast<std::ptrdiff_t>(row) * blit_->stride +
                            static_cast<std::ptrdiff_t>(box.left) * 4;
        std::memcpy(to, from, bytes);
    }
    MarkDirect(box);
}

void KvCairoCanvas::MarkDirect(int x, int y, int size) {
    // A square of side size at (x, y).
    MarkDirect(KvPixelBox{x, y, x + size, y + size});
}

void KvCairoCanvas::MarkDirect(const KvPixelBox& box) {
    // The first box is taken as it is; later ones widen it to the bounding box of all of them.
    if (!hasDirect_) {
        direct_ = box;
        hasDirect_ = true;
        return;
    }
    direct_.left = std::min(direct_.left, box.left);
    direct_.top = std::min(direct_.top, box.top);
    direct_.right = std::max(direct_.right, box.right);
    direct_.bottom = std::max(direct_.bottom, box.bottom);
}

void KvCairoCanvas::FindBlitTarget() {
    // Cleared first, so every early return leaves direct writes off.
    blit_.reset();
    cairo_surface_t* surface = cairo_get_group_target(cr_);
    if (stamping_ != Stamping::Sprites ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_data(surface) == nullptr) {
        return;
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    double offsetX = 0;
    double offsetY = 0;
    cairo_surface_get_device_offset(surface, &offsetX, &offsetY);
    // Only a pure whole-pixel translation lets user coordinates become pixel indexes by adding dx,
    // dy. Any scale, rotation or fractional offset keeps cairo drawing.
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || !IsWhole(m.x0 + offsetX) ||
        !IsWhole(m.y0 + offsetY)) {
        return;
    }
    BlitTarget target;
    target.data = cairo_image_surface_get_data(surface);
    target.stride = cairo_image_surface_get_stride(surface);
    target.dx = static_cast<int>(m.x0 + offsetX);
    target.dy = static_cast<int>(m.y0 + offsetY);
    const int surfaceWidth = cairo_image_surface_get_width(surface);
    const int surfaceHeight = cairo_image_surface_get_height(surface);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr_);
    // cairo returns an error status when the clip is not a set of rectangles; then no direct
    // target is made.
    const bool representable = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; representable && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        // One fractional rectangle rules out direct writes entirely.
        if (!IsWhole(r.x) || !IsWhole(r.y) || !IsWhole(r.width) || !IsWhole(r.height)) {
            cairo_rectangle_list_destroy(list);
            return;
        }
        // Rectangles come in user space; adding the translation gives device pixels.
        KvPixelBox box{static_cast<int>(r.x) + target.dx, static_cast<int>(r.y) + target.dy,
                       static_cast<int>(r.x + r.width) + target.dx,
                       static_cast<int>(r.y + r.height) + target.dy};
        // Clamped to the surface so direct writes stay inside its memory.
        box.left = std::max(box.left, 0);
        box.top = std::max(box.top, 0);
        box.right = std::min(box.right, surfaceWidth);
        box.bottom = std::min(box.bottom, surfaceHeight);
        // Empty boxes are dropped; a clip with none left gives a target whose writes touch
        // nothing.
        if (box.left < box.right && box.top < box.bottom) {
            target.clips.push_back(box);
        }
    }
    cairo_rectangle_list_destroy(list);
    if (representable) {
        blit_ = std::move(target);
    }
}
