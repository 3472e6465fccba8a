// The legend of a view whose cases are coloured by a field: the field's categories, each
// with the colour its cases show in, or the colour scale as a gradient between the field's
// smallest and largest values. It stands in a strip at the window's right edge, beside the
// plot, so it hides no data; the view's label colour writes it.
//
// The colours of categories are read from the cases themselves, so the legend shows what
// the cases show whatever coloured them last; what it read is kept until Invalidate.
#pragma once

#include "host/draw/KvFont.h"
#include "host/pool/KvColor.h"
#include "host/pool/KvRef.h"
#include "host/pool/KvVariable.h"

#include <optional>
#include <string>
#include <vector>

class KvWindow;

class KvColorLegend {
public:
    // The colouring field (null: no legend).
    void SetField(const KvVariable* field);
    const KvVariable* Field() const noexcept { return field_.get(); }
    // Forgets what was read of the cases (their colours, values or categories changed).
    void Invalidate() noexcept {
        content_.reset();
        strip_.reset();
    }

    struct Entry {
        std::string label;
        KvColor color;
    };
    // What the legend shows: categories (the cases of a missing value last, labelled by the
    // caller's text for it), or a gradient along `scale` from `low` (bottom) to `high`.
    struct Content {
        bool gradient = false;
        std::vector<Entry> entries;
        bool hasMissing = false;
        KvColor missingColor;
        int scale = 0;
        std::string low;
        std::string high;
        bool Empty() const noexcept { return !gradient && entries.empty() && !hasMissing; }
    };
    const Content& Read() const;

    // The width of the strip the legend takes in `window` (its legend font; at most a quarter
    // of the window's width); 0 when there is nothing to show.
    int StripWidth(KvWindow& window, const std::string& missingText) const;
    // Draws the legend in the strip from `left` to the window's right edge, between `top`
    // and `bottom`. Categories that do not fit end in a line telling how many more there are.
    void Draw(KvWindow& window, int left, int top, int bottom,
              const std::string& missingText) const;

    // Room inside the strip: before the swatches, between a swatch and its label, after.
    static constexpr int kInset = 10;
    static constexpr int kGap = 5;
    static constexpr int kEnd = 6;

private:
    Content readCategories() const;
    Content readGradient() const;

    // The strip's width as last measured, and what it was measured for.
    struct Strip {
        int width;
        int windowWidth;
        int windowHeight;
        KvFont font;
        std::string missingText;
    };

    KvCRef<KvVariable> field_;
    mutable std::optional<Content> content_;
    mutable std::optional<Strip> strip_;
};
