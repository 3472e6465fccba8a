// A canvas that draws nothing and writes down every operation as one line of text, with
// the colour it is drawn in: "fillcircle 10 20 3 #FF0000". Tests compare these lines to
// know exactly what a view drew. Texts are measured as on the screen. Glyph stamps are
// written as "stamp X Y RADIUS STYLE #RRGGBB", needles as "needle X Y TIPX TIPY #RRGGBB".
#pragma once

#include "host/draw/KvCanvas.h"

#include <string>
#include <vector>

class KvRecordingCanvas : public KvCanvas {
public:
    // `vector`: the canvas answers IsVector as a vector picture's would.
    KvRecordingCanvas(int width, int height, bool vector = false);

    // The operations so far, one per line, and all of them joined by newlines.
    const std::vector<std::string>& Lines() const noexcept { return lines_; }
    std::string Text() const;
    void Clear() { lines_.clear(); }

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
    void DrawCircle(int x, int y, int r) override;
    void FillCircle(int x, int y, int r) override;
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
    bool IsVector() const override { return vector_; }

private:
    // Appends "name n1 n2 ... #RRGGBB" (the colour only for drawing operations).
    void Record(const char* name, std::initializer_list<int> numbers, bool colored = true);
    void RecordPoints(const char* name, std::span<const KvPoint> points);
    std::string ColorText(KvColor color, double alpha) const;

    int width_;
    int height_;
    bool vector_;
    int lineWidth_ = 1;
    std::vector<std::string> lines_;
};
