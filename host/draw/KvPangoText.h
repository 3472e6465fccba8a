// One line of text laid out by pango for a cairo context: its extent, and drawing it at a
// reference point with draw options. Only the drawing sources include this header.
#pragma once

#include "host/draw/KvDrawTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

using cairo_t = struct _cairo;
using PangoLayout = struct _PangoLayout;
class KvFont;

class KvPangoText {
public:
    // No view needs a longer text on one line; a longer one (a category label of a hundred
    // megabytes) is cut there and ends with an ellipsis, so layout never sees unbounded text.
    static constexpr std::size_t kMaxCharacters = 1000;

    KvPangoText(cairo_t* cr, std::string_view text, const KvFont& font);
    ~KvPangoText();
    KvPangoText(const KvPangoText&) = delete;
    KvPangoText& operator=(const KvPangoText&) = delete;

    KvTextExtent Extent() const noexcept { return extent_; }
    // Draws the text on `cr` (the context it was laid out for) in the current source.
    void Show(int x, int y, int options) const;

    // The extent of `text` measured on an image surface, for measuring outside a drawing.
    static KvTextExtent Measure(std::string_view text, const KvFont& font);
    // Lets go of the calling thread's fonts now instead of when it ends (no text of the
    // thread may be alive); a process that checks for leaks calls it before it resets
    // cairo's caches.
    static void ReleaseThreadFonts();
    // `text` as it is laid out: at most kMaxCharacters characters (and four bytes each),
    // else that many and an ellipsis.
    static std::string Bounded(std::string_view text);

private:
    cairo_t* cr_;
    PangoLayout* layout_;
    KvTextExtent extent_;
};
