// The plain records the drawing surface speaks in: points, text extents, glyphs and the
// bits of a text's draw options.
#pragma once

// A pixel position. Filled shapes take the corners of pixels, so a filled rectangle
// (x, y, w, h) covers the pixels x .. x + w - 1; lines and outlines run through the centres
// of the pixels they name, so a line from (x0, y) to (x1, y) covers x0 .. x1.
struct KvPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const KvPoint&, const KvPoint&) = default;
};

// The size of a text in one font, in pixels: its advance width, its line height, and the
// distance from its top to its baseline.
struct KvTextExtent {
    int width = 0;
    int height = 0;
    int ascent = 0;
    friend bool operator==(const KvTextExtent&, const KvTextExtent&) = default;
};

// One glyph shape of one radius (KvGlyphShape numbers the styles). A glyph with a tip other
// than (0, 0) is a needle instead, whatever its style and radius: the line from the centre
// less the tip to the centre plus the tip, both ends included (a direction shown as a
// stroke through the centre).
struct KvGlyph {
    int style = 0;
    int radius = 0;
    KvPoint tip{};
    bool IsNeedle() const noexcept { return tip.x != 0 || tip.y != 0; }
    // How far the glyph reaches from its centre along either axis.
    int Reach() const noexcept {
        const int x = tip.x < 0 ? -tip.x : tip.x;
        const int y = tip.y < 0 ? -tip.y : tip.y;
        return IsNeedle() ? (x > y ? x : y) : radius;
    }
    friend bool operator==(const KvGlyph&, const KvGlyph&) = default;
};

// Draw options of a text: where its reference point lies on the text, and its direction.
// The bits combine: KVDRAW_RIGHT | KVDRAW_TOP puts the text's top right corner on the point.
// Option 0 is left and vertically centred; option 1 centres the text on the point, option 2
// ends it at the point, both vertically centred (a Y readout drawn with option 2 stands left
// of its point, centred on its row).
enum KvDrawOption : int {
    KVDRAW_LEFT = 0x0,     // the text starts at x
    KVDRAW_CENTER = 0x1,   // the text is centred on x
    KVDRAW_RIGHT = 0x2,    // the text ends at x
    KVDRAW_HMASK = 0x3,    // the horizontal bits
    KVDRAW_MIDDLE = 0x0,   // the text's line is centred on y
    KVDRAW_TOP = 0x4,      // the text's top is at y
    KVDRAW_BASELINE = 0x8, // the text's baseline is at y
    KVDRAW_BOTTOM = 0xC,   // the text's bottom is at y
    KVDRAW_VMASK = 0xC,    // the vertical bits
    // Turned 90 degrees counter-clockwise (reading upward), around the reference point; the
    // alignment bits still speak of the text's own left, right, top and bottom.
    KVDRAW_ROTATE90 = 0x10,
};

// Where the top left corner of a text of `extent` lies relative to its reference point under
// `options`, in the text's own (unturned) frame.
inline KvPoint KvTextOrigin(KvTextExtent extent, int options) {
    KvPoint origin;
    switch (options & KVDRAW_HMASK) {
    case KVDRAW_CENTER:
        origin.x = -extent.width / 2;
        break;
    case KVDRAW_RIGHT:
        origin.x = -extent.width;
        break;
    default:
        break;
    }
    switch (options & KVDRAW_VMASK) {
    case KVDRAW_TOP:
        break;
    case KVDRAW_BASELINE:
        origin.y = -extent.ascent;
        break;
    case KVDRAW_BOTTOM:
        origin.y = -extent.height;
        break;
    default:
        origin.y = -extent.height / 2;
        break;
    }
    return origin;
}
