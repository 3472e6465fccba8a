// A font as the text engine describes it: family, size in points, bold and italic. Its text
// form is the engine's description string, such as "DejaVu Sans Bold 9".
#pragma once

#include <string>
#include <string_view>

class KvFont {
public:
    KvFont() = default;
    KvFont(std::string family, double points, bool bold = false, bool italic = false);

    const std::string& Family() const noexcept { return family_; }
    double Points() const noexcept { return points_; }
    bool Bold() const noexcept { return bold_; }
    bool Italic() const noexcept { return italic_; }

    // The font of data and axis labels, of legends and detail boxes, and of group headers.
    static KvFont ViewFont();
    static KvFont LegendFont();
    static KvFont HeaderFont();

    friend bool operator==(const KvFont&, const KvFont&) = default;

private:
    std::string family_ = "DejaVu Sans";
    double points_ = 9.0;
    bool bold_ = false;
    bool italic_ = false;
};

// "Family [Bold] [Italic] size", which StringToFont reads back.
std::string FontToString(const KvFont& font);
// Reads a description ("Serif Bold 12", "DejaVu Sans 9"); a missing family or size keeps the
// view font's. Throws KvError ("Font") for an empty text or a size that is not above 0.
KvFont StringToFont(std::string_view text);
