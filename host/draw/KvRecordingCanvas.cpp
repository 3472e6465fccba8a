/*
 * Records each canvas operation as one text line in lines_, in call order, and draws nothing.
 * SetColor only stores the pen colour and alpha, which later drawing lines carry at their end.
 * SetLineWidth writes a line only when the width changes. Image, clip and line-width lines carry
 * no colour, and stamps carry their own colour at full alpha. Texts are measured through
 * KvPangoText, so layout that depends on text size comes out as it would on the screen.
 */
#include "host/draw/KvRecordingCanvas.h"

#include "host/draw/KvFont.h"
#include "host/draw/KvPangoText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

KvRecordingCanvas::KvRecordingCanvas(int width, int height, bool vector)
    : width_(width), height_(height), vector_(vector) {}

// Every line gets a newline after it: no lines gives "", and the lines "a" and "b" give "a\nb\n".
std::string KvRecordingCanvas::Text() const {
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += '\n';
    }
    return text;
}

std::string KvRecordingCanvas::ColorText(KvColor color, double alpha) const {
    char text[32];
    if (alpha >= 1.0) {
        std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color.Rgb()));
    } else {
        std::snprintf(text, sizeof text, "#%06X/%.2f", static_cast<unsigned>(color.Rgb()), alpha);
    }
    return text;
}

// For example, FillRect(1, 2, 3, 4) in green gives "fillrect 1 2 3 4 #00FF00"; with `colored`
// false the colour is left off.
void KvRecordingCanvas::Record(const char* name, std::initializer_list<int> numbers, bool colored) {
    std::string line = name;
    for (int n : numbers) {
        line += ' ';
        line += std::to_string(n);
    }
    if (colored) {
        line += ' ';
        line += ColorText(currentColor_, currentAlpha_);
    }
    lines_.push_back(std::move(line));
}

// Point lists always carry the pen colour; an empty span still gives "polyline #RRGGBB".
void KvRecordingCanvas::RecordPoints(const char* name, std::span<const KvPoint> points) {
    std::string line = name;
    for (const KvPoint& p : points) {
        line += ' ' + std::to_string(p.x) + ' ' + std::to_string(p.y);
    }
    line += ' ' + ColorText(currentColor_, currentAlpha_);
    lines_.push_back(std::move(line));
}

void KvRecordingCanvas::SetColor(KvColor color, double alpha) {
    currentColor_ = color;
    // NaN alpha counts as 1, and others are clamped, so 1.5 becomes 1 and -0.2 becomes 0. Nothing
    // is recorded here: the colour shows only on later drawing lines.
    currentAlpha_ = std::clamp(std::isnan(alpha) ? 1.0 : alpha, 0.0, 1.0);
}

void KvRecordingCanvas::SetLineWidth(int width) {
    // Widths below 1 become 1, and lineWidth_ starts at 1, so SetLineWidth(0) on a fresh canvas
    // records nothing, and SetLineWidth(3) twice records one "linewidth 3".
    width = std::max(width, 1);
    if (width != lineWidth_) {
        lineWidth_ = width;
        Record("linewidth", {width}, false);
    }
}

void KvRecordingCanvas::DrawLine(int x0, int y0, int x1, int y1) {
    Record("line", {x0, y0, x1, y1});
}

void KvRecordingCanvas::DrawPolyline(std::span<const KvPoint> points) {
    RecordPoints("polyline", points);
}

void KvRecordingCanvas::DrawRect(int x, int y, int w, int h) {
    Record("rect", {x, y, w, h});
}

void KvRecordingCanvas::FillRect(int x, int y, int w, int h) {
    Record("fillrect", {x, y, w, h});
}

void KvRecordingCanvas::DrawEllipse(int x, int y, int w, int h) {
    Record("ellipse", {x, y, w, h});
}

void KvRecordingCanvas::FillEllipse(int x, int y, int w, int h) {
    Record("fillellipse", {x, y, w, h});
}

void KvRecordingCanvas::DrawCircle(int x, int y, int r) {
    Record("circle", {x, y, r});
}

void KvRecordingCanvas::FillCircle(int x, int y, int r) {
    Record("fillcircle", {x, y, r});
}

void KvRecordingCanvas::DrawPolygon(std::span<const KvPoint> points) {
    RecordPoints("polygon", points);
}

void KvRecordingCanvas::FillPolygon(std::span<const KvPoint> points) {
    RecordPoints("fillpolygon", points);
}

void KvRecordingCanvas::SetPixel(int x, int y) {
    Record("pixel", {x, y});
}

void KvRecordingCanvas::DrawImage(const KvImage& image, int x, int y) {
    // Only the position and size of the image are recorded, not its pixels.
    Record("image", {x, y, image.width, image.height}, false);
}

void KvRecordingCanvas::BlendImage(const KvImage& image, int x, int y) {
    Record("blendimage", {x, y, image.width, image.height}, false);
}

void KvRecordingCanvas::SetClip(int x, int y, int w, int h) {
    Record("clip", {x, y, w, h}, false);
}

void KvRecordingCanvas::ClearClip() {
    Record("unclip", {}, false);
}

void KvRecordingCanvas::DrawText(int x, int y, std::string_view text, const KvFont& font,
                                 int options) {
    // Written as text X Y OPTIONS "TEXT" "FONT" #RRGGBB, with the text and the font string placed
    // between the quotes as given.
    lines_.push_back("text " + std::to_string(x) + ' ' + std::to_string(y) + ' ' +
                     std::to_string(options) + " \"" + std::string(text) + "\" \"" +
                     FontToString(font) + "\" " + ColorText(currentColor_, currentAlpha_));
}

KvTextExtent KvRecordingCanvas::MeasureText(std::string_view text, const KvFont& font) {
    return KvPangoText::Measure(text, font);
}

void KvRecordingCanvas::Stamp(KvGlyph glyph, int x, int y, KvColor color) {
    // A needle records its tip in place of radius and style. Both forms use the stamp's own colour
    // at alpha 1, not the pen.
    if (glyph.IsNeedle()) {
        lines_.push_back("needle " + std::to_string(x) + ' ' + std::to_string(y) + ' ' +
                         std::to_string(glyph.tip.x) + ' ' + std::to_string(glyph.tip.y) + ' ' +
                         ColorText(color, 1.0));
        return;
    }
    lines_.push_back("stamp " + std::to_string(x) + ' ' + std::to_string(y) + ' ' +
                     std::to_string(glyph.radius) + ' ' + std::to_string(glyph.style) + ' ' +
                     ColorText(color, 1.0));
}
