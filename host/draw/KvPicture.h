// Pictures of what a view draws: a drawing function run on a canvas of a given size and
// kept in memory or written as PNG, SVG or PDF (chosen by the file's extension). Texts
// stay texts in SVG (glyphs referenced in order) and PDF (extractable text).
#pragma once

#include "host/draw/KvImage.h"

#include <functional>
#include <optional>
#include <string>

class KvWindow;

class KvPicture {
public:
    using DrawFunction = std::function<void(KvWindow& window)>;
    enum class Format { Png, Svg, Pdf };

    // The format of a file name's extension (".png", ".svg", ".pdf", in either case).
    static std::optional<Format> FormatOf(const std::string& path);

    // Draws on `window` (a view, for its own picture) at width x height: the window's
    // Width() and Height() answer that size while `draw` runs. The picture starts in the
    // window's background colour. A bad size throws KvError ("Pict").
    static KvImage Render(KvWindow& window, int width, int height, const DrawFunction& draw);
    // The same on a window of its own.
    static KvImage Render(int width, int height, const DrawFunction& draw);

    // Writes the picture to `path`. An existing file is only replaced by a complete picture.
    // Throws KvError ("Pict") for an unknown extension, a bad size, or a failed write, and
    // ("File") for a path with a NUL, before anything is drawn or written.
    static void WriteFile(const std::string& path, KvWindow& window, int width, int height,
                          const DrawFunction& draw);
    static void WriteFile(const std::string& path, int width, int height, const DrawFunction& draw);
    // Writes `image` as a PNG file the same way. Throws KvError ("Pict") for an empty image or
    // a failed write, and ("File") for a path with a NUL.
    static void WritePng(const KvImage& image, const std::string& path);

    // The largest width or height of a picture.
    static constexpr int kMaxSize = 16384;
};
