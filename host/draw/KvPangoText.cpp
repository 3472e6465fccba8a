/*
 * Lays out one line of text with the calling thread's own pango context. The constructor bounds
 * and repairs the text, then records its pixel extent and baseline. Show draws the line at a
 * point, optionally turned a quarter turn. Measure builds a temporary layout on the thread's 1 x 1
 * surface.
 */
#include "host/draw/KvPangoText.h"

#include "host/draw/KvFont.h"

#include <cairo.h>
#include <cmath>
#include <memory>
#include <numbers>
#include <pango/pangocairo.h>

namespace {

// The caller owns the returned description and must free it with pango_font_description_free.
PangoFontDescription* Describe(const KvFont& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.Family().c_str());
    pango_font_description_set_size(description,
                                    static_cast<gint>(std::lround(font.Points() * PANGO_SCALE)));
    pango_font_description_set_weight(description,
                                      font.Bold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     font.Italic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

// Each thread lays out text with a font map and a context of its own, released when the
// thread ends (pango's default font map of a thread is never released), and measures on
// a 1 x 1 image.
struct ThreadFonts {
    // The members are initialised in declaration order, which the constructor relies on: the
    // context is made from fontMap and measuring from surface.
    ThreadFonts()
        : fontMap(pango_cairo_font_map_new()), context(pango_font_map_create_context(fontMap)),
          surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
          measuring(cairo_create(surface)) {}
    // Released in the reverse of their creation.
    ~ThreadFonts() {
        cairo_destroy(measuring);
        cairo_surface_destroy(surface);
        g_object_unref(context);
        g_object_unref(fontMap);
    }
    ThreadFonts(const ThreadFonts&) = delete;
    ThreadFonts& operator=(const ThreadFonts&) = delete;

    PangoFontMap* fontMap;
    PangoContext* context;
    cairo_surface_t* surface;
    cairo_t* measuring;
};

// Created lazily by Fonts on a thread's first use; ReleaseThreadFonts or the thread's end destroys
// it.
thread_local std::unique_ptr<ThreadFonts> threadFonts;

ThreadFonts& Fonts() {
    if (!threadFonts) {
        threadFonts = std::make_unique<ThreadFonts>();
    }
    return *threadFonts;
}

} // namespace

KvPangoText::KvPangoText(cairo_t* cr, std::string_view text, const KvFont& font)
    : cr_(cr), layout_(nullptr) {
    PangoContext* context = Fonts().context;
    // Gives the shared context the target's transform and font options before the layout is made,
    // so the measured extent matches the drawn text.
    pango_cairo_update_context(cr, context);
    layout_ = pango_layout_new(context);
    std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> description(
        Describe(font), &pango_font_description_free);
    pango_layout_set_font_description(layout_, description.get());
    // With single-paragraph mode, newlines are shown as glyphs rather than breaking the line.
    pango_layout_set_single_paragraph_mode(layout_, TRUE);
    // Damaged UTF-8 (a file's bytes) shows as replacement characters instead of nothing.
    const std::string bounded = Bounded(text);
    std::unique_ptr<gchar, decltype(&g_free)> valid(
        g_utf8_make_valid(bounded.data(), static_cast<gssize>(bounded.size())), &g_free);
    pango_layout_set_text(layout_, valid.get(), -1);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout_, nullptr, &logical);
    extent_.width = logical.width;
    extent_.height = logical.height;
    // The baseline is in pango units; PANGO_PIXELS rounds it to pixels as the ascent.
    extent_.ascent = PANGO_PIXELS(pango_layout_get_baseline(layout_));
}

std::string KvPangoText::Bounded(std::string_view text) {
    // Characters are counted by their first bytes; a damaged text counts by its bytes too,
    // since each stray byte becomes a character of its own.
    std::size_t characters = 0;
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        // Any byte that is not a continuation byte (10xxxxxx) starts a character.
        const bool starts = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        // A text of 1500 ASCII characters keeps the first 1000 and gains an ellipsis; one of
        // exactly 1000 ends the loop and comes back whole. The 4000-byte limit may cut inside a
        // character, and the constructor's UTF-8 repair then shows the remainder as a replacement
        // character.
        if ((starts && characters == kMaxCharacters) || end == 4 * kMaxCharacters) {
            return std::string(text.substr(0, end)) + "\u2026";
        }
        characters += starts ? 1 : 0;
    }
    return std::string(text);
}

KvPangoText::~KvPangoText() {
    g_object_unref(layout_);
}

void KvPangoText::Show(int x, int y, int options) const {
    const KvPoint offset = KvTextOrigin(extent_, options);
    cairo_save(cr_);
    cairo_translate(cr_, x, y);
    // A quarter turn counter-clockwise, so the text reads bottom to top; the offset then applies
    // in the turned frame.
    if ((options & KVDRAW_ROTATE90) != 0) {
        cairo_rotate(cr_, -std::numbers::pi / 2);
    }
    cairo_move_to(cr_, offset.x, offset.y);
    // The context was translated and perhaps rotated since the constructor ran, so the layout is
    // updated to the current transform before it is shown.
    pango_cairo_update_layout(cr_, layout_);
    pango_cairo_show_layout(cr_, layout_);
    cairo_restore(cr_);
}

KvTextExtent KvPangoText::Measure(std::string_view text, const KvFont& font) {
    // The temporary layout is destroyed once its extent has been copied out.
    return KvPangoText(Fonts().measuring, text, font).Extent();
}

void KvPangoText::ReleaseThreadFonts() {
    threadFonts.reset();
}
