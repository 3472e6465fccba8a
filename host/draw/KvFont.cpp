/*
 * Converts fonts to and from pango description strings, and supplies the three fixed fonts of a
 * view. FontToString fills a new pango description from a KvFont's fields and returns pango's text
 * for it. StringToFont parses the text with pango, rejects blank or unrecognised text, and takes
 * any missing family or size from ViewFont.
 */
#include "host/draw/KvFont.h"

#include "host/base/KvError.h"

#include <cmath>
#include <memory>
#include <pango/pango.h>
#include <utility>

namespace {

using DescriptionPtr =
    std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)>;

// The one family shared by ViewFont, LegendFont and HeaderFont.
constexpr const char* kFamily = "DejaVu Sans";

} // namespace

KvFont::KvFont(std::string family, double points, bool bold, bool italic)
    : family_(std::move(family)), points_(points), bold_(bold), italic_(italic) {}

KvFont KvFont::ViewFont() {
    return KvFont(kFamily, 9.0);
}

KvFont KvFont::LegendFont() {
    return KvFont(kFamily, 8.0);
}

KvFont KvFont::HeaderFont() {
    return KvFont(kFamily, 9.0, true);
}

std::string FontToString(const KvFont& font) {
    DescriptionPtr description(pango_font_description_new(), &pango_font_description_free);
    pango_font_description_set_family(description.get(), font.Family().c_str());
    // Pango sizes are in pango units of 1/PANGO_SCALE point, rounded to an integer; 9.0 points
    // with PANGO_SCALE 1024 is 9216.
    pango_font_description_set_size(description.get(),
                                    static_cast<gint>(std::lround(font.Points() * PANGO_SCALE)));
    pango_font_description_set_weight(description.get(),
                                      font.Bold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description.get(),
                                     font.Italic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    std::unique_ptr<char, decltype(&g_free)> text(
        pango_font_description_to_string(description.get()), &g_free);
    // The returned std::string copies the characters before the unique_ptr frees pango's buffer
    // with g_free.
    return text.get();
}

KvFont StringToFont(std::string_view text) {
    // The copy gives pango a NUL-terminated string, which a string_view need not be.
    const std::string copy(text);
    DescriptionPtr description(pango_font_description_from_string(copy.c_str()),
                               &pango_font_description_free);
    const auto fields = pango_font_description_get_set_fields(description.get());
    // Blank text ("", "  \t") and text in which pango recognised no field both throw the same
    // error.
    if (copy.find_first_not_of(" \t") == std::string::npos || fields == 0) {
        throw KvError::FromResource(8629, "?%1% is not a font", "Font", {copy});
    }
    const KvFont view = KvFont::ViewFont();
    const char* family = pango_font_description_get_family(description.get());
    double points = view.Points();
    if ((fields & PANGO_FONT_MASK_SIZE) != 0) {
        // Converts back from pango units: 12288 / 1024 gives 12 points.
        points = pango_font_description_get_size(description.get()) / double{PANGO_SCALE};
        // Absolute (device-unit) sizes are refused, as is a size of zero.
        if (pango_font_description_get_size_is_absolute(description.get()) || !(points > 0)) {
            throw KvError::FromResource(8629, "?%1% is not a font", "Font", {copy});
        }
    }
    // Any weight at or above bold counts as bold, so heavier weights read back as bold and
    // semibold does not.
    const bool bold = pango_font_description_get_weight(description.get()) >= PANGO_WEIGHT_BOLD;
    // Any style but normal, oblique included, reads back as italic.
    const bool italic = pango_font_description_get_style(description.get()) != PANGO_STYLE_NORMAL;
    // Pango gives no family when the text named none, so "Bold 12" becomes DejaVu Sans, 12 points,
    // bold.
    return KvFont(family != nullptr ? family : view.Family(), points, bold, italic);
}
