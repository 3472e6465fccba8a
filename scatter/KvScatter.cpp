/*
 * Draws a scatter plot of two fields of one table, one glyph per shown row, with axis ranges taken
 * from the rows whose X and Y values are present and valid under the axis transforms.
 * computeRanges settles those ranges, and padAxes widens them so the glyphs at the edges show
 * whole. Every pixel position comes from one mapping: transform, axis offset and scale, then
 * optional per-row jitter offsets. That mapping is used by drawing, the focus glyph, hit testing
 * and selector marking, and drawnPositions caches its results until an input to it changes.
 * recompute must follow any change of data, visibility or transform, because the trend curves and
 * the padding read the transformed bounds that computeRanges sets. Jitter counts, transforms,
 * trend and point size are view parameters, and the glyph size and glyph style come from optional
 * data slots.
 */
#include "scatter/KvScatter.h"

#include "host/draw/KvGlyphBatch.h"
#include "host/draw/KvLayer.h"
#include "host/pool/KvAccessTable.h"
#include "host/pool/KvCaseIterator.h"
#include "host/pool/KvTable.h"
#include "host/pool/KvTransaction.h"
#include "host/text/KvFormat.h"
#include "host/text/KvResourceLibrary.h"
#include "host/threads/KvThreader.h"
#include "host/view/KvTransform.h"
#include "scatter/KvScatterRange.h"
#include "scatter/KvScatterTrend.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

namespace {

// Marks a missing value in the field spans and in the readout cursor. Under a linear transform
// transformed() returns it unchanged, so callers can still test for it after transforming.
constexpr double kMissing = -DBL_MAX;
constexpr int kHelpId = 1010;
constexpr int kNearestReach = 400; // squared pixels: a click finds a row up to 20 pixels away
// Spread used when Jitter is given 0 and for each jitter that DoSetParameter replays; Jitter caps
// it at RAND_MAX.
constexpr int kDefaultSpread = 1000;

// Runs before the base view is built, because its result is the base's table argument. It refuses
// fewer than two fields, a null field, a field without a table, or two fields of different tables.
// Later code can therefore take fields 0 and 1 as X and Y of Table().
KvTable* checkedTable(const std::vector<KvRef<KvVariable>>& fields) {
    if (fields.size() < 2 || !fields[0] || !fields[1]) {
        throw KvError::FromResource(8622, "?A scatter plot needs an X field and a Y field", "Fild");
    }
    if (fields[0]->Table() == nullptr || fields[0]->Table() != fields[1]->Table()) {
        throw KvError::FromResource(8623, "?The fields %1% and %2% are not of one table", "Fild",
                                    {fields[0]->Name(), fields[1]->Name()});
    }
    return fields[0]->Table();
}

// The transform of a value (missing when it is not a number or outside the transform's
// domain), without a call for the common case of a linear axis.
inline double transformed(double value, int transform) {
    // value == value is false only for NaN, so NaN goes through tr as well. A linear non-NaN
    // value, kMissing included, comes back as it is.
    return transform == KvTransform::Linear && value == value ? value
                                                              : KvTransform::tr(value, transform);
}

// A pixel coordinate from a position that may lie far outside any window.
inline int toPixel(double v) {
    // Clamping to ±1e9 before the cast keeps the conversion inside int range, and NaN fails v <
    // limit and maps to +1e9. Example: 3.7e12 gives 1000000000, and -2.5 truncates toward zero to
    // -2.
    constexpr double limit = 1e9;
    if (!(v < limit)) {
        return static_cast<int>(limit);
    }
    if (v < -limit) {
        return -static_cast<int>(limit);
    }
    return static_cast<int>(v);
}

// Locate gives an axis on such a field no readout, so a string field's numbers are never shown as
// cursor values.
bool isCategoryField(const KvVariable& field) {
    return field.Type() == KvDatatypeString;
}

} // namespace

// ---- Construction ----

KvScatter<double, double>::KvScatter(KvCharStar title, HWND window,
                                     const std::vector<KvRef<KvVariable>>& fields, int)
    : KvBaseView(title, window, checkedTable(fields), 7, 0x5F, 0xF, 0), KvTiming(200),
      xField_(fields[0].get()), yField_(fields[1].get()),
      glyphs_(*this, largestGlyph_, smallestGlyph_), cursorX_(kMissing), cursorY_(kMissing) {
    // Both calls pass the same table, as checkedTable requires.
    AddSource(xField_->Table());
    AddSource(yField_->Table());
    // Declared before recompute, which reads the parameter members trend_, trendSmooth_ and the
    // two transforms.
    DeclareParameters();
    KvTable* table = Table();
    // Any numeric field sizes the glyphs: counts are as good a size as measures.
    DefineSlot("GlyphSizeField", "the field whose values size the glyphs", table,
               KvDatatypeReal | KvDatatypeInteger, 5);
    DefineSlot("GlyphStyleField", "the field whose categories choose the glyph shapes", table,
               KvDatatypeInteger | KvDatatypeString, 3);
    DefineSlot("Label", "the field that labels the rows", table, KvDatatypeString, 1);
    glyphSizeName_ = KvCharString("");
    glyphStyleName_ = KvCharString("");
    // Ranges and trends come first, so that the padAxes call inside Layout pads bounds that are
    // already settled.
    recompute();
    Layout();
}

KvScatter<double, double>::~KvScatter() = default;

// Both arguments are ignored: every part of the view shares one help topic.
int KvScatter<double, double>::HelpID(int, int) {
    return kHelpId;
}

// ---- Data model and ranges ----

void KvScatter<double, double>::SetDeviceFactor(bool xAxis, double factor) noexcept {
    // A zero, negative, infinite or NaN factor is ignored and the old factor stays. These factors
    // scale the jitter offsets and the cap on glyph radius.
    if (factor > 0 && std::isfinite(factor)) {
        (xAxis ? xFactor_ : yFactor_) = factor;
    }
}

// Adds the axis offset to a transformed X and scales it; YPixel subtracts from the offset instead,
// because pixel rows grow downward.
int KvScatter<double, double>::XPixel(double tx) const noexcept {
    return toPixel((tx + xOffset()) * xScale());
}

int KvScatter<double, double>::YPixel(double ty) const noexcept {
    return toPixel((yOffset() - ty) * yScale());
}

// Snapshots the data pointers, jitter offsets, transforms, and axis scale and offset, so that many
// rows can be mapped without going back to the view. Jitter offsets on both axes are scaled by
// yFactor_/100. The snapshot holds raw pointers, so it is taken anew for each use.
KvScatter<double, double>::PixelMap KvScatter<double, double>::pixelMap() const {
    return PixelMap{xField_->FSpan().data(),
                    yField_->FSpan().data(),
                    xJitter_ ? xJitter_->Data() : nullptr,
                    yJitter_ ? yJitter_->Data() : nullptr,
                    xTransform_,
                    yTransform_,
                    yFactor_ / 100,
                    xScale(),
                    xOffset(),
                    yScale(),
                    yOffset()};
}

// Returns false for a raw value that is missing or that the transform rejects, and then leaves px
// and py untouched. Example: linear x 5, offset 2, scale 10, jitter 30 with k 0.01 gives px = (5 +
// 2) * 10 + 0.3 = 70.3, truncated to 70.
inline bool KvScatter<double, double>::PixelMap::At(int row, int& px, int& py) const noexcept {
    const double x = xs[row];
    const double y = ys[row];
    if (x == kMissing || y == kMissing) {
        return false;
    }
    const double tx = transformed(x, xTransform);
    const double ty = transformed(y, yTransform);
    if (tx == kMissing || ty == kMissing) {
        return false;
    }
    const double jx = xJitter ? xJitter[row] * k : 0.0;
    const double jy = yJitter ? yJitter[row] * k : 0.0;
    px = toPixel((tx + xOffset) * xScale + jx);
    py = toPixel((yOffset - ty) * yScale + jy);
    return true;
}

bool KvScatter<double, double>::PixelOf(int row, int& px, int& py) const {
    // The row bounds are checked before the map indexes the spans, so a stale focus or row index
    // maps to nothing instead of reading out of range.
    return row >= 0 && row < Table()->Length() && pixelMap().At(row, px, py);
}

// Collects the rows that the case iterator yields as valid in both fields: shown rows, or selected
// rows when selectedOnly is set. Rows, tx and ty are filled in parallel, in iterator order, and
// always have equal lengths.
KvScatter<double, double>::ValidRows KvScatter<double, double>::validRows(bool selectedOnly) const {
    ValidRows valid;
    KvCaseIterator cases(*Table(), {xField_.get(), yField_.get()},
                         selectedOnly ? KvCaseIterator::SelectedValid : KvCaseIterator::ShownValid);
    const double* xs = xField_->FSpan().data();
    const double* ys = yField_->FSpan().data();
    int row = 0;
    while (cases.NextValid(row)) {
        // Values outside a transform's domain (the logarithm of a value that is not
        // positive) have no place on the axis: such rows count as missing.
        const double tx = transformed(xs[row], xTransform_);
        const double ty = transformed(ys[row], yTransform_);
        if (tx != kMissing && ty != kMissing) {
            valid.rows.push_back(row);
            valid.tx.push_back(tx);
            valid.ty.push_back(ty);
        }
    }
    return valid;
}

// The bounds are found on the raw values of rows that are valid after transforming, then settled,
// and only then transformed. The axes therefore span tr(min)..tr(max), not the extremes of the
// transformed values.
void KvScatter<double, double>::computeRanges() {
    const ValidRows valid = validRows(false);
    const double* xs = xField_->FSpan().data();
    const double* ys = yField_->FSpan().data();
    // The bounds start inverted, so the first valid row sets both ends of each axis.
    double xLow = DBL_MAX;
    double xHigh = -DBL_MAX;
    double yLow = DBL_MAX;
    double yHigh = -DBL_MAX;
    for (int row : valid.rows) {
        xLow = std::min(xLow, xs[row]);
        xHigh = std::max(xHigh, xs[row]);
        yLow = std::min(yLow, ys[row]);
        yHigh = std::max(yHigh, ys[row]);
    }
    if (valid.rows.empty()) {
        // Nothing to show: around the first row's values when it has them, else around 0.
        const bool hasRows = Table()->Length() > 0;
        xLow = xHigh = hasRows && xs[0] != kMissing ? xs[0] : 0.0;
        yLow = yHigh = hasRows && ys[0] != kMissing ? ys[0] : 0.0;
    }
    // Settling works on raw values, before the t* bounds that padding, trends and zooming use are
    // derived from them.
    KvScatterRange::Settle(xLow, xHigh, xTransform_);
    KvScatterRange::Settle(yLow, yHigh, yTransform_);
    xMin_ = xLow;
    xMax_ = xHigh;
    yMin_ = yLow;
    yMax_ = yHigh;
    tXMin_ = tr(xMin_, xTransform_);
    tXMax_ = tr(xMax_, xTransform_);
    tYMin_ = tr(yMin_, yTransform_);
    tYMax_ = tr(yMax_, yTransform_);
    // Needs the t* bounds just set; the room it adds depends on the current plot rectangle as
    // well.
    padAxes();
}

void KvScatter<double, double>::recompute() {
    // Ranges come first, because both trend fits span tXMin_..tXMax_ and fall back to the range's
    // corner. readCategoryOrders only refreshes the kept copies here, and its result is not used.
    computeRanges();
    computeTrend(false);
    computeTrend(true);
    readCategoryOrders();
    Restart();
}

// Compares each axis field's category order with the kept copy and replaces the copy on any
// difference; a field without a string index compares as an empty order. Returns true if either
// axis changed, and NameChanged uses that to decide on a full recompute. Example: kept {0,1,2} and
// now {2,0,1} have equal lengths, but position 0 differs, so the copy becomes {2,0,1} and the
// result is true.
bool KvScatter<double, double>::readCategoryOrders() {
    bool changed = false;
    for (int axis = 0; axis < 2; ++axis) {
        const KvStringIndex* index = axisField(axis)->StringIndex();
        const std::vector<int> order = index ? index->OrderWas() : std::vector<int>{};
        KvAutoVector<int>& kept = axis == 0 ? xCategoryOrder_ : yCategoryOrder_;
        // A length difference already decides the comparison, and the loop then runs zero times.
        bool same = kept.count == static_cast<int>(order.size());
        for (int i = 0; same && i < kept.count; ++i) {
            same = kept[i] == order[static_cast<std::size_t>(i)];
        }
        if (!same) {
            changed = true;
            kept.Count(0);
            for (int position : order) {
                kept.Append(position);
            }
        }
    }
    return changed;
}

// Checks the axis number for the public category-order calls: 0 is X, 1 is Y, and any other value
// throws.
const KvVariable* KvScatter<double, double>::axisField(int axis) const {
    if (axis != 0 && axis != 1) {
        throw KvError::FromResource(8624, "?A scatter plot has no axis %1%", "Axis",
                                    {std::int64_t{axis}});
    }
    return axis == 0 ? xField_.get() : yField_.get();
}

std::vector<int> KvScatter<double, double>::CategoryOrder(int axis) const {
    // Called only for its check, so an invalid axis throws before the kept order is read.
    axisField(axis);
    const KvAutoVector<int>& kept = axis == 0 ? xCategoryOrder_ : yCategoryOrder_;
    std::vector<int> order;
    for (int i = 0; i < kept.count; ++i) {
        order.push_back(kept[i]);
    }
    return order;
}

// Writes the new order into the field's string index and publishes a name notice. This method
// leaves xCategoryOrder_, yCategoryOrder_ and the ranges untouched; NameChanged is where they are
// refreshed.
void KvScatter<double, double>::SetCategoryOrder(int axis, const std::vector<int>& order) {
    const KvVariable* field = axisField(axis);
    KvStringIndex* index = field->StringIndex();
    if (!index) {
        throw KvError::FromResource(8610, "?The field %1% has no categories to order", "Catg",
                                    {field->Name()});
    }
    index->OrderIs(order);
    // The table hands out the field for change: the view only reads it.
    Table()->FindField(field->Name())->CategoryOrderChanged();
    Table()->Publish(KvNotice::Name);
}

// ---- Jitter ----

void KvScatter<double, double>::Jitter(bool xAxis, int spread) {
    // rand() draws no more than RAND_MAX, so a wider spread could not be centred.
    const std::int64_t s = std::min<std::int64_t>(spread == 0 ? kDefaultSpread : spread, RAND_MAX);
    // The count is read before any change, so the count set at the end is exactly one more.
    const int count = xAxis ? xJitters_ : yJitters_;
    // A bounded count bounds the work of reaching a count again (a load, a put).
    if (s < 2 || count >= kMaxJitters) {
        return;
    }
    // The offsets are created at the first jitter with the table's length at that moment. Later
    // jitters add to the same offsets, so repeated jitters accumulate.
    std::unique_ptr<KvManualVector<int>>& offsets = xAxis ? xJitter_ : yJitter_;
    const int n = Table()->Length();
    if (!offsets) {
        offsets = std::make_unique<KvManualVector<int>>(n);
        offsets->Count(n);
    }
    // Each draw is divided by this axis's device factor and truncated before it is added to a
    // row's offset.
    const double k = xAxis ? xFactor_ : yFactor_;
    int* data = offsets->Data();
    constexpr double low = INT_MIN;
    constexpr double high = INT_MAX;
    double farthest = 0;
    // Example with s 1000: each of the three draws is 0..999, their mean is 0..999, and
    // subtracting 500 leaves j in -500..499. With k 2, a j of 301 moves the stored offset by
    // trunc(150.5) = 150.
    for (int i = 0; i < n; ++i) {
        // A sum of three uniform draws: most offsets stay near the middle.
        const std::int64_t j = (std::rand() % s + std::rand() % s + std::rand() % s) / 3 - s / 2;
        // Offsets that keep adding up stop at the ends of an int instead of wrapping.
        data[i] = static_cast<int>(
            std::clamp(data[i] + std::trunc(static_cast<double>(j) / k), low, high));
        farthest = std::max(farthest, std::abs(static_cast<double>(data[i])));
    }
    (xAxis ? xJitterReach_ : yJitterReach_) = farthest * yFactor_ / 100;
    // The count changes together with the offsets, and drawnPositions keys its cache on the
    // counts. The redraw therefore recomputes positions even though the offsets vector stays the
    // same object.
    setJitterCount(xAxis, count + 1);
    ExposeAll(true);
}

// Drops the offsets entirely, so the next Jitter starts a fresh vector sized to the current table
// length.
void KvScatter<double, double>::Unjitter(bool xAxis) {
    (xAxis ? xJitter_ : yJitter_).reset();
    (xAxis ? xJitterReach_ : yJitterReach_) = 0;
    setJitterCount(xAxis, 0);
    ExposeAll(true);
}

void KvScatter<double, double>::setJitterCount(bool xAxis, int count) {
    int& member = xAxis ? xJitters_ : yJitters_;
    // An unchanged count returns early and reports no parameter update.
    if (member == count) {
        return;
    }
    member = count;
    // Inside a parameter change the caller reports the count once, at its end.
    if (!settingJitter_) {
        UpdateParameter(xAxis ? Param_XJitters : Param_YJitters);
    }
}

// ---- Trends ----

void KvScatter<double, double>::computeTrend(bool selectedOnly) {
    KvAutoVector<double>& cx = selectedOnly ? selTrendX_ : trendX_;
    KvAutoVector<double>& cy = selectedOnly ? selTrendY_ : trendY_;
    cx.Count(0);
    cy.Count(0);
    if (trend_ == KvScatterTrend::None) {
        return;
    }
    const ValidRows valid = validRows(selectedOnly);
    auto nothingSelected = [&] {
        // Both ends at the range's corner: a curve of no length, which draws nothing.
        cx.Count(0);
        cy.Count(0);
        cx.Append(tXMin_);
        cy.Append(tYMin_);
        if (trend_ == KvScatterTrend::Linear) {
            cx.Append(tXMin_);
            cy.Append(tYMin_);
        }
    };
    switch (trend_) {
    case KvScatterTrend::Linear: {
        // The selected curve needs at least two rows before it is fitted. The full curve is fitted
        // whatever its row count and is left as LinearFit leaves it.
        const bool fitted = (!selectedOnly || valid.rows.size() > 1) &&
                            KvScatterTrend::LinearFit(valid.tx, valid.ty, tXMin_, tXMax_, cx, cy);
        if (selectedOnly && !fitted) {
            nothingSelected();
        }
        return;
    }
    case KvScatterTrend::Local: {
        // The spread for the bandwidth comes from all shown rows even for the selected curve, so
        // both curves are smoothed on one scale. The count passed to Bandwidth is still that of
        // the rows being fitted.
        const ValidRows all = selectedOnly ? validRows(false) : ValidRows{};
        // Sampled from the valid rows, not from every table row: a sampled row may be missing.
        const double spread =
            KvScatterTrend::LocalSpread(selectedOnly ? all.tx : valid.tx, tXMin_, tXMax_);
        const double h =
            KvScatterTrend::Bandwidth(trendSmooth_, spread, static_cast<int>(valid.rows.size()));
        KvScatterTrend::LocalFit(KvScatterTrend::SortByX(valid.tx, valid.ty), h, tXMin_, tXMax_, cx,
                                 cy);
        if (selectedOnly && cx.count == 0) {
            nothingSelected();
        }
        return;
    }
    // The detail trends group raw, untransformed values and receive the transforms themselves.
    default: {
        const double* xs = xField_->FSpan().data();
        const double* ys = yField_->FSpan().data();
        std::vector<double> x;
        std::vector<double> y;
        x.reserve(valid.rows.size());
        y.reserve(valid.rows.size());
        for (int row : valid.rows) {
            x.push_back(xs[row]);
            y.push_back(ys[row]);
        }
        KvScatterTrend::DetailCurve(KvScatterTrend::DetailGroups(x, y), trend_, xTransform_,
                                    yTransform_, cx, cy);
        return;
    }
    }
}

// ---- Drawing ----

void KvScatter<double, double>::Layout() {
    // The labels' room depends on the plot's size and the plot's size on that room: lay out
    // again until the labels fit the room they were given (growing it only after the first
    // pass, so that a size between two tick choices cannot swing back and forth).
    for (int pass = 0;; ++pass) {
        KvBaseView::Layout();
        padAxes();
        // At most three passes are made, and the third returns right after laying out, without
        // measuring again.
        if (pass == 2) {
            return;
        }
        // The room is that of the labels of the whole range too, so that zooming does not
        // move the plot whenever the labels shown change.
        const int xBand = std::max(xAxisLabels(XAxis()).band, xAxisLabels(unzoomed(XAxis())).band);
        const int yBand = std::max(yAxisLabels(YAxis()).band, yAxisLabels(unzoomed(YAxis())).band);
        const bool fits = xBand <= xLabelBand_ && yBand <= yLabelBand_;
        // On the first pass only an exact match ends the loop, so a band wider than needed is
        // shrunk once. Example: band 40 and needed 30 fits but differs, so the band becomes 30;
        // pass 1 then fits and returns.
        if (fits && (pass > 0 || (xBand == xLabelBand_ && yBand == yLabelBand_))) {
            return;
        }
        // Pass 0 takes the measured band even when it is smaller; later passes only grow it, which
        // keeps the loop from swinging back and forth.
        xLabelBand_ = pass == 0 ? xBand : std::max(xLabelBand_, xBand);
        yLabelBand_ = pass == 0 ? yBand : std::max(yLabelBand_, yBand);
    }
}

// A negative band means it has not been measured yet. The first guesses are a line height for the
// X labels and the width of three digits for the Y labels, and Layout then corrects them.
void KvScatter<double, double>::Margins(int& left, int& top, int& right, int& bottom) {
    const int line = FontHeight();
    const int decoration = ZoomDecoration();
    if (xLabelBand_ < 0) {
        xLabelBand_ = line;
    }
    if (yLabelBand_ < 0) {
        yLabelBand_ = labelWidth("888");
    }
    // Tick, labels, a gap, the title's line and the window's edge.
    left = kTickRoom + yLabelBand_ + kTitleGap + line + 5;
    // Each zoom bar shown takes its own width plus 2 pixels of the top or right margin.
    top = line / 2 + 4 + ((decoration & ZoomBarX) ? kZoomBar + 2 : 0);
    right = MeasureString("88").width / 2 + 8 + ((decoration & ZoomBarY) ? kZoomBar + 2 : 0);
    bottom = kTickRoom + xLabelBand_ + kTitleGap + line + 7;
}

// At least 4 pixels, even in a font whose space is narrower.
int KvScatter<double, double>::labelGap() const {
    return std::max(4, labelWidth(" "));
}

// Widths are cached per font. The cache is emptied when the font changes or when it holds more
// than kMaxKeptWidths entries, which bounds its size.
int KvScatter<double, double>::labelWidth(const std::string& text) const {
    // Layouts measure the same few labels again and again: each is measured once a font.
    if (!(Font() == widthsFont_) || labelWidths_.size() > kMaxKeptWidths) {
        labelWidths_.clear();
        widthsFont_ = Font();
    }
    // try_emplace inserts a 0 placeholder only for new text, and that placeholder is replaced by
    // one measurement.
    const auto [at, added] = labelWidths_.try_emplace(text, 0);
    if (added) {
        at->second = MeasureString(text).width;
    }
    return at->second;
}

std::string KvScatter<double, double>::fitLabel(const std::string& text, int width) const {
    // FitString is called only for labels that are too wide.
    return labelWidth(text) <= width ? text : FitString(text, width);
}

// A copy of the axis reset to its whole range. Layout measures labels on it as well as on the
// zoomed axis, so the label bands cover both.
KvZoomable KvScatter<double, double>::unzoomed(const KvZoomable& axis) {
    KvZoomable whole = axis;
    whole.Reset();
    return whole;
}

KvScatter<double, double>::AxisLabels
KvScatter<double, double>::xAxisLabels(const KvZoomable& along) const {
    // Builds the tick pixels and two candidate label sets, labels lying along the axis and labels
    // turned upright, then keeps one set. Ticks outside the plot are dropped together with their
    // texts, so ticks[i] pairs with texts[i].
    AxisLabels axis;
    const int width = plotRight - plotLeft;
    if (width <= 0 || plotBottom <= plotTop) {
        return axis;
    }
    const int line = FontHeight();
    // One tick per three widths of "888", and at least 2. Example: a 600-pixel plot with "888" 20
    // wide asks for 600 / 60 = 10 ticks.
    const int count = std::max(2, width / std::max(1, 3 * labelWidth("888")));
    std::vector<std::string> texts;
    for (KvTick& tick :
         MakeTicks(*xField_, count, along.VisibleLow(), along.VisibleHigh(), xTransform_)) {
        const int px = toPixel(along.ToPixel(tick.position));
        if (px >= plotLeft && px <= plotRight) {
            axis.ticks.push_back(px);
            texts.push_back(std::move(tick.label));
        }
    }
    // Across, a label may take a third of the window; turned, a quarter of its height.
    const int across = std::max(3 * labelWidth("888"), Width() / 3);
    const int turned = std::max(3 * labelWidth("888"), Height() / 4);
    const int gap = labelGap();
    std::vector<AxisLabel> level;
    std::vector<AxisLabel> upright;
    int levelRight = INT_MIN;
    int uprightAt = INT_MIN;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int px = axis.ticks[i];
        std::string text = fitLabel(texts[i], across);
        const int w = labelWidth(text);
        // A label lying along the axis stays inside the window.
        if (px - w / 2 >= std::max(levelRight, 0) && px - w / 2 + w <= Width()) {
            level.push_back(AxisLabel{px, std::move(text), w});
            levelRight = px - w / 2 + w + gap;
        }
        // A turned label takes a line's height along the axis.
        if (px - line / 2 >= uprightAt) {
            std::string fitted = fitLabel(texts[i], turned);
            const int fw = labelWidth(fitted);
            upright.push_back(AxisLabel{px, std::move(fitted), fw});
            uprightAt = px - line / 2 + line + 2;
        }
    }
    // Labels are turned only when that shows more of them than lying along the axis.
    axis.rotated = level.size() < texts.size() && upright.size() > level.size();
    axis.labels = axis.rotated ? std::move(upright) : std::move(level);
    // Lying labels need one line of height; turned labels need the width of the longest one kept.
    axis.band = line;
    if (axis.rotated) {
        for (const AxisLabel& label : axis.labels) {
            axis.band = std::max(axis.band, label.extent);
        }
    }
    return axis;
}

KvScatter<double, double>::AxisLabels
KvScatter<double, double>::yAxisLabels(const KvZoomable& along) const {
    // The Y ticks are spaced at least three lines apart. A label is kept only when it lies at
    // least a line above the last kept label, and skipped ticks keep their tick mark. band grows
    // to the widest kept label.
    AxisLabels axis;
    const int height = plotBottom - plotTop;
    if (height <= 0 || plotRight <= plotLeft) {
        return axis;
    }
    const int line = FontHeight();
    // Example: a 300-pixel plot with 15-pixel lines asks for 300 / 45 = 6 ticks.
    const int count = std::max(2, height / std::max(1, 3 * line));
    const int widest = std::max(labelWidth("8888"), Width() / 4);
    int lastAt = INT_MIN;
    for (KvTick& tick :
         MakeTicks(*yField_, count, along.VisibleLow(), along.VisibleHigh(), yTransform_)) {
        const int py = toPixel(along.ToPixel(tick.position));
        if (py < plotTop || py > plotBottom) {
            continue;
        }
        axis.ticks.push_back(py);
        // Ticks come up the axis, so pixels fall; a label a line clear of the last is drawn.
        if (lastAt == INT_MIN || lastAt - py >= line) {
            std::string text = fitLabel(tick.label, widest);
            const int w = labelWidth(text);
            axis.labels.push_back(AxisLabel{py, std::move(text), w});
            axis.band = std::max(axis.band, w);
            lastAt = py;
        }
    }
    return axis;
}

// Labels are rebuilt with the same functions that Layout measured, so the ticks and texts fit the
// bands reserved in the margins.
void KvScatter<double, double>::DrawAxes() {
    KvBaseView::DrawAxes();
    const int width = plotRight - plotLeft;
    const int height = plotBottom - plotTop;
    if (width <= 0 || height <= 0) {
        return;
    }
    const int line = FontHeight();
    // Ticks are drawn in the axes' colour, their labels and the titles in the label colour.
    const KvColor axisColor = ResourceColor(KvResource::KVCOLOR_FOREGROUND);
    const KvColor labelColor = ResourceColor(KvResource::KVCOLOR_LABEL);
    const AxisLabels xLabels = xAxisLabels(XAxis());
    const AxisLabels yLabels = yAxisLabels(YAxis());
    ForeColor(axisColor);
    for (const int px : xLabels.ticks) {
        DrawLine(px, plotBottom, px, plotBottom + 4);
    }
    for (const int py : yLabels.ticks) {
        DrawLine(plotLeft - 4, py, plotLeft, py);
    }
    ForeColor(labelColor);
    // Labels start just past the tick marks, at the top of the X label band.
    const int xTextTop = plotBottom + kTickRoom - 1;
    for (const AxisLabel& label : xLabels.labels) {
        if (xLabels.rotated) {
            DrawString(label.pixel, xTextTop, label.text,
                       KVDRAW_RIGHT | KVDRAW_MIDDLE | KVDRAW_ROTATE90);
        } else {
            DrawString(label.pixel, xTextTop, label.text, KVDRAW_CENTER | KVDRAW_TOP);
        }
    }
    for (const AxisLabel& label : yLabels.labels) {
        DrawString(plotLeft - kTickRoom, label.pixel, label.text, KVDRAW_RIGHT | KVDRAW_MIDDLE);
    }
    // The titles stand clear of the labels: under the X labels, left of the widest Y label.
    const KvAccessTable access(*Table());
    DrawBoxedString((plotLeft + plotRight) / 2, xTextTop + xLabels.band + kTitleGap,
                    FitString(access.Name(*xField_), std::max(width, line)),
                    KVDRAW_CENTER | KVDRAW_TOP);
    // Placed left of the widest Y label and never closer than 2 pixels to the window's edge.
    const int yTitleAt = std::max(2, plotLeft - kTickRoom - yLabels.band - kTitleGap - line);
    DrawRotString(yTitleAt, (plotTop + plotBottom) / 2,
                  FitString(access.Name(*yField_), std::max(height, line)),
                  KVDRAW_CENTER | KVDRAW_TOP);
}

// Pixels a glyph can reach beyond its data point. It is the automatic radius capped at
// kMaxPointPixels times the factor, widened for a size field's largest glyph, plus the jitter
// reach, the highlight growth and 2 pixels. padAxes and ZoomSelected use it as room. Example:
// automatic 6.7, cap 40, no size field, no jitter and highlight 1 give 6 + 0 + 1 + 2 = 9.
int KvScatter<double, double>::glyphReach() const {
    const double k = yFactor_;
    const double limit = kMaxPointPixels * k;
    const double automatic = rawPointPixels(pointSize_, Table()->Length());
    double radius = automatic > 0 ? std::trunc(std::min(automatic, limit)) : 0.0;
    if (glyphSizeField_) {
        const double largest =
            std::max(std::abs(glyphs_.SmallestSize()), std::abs(glyphs_.LargestSize()));
        radius = std::max(radius, std::min(limit, std::trunc(largest * std::abs(pointSize_))));
    }
    // Jitter that has piled up far beyond any window is not room worth giving.
    const double jitter = std::min(std::max(xJitterReach_, yJitterReach_), 1e4);
    // One pixel for the frame and one for the glyph's own rounding.
    return static_cast<int>(std::ceil(radius + jitter)) + std::max(highlightedSize_, 0) + 2;
}

double KvScatter<double, double>::reachRoom(double low, double high, int pixels, int reach) {
    // The span grows by the room each side while `reach` pixels of the grown span's scale
    // must equal the room: room = reach * span / (pixels - 2 * reach). A plot too small for
    // that keeps its points in the middle third.
    const double span = high - low;
    // A zero, negative or NaN span (for example a single value) gets no room, and neither does a
    // zero reach.
    if (!(span > 0) || reach <= 0) {
        return 0.0;
    }
    // Example: span 10, 500 pixels, reach 50: free is 400 and the room is 50 * 10 / 400 = 1.25.
    // The span becomes 12.5, and 50 pixels of it are 1.25 units. With 120 pixels, free is 20 < 50
    // and the room equals the span.
    const int free = pixels - 2 * reach;
    return free >= reach ? reach * span / free : span;
}

// Widens both axes' scale extremes by the room on each side, so the glyphs at the data's limits
// are not cut by the plot edge.
void KvScatter<double, double>::padAxes() {
    const int reach = glyphReach();
    const double xRoom = reachRoom(tXMin_, tXMax_, plotRight - plotLeft, reach);
    const double yRoom = reachRoom(tYMin_, tYMax_, plotBottom - plotTop, reach);
    XAxis().SetScaleExtremes(tXMin_ - xRoom, tXMax_ + xRoom);
    YAxis().SetScaleExtremes(tYMin_ - yRoom, tYMax_ + yRoom);
}

// Grows with the point size and with the square root of the plot's area, and shrinks with the log
// of the row count. Example: point size 1, a 400x300 plot (square root of area about 346) and 999
// rows give 4 + 0.69 - 3 = 1.69 pixels at factor 1.
double KvScatter<double, double>::rawPointPixels(double pointSize, int n) const {
    const double area = static_cast<double>(plotRight - plotLeft) * (plotBottom - plotTop);
    return (4 * pointSize + 0.002 * std::sqrt(area) - std::log10(n + 1.0)) * yFactor_;
}

// Sets the pixel radius that drawing and hit testing use. When the raw size is negative, or above
// the cap, pointSize_ is rewritten to a quarter-step value derived from how crowded the plot is.
void KvScatter<double, double>::updatePointSize(int n) {
    const double k = yFactor_;
    const double area = static_cast<double>(plotRight - plotLeft) * (plotBottom - plotTop);
    const double crowding = std::log10(n + 1.0) + 0.5 - 0.002 * std::sqrt(area);
    const double pixels = rawPointPixels(pointSize_, n);
    double pointSize = pointSize_;
    if (pixels < 0) {
        pointPixels_ = 0;
        // Example: 999999 rows on the 400x300 plot give crowding 6 + 0.5 - 0.69 = 5.81, so the
        // point size becomes 0.25 * 5 = 1.25.
        pointSize = 0.25 * std::trunc(crowding);
    } else if (pixels > kMaxPointPixels * k) {
        pointPixels_ = static_cast<int>(kMaxPointPixels * k);
        pointSize = 0.25 * std::trunc(pointPixels_ / k + crowding);
    } else {
        pointPixels_ = static_cast<int>(pixels);
    }
    // Only a real change is reported, so a steady size draws without any parameter update.
    if (pointSize != pointSize_) {
        pointSize_ = pointSize;
        UpdateParameter(Param_PointSize);
    }
}

int KvScatter<double, double>::glyphRadius(int state, double sizeValue) const {
    // PointSize may be any finite value, and the focus row is drawn even when no data
    // drawing has brought it back into range: a sized glyph stays within the 40 device
    // units the automatic size keeps to.
    const double limit = kMaxPointPixels * yFactor_;
    // A size value of 0 uses the automatic radius, so a zero in the size field draws like an
    // unsized glyph. Any other value is mapped, multiplied by pointSize_, clamped to ±limit and
    // truncated; negative radii are passed on to the callers.
    int r =
        sizeValue != 0
            ? static_cast<int>(std::clamp(glyphs_.GlyphSize(sizeValue) * pointSize_, -limit, limit))
            : pointPixels_;
    // State 2 is the selected state, which grows by the highlight size.
    if (state == 2) {
        r += highlightedSize_;
    }
    return r;
}

void KvScatter<double, double>::drawGlyph(int x, int y, int state, bool outline, double sizeValue,
                                          int style, KvColor color) {
    // The outline is stamped first and 2 pixels larger, so the glyph drawn over it leaves a ring
    // in the overlay colour.
    const int r = glyphRadius(state, sizeValue);
    if (outline) {
        StampGlyph(r > 0 ? style : 0, x, y, std::max(r, 0) + 2,
                   ResourceColor(KvResource::KVCOLOR_OVERLAY));
    }
    // Radius 0 is the single pixel (x, y), whatever the style.
    StampGlyph(r > 0 ? style : 0, x, y, std::max(r, 0), color);
}

void KvScatter<double, double>::DrawData(const RECT&) {
    // Progressive drawing stamps only the last m entries of the table's draw order on each pass;
    // otherwise it stamps all n entries.
    const int n = Table()->Length();
    const bool progressive = IsProgressive();
    const int m = progressive ? NumberToDraw(n) : n;

    // Zoom bars are flagged as drawn whenever either axis is zoomed in. The decoration is set only
    // when it changes.
    const bool zoomed = XAxis().Zoom() > 1.0 || YAxis().Zoom() > 1.0;
    const int decoration =
        zoomed ? ZoomDecoration() | ZoomBarsDrawn : ZoomDecoration() & ~ZoomBarsDrawn;
    if (decoration != ZoomDecoration()) {
        SetZoomDecoration(decoration);
    }

    const int width = plotRight - plotLeft;
    const int height = plotBottom - plotTop;
    if (width <= 0 || height <= 0) {
        // A collapsed plot draws nothing but still marks the progressive pass as complete.
        if (progressive) {
            CompletedDraw();
        }
        return;
    }
    // Runs before drawnPositions, because the reach of the cached visible area depends on
    // pointPixels_.
    updatePointSize(n);

    const std::vector<DrawnAt>& at = drawnPositions(pointPixels_ + highlightedSize_);
    const unsigned char* high = Table()->HighSpan().data();
    const KvColor* colors = Table()->ColorSpan().data();
    const int* order = Table()->OrderSpan().data();
    const double* sizes = glyphSizeField_ ? glyphSizeField_->FSpan().data() : nullptr;
    const int* styles = styles_ ? styles_->Data() : nullptr;
    const bool showUnselected = showUnselected_ != 0;
    const KvColor selectedColor = ResourceColor(KvResource::KVCOLOR_SELECTED);
    const KvColor unselectedColor = ResourceColor(KvResource::KVCOLOR_UNSELECTED);

    // State 0 is never drawn, state 1 only while unselected rows are shown, and state 2 always. A
    // row outside the padded visible area has x equal to kNowhere.
    auto drawn = [&](int r) {
        const int state = high[r];
        return state != 0 && (showUnselected || state == 2) &&
               at[static_cast<std::size_t>(r)].x != kNowhere;
    };
    auto stampPoints = [&] {
        SetClip(plotLeft + 1, plotTop + 1, width - 1, height - 1);
        KvGlyphBatch glyphs(*this);
        for (int i = n - m; i < n; ++i) {
            const int r = order[i];
            if (!drawn(r)) {
                continue;
            }
            const int state = high[r];
            const DrawnAt p = at[static_cast<std::size_t>(r)];
            KvColor color = unselectedColor;
            // A selected row takes its own colour, or the selected colour when it has none;
            // unselected rows all share one colour.
            if (state == 2) {
                color = colors[r].IsNoColor() ? selectedColor : colors[r];
            }
            // Radius 0 is the single pixel (px, py), whatever the style.
            const int radius = glyphRadius(state, sizes ? sizes[r] : 0.0);
            // Styles apply only to glyphs with a positive radius; smaller radii stamp style 0 with
            // radius 0.
            glyphs.Add(KvGlyph{radius > 0 && styles ? styles[r] : 0, std::max(radius, 0)}, color,
                       p.x, p.y);
        }
        glyphs.Flush();
    };

    // On a vector picture many points are one picture of pixels: every shape would cost
    // bytes and time, and the points are read as a cloud anyway.
    bool asPixels = false;
    if (Canvas() != nullptr && Canvas()->IsVector()) {
        int count = 0;
        // Counting stops one past kMaxVectorPoints, so the scan is bounded however many rows there
        // are.
        for (int i = n - m; i < n && count <= kMaxVectorPoints; ++i) {
            count += drawn(order[i]) ? 1 : 0;
        }
        asPixels = count > kMaxVectorPoints;
    }
    KvLayer points;
    // If the layer cannot be sized, the points are stamped directly onto the canvas.
    if (asPixels && points.Resize(Width(), Height())) {
        points.Clear();
        points.Draw(*this, stampPoints);
        // The layer covers the whole window, so the clip is set again to keep the blended image
        // inside the plot.
        SetClip(plotLeft + 1, plotTop + 1, width - 1, height - 1);
        Canvas()->BlendImage(points.Image(), 0, 0);
    } else {
        stampPoints();
    }
    // Trends are drawn after the points so they lie on top, with the selected trend last.
    drawTrend(trendX_, trendY_, unselectedColor);
    drawTrend(selTrendX_, selTrendY_, selectedColor);
    ClearClip();

    if (progressive) {
        CompletedDraw();
        if (NeedsAnotherPass()) {
            RequestAnotherPass();
        }
    }
}

const std::vector<KvScatter<double, double>::DrawnAt>&
KvScatter<double, double>::drawnPositions(int reach) {
    const Placement placement{LayoutCount(),
                              xScale(),
                              xOffset(),
                              yScale(),
                              yOffset(),
                              yFactor_ / 100,
                              xTransform_,
                              yTransform_,
                              xJitters_,
                              yJitters_,
                              reach,
                              xJitter_ ? xJitter_->Data() : nullptr,
                              yJitter_ ? yJitter_->Data() : nullptr};
    const int n = Table()->Length();
    if (placement == placement_ && drawnAt_.size() == static_cast<std::size_t>(n)) {
        return drawnAt_;
    }
    placement_ = placement;
    drawnAt_.resize(static_cast<std::size_t>(n));

    // Rows whose glyphs reach into the plot from outside are drawn too (and cut).
    double txLow = XAxis().FromPixel(plotLeft - reach);
    double txHigh = XAxis().FromPixel(plotRight + reach);
    double tyLow = YAxis().FromPixel(plotBottom + reach);
    double tyHigh = YAxis().FromPixel(plotTop - reach);
    // A flipped axis gives its bounds in reverse order; the swap lets one range test serve both
    // cases.
    if (txLow > txHigh) {
        std::swap(txLow, txHigh);
    }
    if (tyLow > tyHigh) {
        std::swap(tyLow, tyHigh);
    }

    const double* xs = xField_->FSpan().data();
    const double* ys = yField_->FSpan().data();
    const int* xJitter = placement.xJitter;
    const int* yJitter = placement.yJitter;
    const double k = placement.k;
    const double xs0 = placement.xScale;
    const double xo = placement.xOffset;
    const double ys0 = placement.yScale;
    const double yo = placement.yOffset;
    const int xt = xTransform_;
    const int yt = yTransform_;
    DrawnAt* out = drawnAt_.data();
    // Rows are split across threads, and each row writes only its own entry of out.
    KvThreader::Split(n, [&](int from, int to) {
        for (int r = from; r < to; ++r) {
            out[r] = DrawnAt{kNowhere, kNowhere};
            const double x = xs[r];
            const double y = ys[r];
            if (x == kMissing || y == kMissing) {
                continue;
            }
            const double tx = transformed(x, xt);
            const double ty = transformed(y, yt);
            if (tx == kMissing || ty == kMissing || tx < txLow || tx > txHigh || ty < tyLow ||
                ty > tyHigh) {
                continue;
            }
            out[r] = DrawnAt{toPixel((tx + xo) * xs0 + (xJitter ? xJitter[r] * k : 0.0)),
                             toPixel((yo - ty) * ys0 + (yJitter ? yJitter[r] * k : 0.0))};
        }
    });
    return drawnAt_;
}

// Joins consecutive curve points, skipping segments that land on the same pixel. A curve of one
// point therefore draws nothing, and neither does a linear curve with both ends at one corner.
void KvScatter<double, double>::drawTrend(const KvAutoVector<double>& cx,
                                          const KvAutoVector<double>& cy, KvColor color) {
    const int n = std::min(cx.count, cy.count);
    if (n == 0) {
        return;
    }
    ForeColor(color);
    KvPoint from{XPixel(cx[0]), YPixel(cy[0])};
    for (int i = 1; i < n; ++i) {
        const KvPoint to{XPixel(cx[i]), YPixel(cy[i])};
        if (to != from) {
            DrawLine(from.x, from.y, to.x, to.y);
        }
        from = to;
    }
}

void KvScatter<double, double>::DrawOverlay() {
    // The focus glyph and its values come first, then the cursor readout, then the base overlay on
    // top.
    drawFocus();
    drawReadout();
    KvBaseView::DrawOverlay();
}

// Redraws the focus row's glyph with an outline and its (x,y) values beside it. Nothing is drawn
// when the focus is out of range, in state 0 or not mappable. Unlike DrawData, an unselected focus
// row is drawn even while unselected rows are hidden.
void KvScatter<double, double>::drawFocus() {
    const KvAccessTable access(*Table());
    const int row = access.Focus();
    int px = 0;
    int py = 0;
    if (row < 0 || row >= access.Length() || access.High()[row] == 0 || !PixelOf(row, px, py)) {
        return;
    }
    const int state = access.High()[row];
    const double size = glyphSizeField_ ? glyphSizeField_->FData()[row] : 0.0;
    const int style = styles_ ? (*styles_)[row] : 0;
    KvColor color = ResourceColor(KvResource::KVCOLOR_UNSELECTED);
    if (state == 2) {
        const KvColor own = access.Color()[row];
        color = own.IsNoColor() ? ResourceColor(KvResource::KVCOLOR_SELECTED) : own;
    }
    drawGlyph(px, py, state, true, size, style, color);

    const std::string label =
        KvPrintF("(%1%,%2%)", {access.ToString(*xField_, xField_->FData()[row], 8),
                               access.ToString(*yField_, yField_->FData()[row], 8)});
    const KvTextExtent extent = MeasureString(label);
    const int r = std::max(0, glyphRadius(state, size)) + 4;
    // Example: px 590, r 10, label 80 wide, window 600: 600 + 80 runs past the window, so the
    // label moves left to 590 - 10 - 80 = 500.
    int lx = px + r;
    if (lx + extent.width > Width()) {
        lx = px - r - extent.width;
    }
    lx = std::clamp(lx, 0, std::max(0, Width() - extent.width));
    // The label's middle is kept at least half its height from the top and bottom edges.
    const int ly = std::clamp(py, extent.height / 2,
                              std::max(extent.height / 2, Height() - extent.height / 2));
    ForeColor(ResourceColor(KvResource::KVCOLOR_LABEL));
    DrawOutlinedString(lx, ly, label, KVDRAW_LEFT | KVDRAW_MIDDLE);
}

// Draws the readout values that Locate stored in raw units, each with a short tick at the axis. A
// value is drawn only while its transformed position lies inside both the visible axis range and
// the plot's pixels.
void KvScatter<double, double>::drawReadout() {
    const KvAccessTable access(*Table());
    ForeColor(ResourceColor(KvResource::KVCOLOR_LABEL));
    if (cursorX_ != kMissing) {
        // tr may give kMissing, for example under a log transform, and the test below then skips
        // the readout.
        const double t = tr(cursorX_, xTransform_);
        const double low = std::min(XAxis().FromPixel(plotLeft), XAxis().FromPixel(plotRight));
        const double high = std::max(XAxis().FromPixel(plotLeft), XAxis().FromPixel(plotRight));
        const int px = XPixel(t);
        if (t != kMissing && t >= low && t <= high && px >= plotLeft && px <= plotRight) {
            DrawLine(px, plotBottom + 3, px, plotBottom + 6);
            const std::string text = access.ToString(*xField_, cursorX_, 8);
            const int w = MeasureString(text).width;
            int x = px - w / 2;
            if (x + w > plotRight) {
                x = plotRight - w;
            }
            x = std::max(x, 0);
            DrawOutlinedString(x, plotBottom + 7, text, KVDRAW_LEFT | KVDRAW_TOP);
        }
    }
    if (cursorY_ != kMissing) {
        const double t = tr(cursorY_, yTransform_);
        const double low = std::min(YAxis().FromPixel(plotTop), YAxis().FromPixel(plotBottom));
        const double high = std::max(YAxis().FromPixel(plotTop), YAxis().FromPixel(plotBottom));
        const int py = YPixel(t);
        if (t != kMissing && t >= low && t <= high && py >= plotTop && py <= plotBottom) {
            DrawLine(plotLeft - 3, py, plotLeft - 6, py);
            DrawOutlinedString(plotLeft - 8, py, access.ToString(*yField_, cursorY_, 8),
                               KVDRAW_RIGHT | KVDRAW_MIDDLE);
        }
    }
}

// ---- Pointing and selection ----

int KvScatter<double, double>::ItemAt(int x, int y, int* count, std::vector<int>* rows) {
    // Returns the nearest drawn row, scanning the draw order from last to first. Because the
    // comparison is strict, the glyph drawn on top wins a tie. When count or rows is given, it
    // receives every row within reach of the point.
    if (count) {
        *count = 0;
    }
    if (rows) {
        rows->clear();
    }
    if (x < plotLeft || x > plotRight || y < plotTop || y > plotBottom) {
        return -1;
    }
    const unsigned char* high = Table()->HighSpan().data();
    const int* order = Table()->OrderSpan().data();
    const PixelMap map = pixelMap();
    const int reach = pointPixels_ + highlightedSize_;
    // The search radius is the larger of the glyph radius and 20 pixels. Example: radius 5 needs a
    // row nearer than 20 pixels, and radius 30 nearer than 30.
    long long best = std::max(static_cast<long long>(pointPixels_) * pointPixels_,
                              static_cast<long long>(kNearestReach));
    int result = -1;
    for (int i = Table()->Length() - 1; i >= 0; --i) {
        const int r = order[i];
        // Uses the same visibility rule as drawing, so hidden rows cannot be picked.
        if (high[r] == 0 || (showUnselected_ == 0 && high[r] != 2)) {
            continue;
        }
        int px = 0;
        int py = 0;
        if (!map.At(r, px, py)) {
            continue;
        }
        const long long dx = px - x;
        const long long dy = py - y;
        const long long d2 = dx * dx + dy * dy;
        if (d2 < best) {
            best = d2;
            result = r;
        }
        if ((count || rows) && d2 <= static_cast<long long>(reach) * reach) {
            if (count) {
                ++*count;
            }
            if (rows) {
                rows->push_back(r);
            }
        }
    }
    return result;
}

int KvScatter<double, double>::ItemInSelector(KvTable&, int row, int state,
                                              const KvSelector& selector) {
    // Rows not selected are skipped while only selected rows are shown.
    if (showUnselected_ == 0 && state < 2) {
        return 0;
    }
    int px = 0;
    int py = 0;
    if (!PixelOf(row, px, py)) {
        return 0;
    }
    // With a zero radius a row is a point that must lie inside the selector; otherwise its circle
    // need only touch the selector.
    return pointPixels_ != 0 ? selector.TouchesCircle(px, py, pointPixels_)
                             : selector.ContainsPoint(px, py);
}

void KvScatter<double, double>::MarkInSelector(const KvSelector& selector,
                                               std::span<unsigned char> inside) {
    // Writes a hit result only for rows that pass the visibility and bounding-box tests, and other
    // entries keep what the caller put there. The row count comes from inside, so the state span
    // must be at least that long.
    const PixelMap map = pixelMap();
    const unsigned char* high = Table()->HighSpan().data();
    const bool unselectedToo = showUnselected_ != 0;
    const int radius = pointPixels_;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    selector.Bounds(left, top, right, bottom);
    // The selector's bounds are widened by the radius, giving a cheap rejection before the exact
    // test.
    left -= radius;
    top -= radius;
    right += radius;
    bottom += radius;
    KvThreader::Split(static_cast<int>(inside.size()), [&](int from, int to) {
        for (int row = from; row < to; ++row) {
            const unsigned char state = high[row];
            int px = 0;
            int py = 0;
            if (state == 0 || (!unselectedToo && state < 2) || !map.At(row, px, py) || px < left ||
                px > right || py < top || py > bottom) {
                continue;
            }
            inside[static_cast<std::size_t>(row)] = radius != 0
                                                        ? selector.TouchesCircle(px, py, radius)
                                                        : selector.ContainsPoint(px, py);
        }
    });
}

// Sets the readout cursor, in raw units, from a window point. An axis on a string field, or a
// point outside the plot on that axis, gets kMissing. Only a change exposes the overlay, and the
// result says whether either axis has a readout.
bool KvScatter<double, double>::Locate(int x, int y) {
    const double oldX = cursorX_;
    const double oldY = cursorY_;
    const bool inX = !isCategoryField(*xField_) && x >= plotLeft && x <= plotRight;
    const bool inY = !isCategoryField(*yField_) && y >= plotTop && y <= plotBottom;
    cursorX_ = inX ? untr(XAxis().FromPixel(x), xTransform_) : kMissing;
    cursorY_ = inY ? untr(YAxis().FromPixel(y), yTransform_) : kMissing;
    if (cursorX_ != oldX || cursorY_ != oldY) {
        ExposeOverlay();
    }
    return inX || inY;
}

void KvScatter<double, double>::ZoomSelected() {
    // Zooms to the transformed extent of the selected valid rows, unless that extent is at least
    // 95% of the full range on both axes. Example: a full range of 0..100 and a selection spanning
    // 10..50 give 40 < 95, so the view zooms.
    const ValidRows selected = validRows(true);
    if (selected.rows.empty()) {
        return;
    }
    const auto [xLow, xHigh] = std::minmax_element(selected.tx.begin(), selected.tx.end());
    const auto [yLow, yHigh] = std::minmax_element(selected.ty.begin(), selected.ty.end());
    const bool narrowerX = *xHigh - *xLow < 0.95 * (tXMax_ - tXMin_);
    const bool narrowerY = *yHigh - *yLow < 0.95 * (tYMax_ - tYMin_);
    if (!narrowerX && !narrowerY) {
        return;
    }
    // The selected points at the box's edges are shown whole, as at the data's limits.
    const int reach = glyphReach();
    const double xRoom = reachRoom(*xLow, *xHigh, plotRight - plotLeft, reach);
    const double yRoom = reachRoom(*yLow, *yHigh, plotBottom - plotTop, reach);
    // Copies of the axes work out the zoom and pan; the real axes change only through the
    // parameters set below.
    KvZoomable x = XAxis();
    KvZoomable y = YAxis();
    x.ZoomTo(*xLow - xRoom, *xHigh + xRoom);
    y.ZoomTo(*yLow - yRoom, *yHigh + yRoom);
    // One transaction holds the four parameter sets, under the text "Zoom to Selection".
    KvTransaction transaction(Text(9006, "?Zoom to Selection").c_str());
    // Zoom factors are held between 1e-6 and 1e6, whatever a tiny or huge selection yields.
    SetParameter(Param_ZoomX, std::clamp(x.Zoom(), 1e-6, 1e6));
    SetParameter(Param_ZoomY, std::clamp(y.Zoom(), 1e-6, 1e6));
    SetParameter(Param_PanX, x.Pan());
    SetParameter(Param_PanY, y.Pan());
}

// ---- Notices and data slots ----

void KvScatter<double, double>::VisChanged(const KvTableList& tables) {
    // Visibility changes which rows are valid, so ranges, trends and the restart all follow.
    recompute();
    KvBaseView::VisChanged(tables);
}

void KvScatter<double, double>::HighChanged(const KvTableList& tables) {
    // Selection affects only the selected trend curve; ranges come from all shown rows.
    computeTrend(true);
    KvBaseView::HighChanged(tables);
}

void KvScatter<double, double>::NameChanged(const KvTableList& tables) {
    // A new category order renumbers a string field's values: the ranges move with them.
    if (readCategoryOrders()) {
        recompute();
    }
    KvBaseView::NameChanged(tables);
}

void KvScatter<double, double>::DefineParameters() {
    // Each parameter is bound to the member named in its definition, so reading and setting a
    // parameter goes through those members.
    KvBaseView::DefineParameters();
    using Param = KvViewParam;
    DefineParameter(
        Param::ToggleParam(Param_ShowUnselected, "showun", 0x38000, showUnselected_, 5154));
    DefineParameter(
        Param::ChoiceParam(Param_HighlightedSize, "increase in size", 0x38000, highlightedSize_,
                           {{"+0", 5052}, {"+1", 5053}, {"+2", 5054}, {"+3", 5055}}, 5051));
    DefineParameter(Param::ChoiceParam(Param_Trend, "method to use", 0x30004, trend_,
                                       {{"None", 5057},
                                        {"Linear", 5058},
                                        {"Local", 5059},
                                        {"Detail Minimums", 5060},
                                        {"Detail Averages", 5061},
                                        {"Detail Maximums", 5062},
                                        {"All Detail", 5063}},
                                       5056));
    // Declared over the full int range; DoSetParameter narrows a set value to 0..kMaxJitters.
    DefineParameter(Param::IntParam(Param_XJitters, "number of jitters applied to X axis", 0x28000,
                                    xJitters_, INT_MIN, INT_MAX));
    DefineParameter(Param::IntParam(Param_YJitters, "number of jitters applied to Y axis", 0x28000,
                                    yJitters_, INT_MIN, INT_MAX));
    DefineParameter(Param::ChoiceParam(Param_XTransform, "X axis transform", 0x28002, xTransform_,
                                       {{"Linear"}, {"Root"}, {"Log"}}));
    DefineParameter(Param::ChoiceParam(Param_YTransform, "Y axis transform", 0x28002, yTransform_,
                                       {{"Linear"}, {"Root"}, {"Log"}}));
    DefineParameter(Param::DoubleParam(Param_PointSize, "scale factor applied to all point sizes",
                                       0x28000, pointSize_, -DBL_MAX, DBL_MAX));
    DefineParameter(Param::DoubleParam(Param_TrendSmooth, "smoothing factor applied to trend line",
                                       0x28004, trendSmooth_, -DBL_MAX, DBL_MAX));
    DefineParameter(
        Param::ToggleParam(Param_LinkedScaling, "link x & y scaling?", 0x28000, linkedScaling_));
}

void KvScatter<double, double>::DoSetParameter(const KvViewParam& param, const KvVal& value) {
    // Only the two jitter counts are handled here, and every other parameter goes to the base.
    const bool xAxis = param.Name() == Param_XJitters;
    if (!xAxis && param.Name() != Param_YJitters) {
        KvViewParameters::DoSetParameter(param, value);
        return;
    }
    // A jitter count is reached by jittering: from none, that many times.
    const std::optional<int> wanted = value.AsInt();
    if (!wanted) {
        param.Set(value); // refuses it
        return;
    }
    // A value outside 0..kMaxJitters throws, and the current count is left unchanged.
    if (*wanted < 0 || *wanted > kMaxJitters) {
        throw KvError::FromResource(5080, "?A jitter count is 0 to %1%, not %2%", "Parm",
                                    {std::int64_t{kMaxJitters}, std::int64_t{*wanted}});
    }
    const int current = xAxis ? xJitters_ : yJitters_;
    if (*wanted == current) {
        return;
    }
    // While this flag is set, setJitterCount reports nothing for each step. The flag is cleared on
    // both the normal and the exception path. Example: going from 2 to 3 drops the offsets and
    // applies three fresh jitters, not one more.
    settingJitter_ = true;
    try {
        if (current != 0) {
            Unjitter(xAxis);
        }
        for (int i = 0; i < *wanted; ++i) {
            Jitter(xAxis, kDefaultSpread);
        }
    } catch (...) {
        settingJitter_ = false;
        throw;
    }
    settingJitter_ = false;
}

void KvScatter<double, double>::ParamsChanged(KvSet<const char*>& names, int flag) {
    // Transforms and trend settings change the ranges or the curves; the other parameters listed
    // only need a restart and a full redraw.
    bool reshaped = false;
    for (const char* name : {Param_XTransform, Param_YTransform, Param_Trend, Param_TrendSmooth}) {
        reshaped = reshaped || names.Contains(name);
    }
    bool redraw = reshaped;
    for (const char* name : {Param_ShowUnselected, Param_HighlightedSize, Param_PointSize,
                             Param_XJitters, Param_YJitters, Param_LinkedScaling}) {
        redraw = redraw || names.Contains(name);
    }
    if (reshaped) {
        recompute();
    }
    if (redraw) {
        Restart();
        ExposeAll(true);
    }
    KvBaseView::ParamsChanged(names, flag);
}

// Stores the field and its display name for the size or style slot; an empty slot stores null and
// an empty name. The derived size range and styles are rebuilt by SlotChanged, not here.
void KvScatter<double, double>::AcceptSlot(int slot) {
    const char* name = SlotName(slot);
    const KvVariable* field = SlotField(slot);
    const KvCharString fieldName =
        field ? KvCharString(KvAccessTable(*Table()).Name(*field)) : KvCharString("");
    if (std::strcmp(name, "GlyphSizeField") == 0) {
        glyphSizeField_ = field;
        glyphSizeName_ = fieldName;
    } else if (std::strcmp(name, "GlyphStyleField") == 0) {
        glyphStyleField_ = field;
        glyphStyleName_ = fieldName;
    } else if (std::strcmp(name, "Label") != 0) {
        // The label slot is a binding the host keeps and pages show; the view draws nothing
        // from it, so it keeps nothing of it either.
        throw KvError::FromResource(5161, "?AcceptSlot passed slot %1%", "Slot",
                                    {std::int64_t{slot}});
    }
}

// Size and label changes announce the table as a changed source. The style slot rebuilds its
// styles, which announce the same inside rebuildStyles. An unknown slot throws.
void KvScatter<double, double>::SlotChanged(int slot) {
    const char* name = SlotName(slot);
    if (std::strcmp(name, "GlyphSizeField") == 0) {
        ChangeSource(Table(), 16);
        updateSizeRange();
    } else if (std::strcmp(name, "GlyphStyleField") == 0) {
        rebuildStyles();
    } else if (std::strcmp(name, "Label") == 0) {
        ChangeSource(Table(), 16);
    } else {
        throw KvError::FromResource(6859, "?SlotChanged passed slot %1%", "SLot",
                                    {std::int64_t{slot}});
    }
}

// Finds the smallest and largest present value of the size field. With no present values, DBL_MAX
// and -DBL_MAX are passed on as they are.
void KvScatter<double, double>::updateSizeRange() {
    if (!glyphSizeField_) {
        glyphs_.ResetSizeMapping();
        return;
    }
    double low = DBL_MAX;
    double high = -DBL_MAX;
    const double* values = glyphSizeField_->FSpan().data();
    for (int i = 0; i < glyphSizeField_->Length(); ++i) {
        if (values[i] != kMissing) {
            low = std::min(low, values[i]);
            high = std::max(high, values[i]);
        }
    }
    glyphs_.SizeRange(low, high);
}

// Gives each row the rank of its style value among the distinct present values, so style numbers
// run densely from 0. Example: strings b, a, null, b give distinct {a, b} and styles 1, 0, 0, 1; a
// missing value shares style 0 with the first category.
void KvScatter<double, double>::rebuildStyles() {
    ChangeSource(Table(), 16);
    if (!glyphStyleField_) {
        styles_.reset();
        return;
    }
    const int n = Table()->Length();
    auto styles = std::make_unique<KvManualVector<int>>(n);
    styles->Count(n);
    int* out = styles->Data();
    if (glyphStyleField_->Type() == KvDatatypeString) {
        const KvCharStar* texts = glyphStyleField_->SSpan().data();
        std::vector<KvCharStar> distinct;
        for (int i = 0; i < n; ++i) {
            if (!texts[i].IsNull()) {
                distinct.push_back(texts[i]);
            }
        }
        auto less = [](KvCharStar a, KvCharStar b) { return KvCharStar::Compare(a, b) < 0; };
        std::sort(distinct.begin(), distinct.end(), less);
        distinct.erase(
            std::unique(distinct.begin(), distinct.end(),
                        [](KvCharStar a, KvCharStar b) { return KvCharStar::Compare(a, b) == 0; }),
            distinct.end());
        for (int i = 0; i < n; ++i) {
            out[i] = texts[i].IsNull()
                         ? 0
                         : static_cast<int>(
                               std::lower_bound(distinct.begin(), distinct.end(), texts[i], less) -
                               distinct.begin());
        }
    } else {
        const int* values = glyphStyleField_->ISpan().data();
        std::vector<int> distinct;
        for (int i = 0; i < n; ++i) {
            // INT_MIN is taken as the missing integer and is left out of the distinct values.
            if (values[i] != INT_MIN) {
                distinct.push_back(values[i]);
            }
        }
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        for (int i = 0; i < n; ++i) {
            out[i] = values[i] == INT_MIN
                         ? 0
                         : static_cast<int>(
                               std::lower_bound(distinct.begin(), distinct.end(), values[i]) -
                               distinct.begin());
        }
    }
    // The new styles replace the old ones only once they are fully built.
    styles_ = std::move(styles);
}
