/*
 * Builds a field's colour legend from the colours its table gives each case and lays it out in a
 * window strip. Read picks categories, a gradient or nothing, and caches the result until
 * Invalidate or a new field, so StripWidth and Draw scan the cases once per invalidation.
 * StripWidth also caches its width against the window size, legend font and missing text. Both
 * switch the window to its legend font and restore it on return.
 */
#include "host/view/KvColorLegend.h"

#include "host/draw/KvWindow.h"
#include "host/pool/KvAccessTable.h"
#include "host/pool/KvColorScale.h"
#include "host/pool/KvStringIndex.h"
#include "host/pool/KvTable.h"
#include "host/text/KvFormat.h"
#include "host/text/KvResourceLibrary.h"

#include <algorithm>
#include <cfloat>
#include <unordered_map>

namespace {

// Marks a missing value in the field's numbers; the scans compare against it exactly.
constexpr double kMissing = -DBL_MAX;
// Digits of the gradient's end values.
constexpr int kEndDigits = 6;

// Masking off the Reverse bit keeps a reversed categorical scale categorical; a string field is
// categorical under any scale.
bool isCategorical(const KvVariable& field, int scale) {
    return field.Type() == KvDatatypeString ||
           (scale & ~KvColorScale::Reverse) == KvColorScale::Categorical;
}

// The legend's font while it lives, the window's own font back at its end.
class LegendFontScope {
public:
    // The destructor restores the font saved here, also on early returns.
    explicit LegendFontScope(KvWindow& window) : window_(window), font_(window.Font()) {
        window.SetFont(window.LegendFont());
    }
    ~LegendFontScope() { window_.SetFont(font_); }
    LegendFontScope(const LegendFontScope&) = delete;
    LegendFontScope& operator=(const LegendFontScope&) = delete;

private:
    KvWindow& window_;
    KvFont font_;
};

} // namespace

// Setting the same field again keeps the cached content and width.
void KvColorLegend::SetField(const KvVariable* field) {
    if (field != field_.get()) {
        field_ = field;
        Invalidate();
    }
}

const KvColorLegend::Content& KvColorLegend::Read() const {
    if (!content_) {
        if (!field_ || field_->Table() == nullptr ||
            field_->Table()->ColorScale() == KvColorScale::Uncolored) {
            // No field, no table or an uncoloured table gives empty content, which StripWidth and
            // Draw treat as nothing to show.
            content_ = Content{};
        } else if (isCategorical(*field_, field_->Table()->ColorScale())) {
            content_ = readCategories();
        } else {
            content_ = readGradient();
        }
    }
    return *content_;
}

KvColorLegend::Content KvColorLegend::readCategories() const {
    Content content;
    const KvVariable& field = *field_;
    const KvTable& table = *field.Table();
    const KvColor* colors = table.ColorSpan().data();
    const double* values = field.FSpan().data();
    // The shorter span bounds the scan, so neither array is read past its end.
    const int n = std::min(field.Length(), static_cast<int>(table.ColorSpan().size()));
    // Each category's colour is that of its first case with a colour; a string field reads
    // as its categories' positions.
    const KvAccessTable access(table);
    const KvStringIndex* index = field.StringIndex();
    if (index != nullptr) {
        std::vector<KvColor> first(static_cast<std::size_t>(index->CategoryCount()),
                                   KvColor::nocolor);
        for (int i = 0; i < n; ++i) {
            if (!colors[i].IsNoColor() && values[i] != kMissing) {
                // A string field's value is its category position and is used directly as the
                // index; only a category's first coloured case sets its colour.
                KvColor& color = first[static_cast<std::size_t>(values[i])];
                color = color.IsNoColor() ? colors[i] : color;
            }
        }
        // Entries follow category order; categories without a coloured case are left out.
        for (int p = 0; p < index->CategoryCount(); ++p) {
            const KvColor color = first[static_cast<std::size_t>(p)];
            if (!color.IsNoColor()) {
                content.entries.push_back(Entry{std::string(index->CategoryAt(p).View()), color});
            }
        }
    } else {
        // Numeric fields keep the first colour per distinct value and are then sorted by value:
        // values 3, 1, 3 give entries for 1 then 3.
        std::unordered_map<double, KvColor> first;
        for (int i = 0; i < n; ++i) {
            if (!colors[i].IsNoColor() && values[i] != kMissing) {
                first.try_emplace(values[i], colors[i]);
            }
        }
        std::vector<std::pair<double, KvColor>> sorted(first.begin(), first.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [value, color] : sorted) {
            content.entries.push_back(Entry{access.ToString(field, value, 8), color});
        }
    }
    // The first coloured missing case supplies the one colour shown for all missing cases.
    for (int i = 0; i < n && !content.hasMissing; ++i) {
        if (values[i] == kMissing && !colors[i].IsNoColor()) {
            content.hasMissing = true;
            content.missingColor = colors[i];
        }
    }
    return content;
}

KvColorLegend::Content KvColorLegend::readGradient() const {
    Content content;
    const KvVariable& field = *field_;
    const KvTable& table = *field.Table();
    const double* values = field.FSpan().data();
    const KvColor* colors = table.ColorSpan().data();
    const int n = std::min(field.Length(), static_cast<int>(table.ColorSpan().size()));
    // Bounds start inverted so the first present value sets both.
    double low = DBL_MAX;
    double high = -DBL_MAX;
    for (int i = 0; i < n; ++i) {
        if (values[i] != kMissing) {
            low = std::min(low, values[i]);
            high = std::max(high, values[i]);
        } else if (!content.hasMissing && !colors[i].IsNoColor()) {
            content.hasMissing = true;
            content.missingColor = colors[i];
        }
    }
    // Without a present value low stays above high, and only the missing entry, if any, is
    // returned.
    if (low > high) {
        return content;
    }
    const KvAccessTable access(table);
    content.gradient = true;
    content.scale = table.ColorScale();
    content.low = access.ToString(field, low, kEndDigits);
    content.high = access.ToString(field, high, kEndDigits);
    return content;
}

int KvColorLegend::StripWidth(KvWindow& window, const std::string& missingText) const {
    if (!field_) {
        return 0;
    }
    const Content& content = Read();
    if (content.Empty()) {
        return 0;
    }
    // Layouts ask again and again while nothing the width depends on changed.
    if (strip_ && strip_->windowWidth == window.Width() &&
        strip_->windowHeight == window.Height() && strip_->font == window.LegendFont() &&
        strip_->missingText == missingText) {
        // A hit needs the window size, legend font and missing text unchanged, and skips both the
        // measuring and the font switch.
        return strip_->width;
    }
    const LegendFontScope font(window);
    const int line = window.FontHeight();
    int widest = window.MeasureString(KvAccessTable(*field_->Table()).Name(*field_)).width;
    int labels = 0;
    if (content.gradient) {
        labels = std::max(window.MeasureString(content.low).width,
                          window.MeasureString(content.high).width);
    } else {
        // No more categories than lines of the window can be shown.
        const std::size_t shown =
            std::min(content.entries.size(), static_cast<std::size_t>(window.Height() / line + 1));
        // At most one more label than the window has lines is measured: a 300-pixel window with
        // 15-pixel lines measures 21.
        for (std::size_t i = 0; i < shown; ++i) {
            labels = std::max(labels, window.MeasureString(content.entries[i].label).width);
        }
    }
    if (content.hasMissing) {
        labels = std::max(labels, window.MeasureString(missingText).width);
    }
    // The line height stands for a swatch's room beside the labels; the field name alone may set
    // the width.
    widest = std::max(widest, line + kGap + labels);
    // The cap is the larger of four lines and a quarter of the window: with 15-pixel lines it is
    // 200 for an 800-pixel window and 60 for a 200-pixel one.
    const int width = std::min(kInset + widest + kEnd, std::max(4 * line, window.Width() / 4));
    strip_ = Strip{width, window.Width(), window.Height(), window.LegendFont(), missingText};
    return width;
}

void KvColorLegend::Draw(KvWindow& window, int left, int top, int bottom,
                         const std::string& missingText) const {
    if (!field_) {
        return;
    }
    const Content& content = Read();
    if (content.Empty()) {
        return;
    }
    const LegendFontScope font(window);
    const int line = window.FontHeight();
    const int room = window.Width() - left - kInset - kEnd;
    const int x = left + kInset;
    const KvColor labelColor = KvWindow::ResourceColor(KvResource::KVCOLOR_LABEL);
    const KvColor frameColor = KvWindow::ResourceColor(KvResource::KVCOLOR_FOREGROUND);
    // Swatches are six pixels shorter than a line but at least four, leaving a gap between rows.
    const int swatch = std::max(4, line - 6);
    const int textX = x + swatch + kGap;
    const int textRoom = window.Width() - textX - kEnd;
    auto drawSwatch = [&](int y, KvColor color) {
        // Centres the swatch vertically in its line: a 15-pixel line with a 9-pixel swatch starts
        // it 3 pixels down.
        const int sy = y + (line - swatch) / 2;
        window.ForeColor(color);
        window.FillRect(x, sy, swatch, swatch);
        window.ForeColor(frameColor);
        window.DrawRect(x, sy, swatch - 1, swatch - 1);
    };
    auto drawLabel = [&](int y, const std::string& text) {
        window.ForeColor(labelColor);
        window.DrawString(textX, y + line / 2, window.FitString(text, textRoom),
                          KVDRAW_LEFT | KVDRAW_MIDDLE);
    };

    window.ForeColor(labelColor);
    window.DrawString(x, top, window.FitString(KvAccessTable(*field_->Table()).Name(*field_), room),
                      KVDRAW_LEFT | KVDRAW_TOP);
    int y = top + line + 2;
    if (content.gradient) {
        // Largest at the top, as values grow up a Y axis.
        const int barTop = y + line / 2;
        // The bar leaves half a line for the low label and one line more for a missing entry, and
        // is at most ten lines tall.
        const int barBottom =
            std::min(bottom - line / 2 - (content.hasMissing ? line + 2 : 0), barTop + 10 * line);
        // Under one line of height the gradient is skipped, leaving only the title.
        if (barBottom - barTop < line) {
            return;
        }
        for (int py = barTop; py <= barBottom; ++py) {
            // t is 1 on the top row and 0 on the bottom: with barTop 40 and barBottom 140, row 90
            // samples the scale at 0.5.
            const double t = static_cast<double>(barBottom - py) / (barBottom - barTop);
            window.ForeColor(KvColorScale::At(content.scale, t));
            window.FillRect(x, py, swatch, 1);
        }
        window.ForeColor(frameColor);
        window.DrawRect(x, barTop, swatch - 1, barBottom - barTop);
        drawLabel(barTop - line / 2, content.high);
        drawLabel(barBottom - line / 2, content.low);
        if (content.hasMissing) {
            y = barBottom + line / 2 + 2;
            drawSwatch(y, content.missingColor);
            drawLabel(y, missingText);
        }
        return;
    }
    // The entries are copied so the missing entry goes last without touching the cache.
    std::vector<Entry> entries = content.entries;
    if (content.hasMissing) {
        entries.push_back(Entry{missingText, content.missingColor});
    }
    const auto capacity = static_cast<std::size_t>(std::max(0, (bottom - y + 1) / line));
    // If all entries fit, all are drawn; otherwise one line is kept for the note, so capacity 5
    // with 8 entries draws 4 and reports 4 more.
    const std::size_t shown =
        entries.size() <= capacity ? entries.size() : (capacity > 0 ? capacity - 1 : 0);
    for (std::size_t i = 0; i < shown; ++i, y += line) {
        drawSwatch(y, entries[i].color);
        drawLabel(y, entries[i].label);
    }
    // With capacity 0 neither the entries nor the note are drawn.
    if (shown < entries.size() && capacity > 0) {
        window.ForeColor(labelColor);
        window.DrawString(
            x, y + line / 2,
            window.FitString(KvPrintF(KvResourceText(8560, "?\u2026 %1% more"),
                                      {KvVal(static_cast<int>(entries.size() - shown))}),
                             room),
            KVDRAW_LEFT | KVDRAW_MIDDLE);
    }
}
