// One line of text laid out by pango for a cairo context: its extent, and drawing it at a
// reference point with draw options. Only the drawing sources include this header.
#pragma once

#include "host/draw/KvDrawTypes.h"

#include <string_view>

using cairo_t = struct _cairo;
using PangoLayout = struct _PangoLayout;
class KvFont;

class KvPangoText {
public:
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

private:
    cairo_t* cr_;
    PangoLayout* layout_;
    KvTextExtent extent_;
};
