// The time-table view: where events fall, the decoration, the events, the indication, and
// pointing and selecting.
#include "host/draw/KvGlyphBatch.h"
#include "host/draw/KvGlyphShape.h"
#include "host/pool/KvAccessTable.h"
#include "host/pool/KvTable.h"
#include "host/pool/KvTransaction.h"
#include "host/text/KvFormat.h"
#include "host/threads/KvThreader.h"
#include "timetable/KvTimeView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The marker for a missing value in the size and angle columns; present() treats it, and NaN, as
// no value.
constexpr double kMissing = -DBL_MAX;
// No glyph is drawn larger, whatever sizes and PointsSize ask for.
constexpr double kMaxRadius = 4096;
// The smallest radius radiusOf returns, and what a NaN radius becomes; glyphOf truncates it to 0,
// which gives shaped glyphs no size.
constexpr double kMinRadius = 0.51;
// A pointer this close (strictly) to an event's start finds it when it hits none.
constexpr int kNearest = 10;
// The widest zoom of the time axis the view's parameters hold.
constexpr double kMaxZoom = 1e6;
// How far ahead of the drawing the cases' places are fetched.
constexpr int kAhead = 16;
// Row centres of groups that are hidden or off the screen.
constexpr int kHiddenRow = INT_MIN;

// True only for a value that is neither kMissing nor NaN.
bool present(double v) noexcept {
    return v != kMissing && !std::isnan(v);
}

KvColor color(KvResource::ColorKey key) {
    return KvWindow::ResourceColor(key);
}

// Whether an event's bar from x0 to x1 at y meets the selector's area.
bool touchesBar(const KvSelector& selector, int x0, int x1, int y) {
    // The selector's bounding box; a bar outside it in y, or wholly left or right of it, cannot
    // meet the selector.
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    selector.Bounds(left, top, right, bottom);
    if (y < top || y > bottom || x1 < left || x0 > right) {
        return false;
    }
    // The centre of the selector's box, pulled onto the bar; with a bar from 10 to 100 and a box
    // from 40 to 60, the points tried at the bar's row are 40, 60 and 50.
    const double middle = std::clamp((left + right) / 2, double(x0), double(x1));
    return selector.ContainsPoint(std::max(double(x0), left), y) ||
           selector.ContainsPoint(std::min(double(x1), right), y) ||
           selector.ContainsPoint(middle, y);
}

} // namespace

// ---- Where events fall ----

double KvTimeView::radiusOf(const SlotColumns& slots, int row) const noexcept {
    // With no size column, or a missing size, every event gets baseRadius_ before scaling by
    // pointsSize_.
    double r = baseRadius_;
    if (slots.sizes != nullptr) {
        const double v = slots.sizes[row];
        if (present(v)) {
            // Angle mode scales the radius linearly with the size; otherwise the square root makes
            // area follow the size. For v four times sizeMean_ and baseRadius_ 3, the root gives 6
            // and the linear ratio 12. The result is truncated and capped before pointsSize_ is
            // applied.
            const double raw = asAngles_ != 0 ? v * baseRadius_ / sizeMean_
                                              : std::sqrt(v / sizeMean_) * baseRadius_;
            // A negative ratio, or one that is not a number, is the smallest size.
            r = raw >= 0 ? std::trunc(std::min(raw, kMaxRadius)) : 0.0;
        }
    }
    // The size factor applies after truncation, so the radius can be fractional again here.
    r *= pointsSize_;
    // Written as a negation so that a NaN radius is also lifted to kMinRadius.
    if (!(r >= kMinRadius)) {
        r = kMinRadius;
    }
    // Capped again because pointsSize_ can push a capped radius past kMaxRadius.
    return std::min(r, kMaxRadius);
}

// The tip of an event's needle, as an offset of length r from its centre.
KvPoint KvTimeView::directionOf(const SlotColumns& slots, int row, double r) const noexcept {
    if (asAngles_ != 0 && slots.angles != nullptr) {
        const double a = slots.angles[row];
        if (present(a)) {
            // Splits angleMin_..angleMax_ into 20 equal steps; with 0..100, a value of 37 gives
            // step 7 and 100 gives 20, clamped to 19.
            const double step = std::trunc((a - angleMin_) * 20 / (angleMax_ - angleMin_));
            // The largest value is the last direction, not one past it.
            const auto k = static_cast<std::size_t>(std::clamp(step, 0.0, 19.0));
            // The tables angleSin_ and angleCos_ hold one entry per step, and k is clamped to
            // 0..19 so it stays within them.
            return KvPoint{static_cast<int>(r * angleSin_[k]), static_cast<int>(r * angleCos_[k])};
        }
    }
    // With no angle, or outside angle mode, the needle points straight up, since y grows downward
    // on screen.
    return KvPoint{0, static_cast<int>(-r)};
}

// Number 1 means a needle; 0 means an empty glyph; 2 and above pick a shape in glyphOf.
int KvTimeView::glyphNumberOf(const SlotColumns& slots, int row) const noexcept {
    // Outside angle mode the angle column holds categories, matched by exact equality against
    // glyphValues_; without the column every event is a needle.
    if (slots.angles == nullptr || asAngles_ != 0) {
        return 1;
    }
    const double a = slots.angles[row];
    for (std::size_t k = 0; k < glyphValues_.size(); ++k) {
        if (glyphValues_[k] == a) {
            // The k-th listed value gives number k + 1, so the first value is drawn as a needle.
            return static_cast<int>(k) + 1;
        }
    }
    // A value not in glyphValues_, a missing one included, gives the empty glyph.
    return 0;
}

// Builds the glyph for a number from glyphNumberOf, with r truncated to whole pixels.
KvGlyph KvTimeView::glyphOf(int number, double r, KvPoint direction) const noexcept {
    const int s = static_cast<int>(r);
    if (number == 1) {
        return KvGlyph{0, 0, direction};
    }
    // A zero number, or a radius that truncates to 0, gives a glyph with no style and no size.
    if (number == 0 || s == 0) {
        return KvGlyph{0, 0};
    }
    switch (number) {
    case 2:
        return KvGlyph{KvGlyphShape::FilledCircle, s};
    case 3:
        return KvGlyph{KvGlyphShape::HollowSquare, s};
    case 4:
        return KvGlyph{KvGlyphShape::Cross, s};
    case 5:
        return KvGlyph{KvGlyphShape::FilledTriangle, s};
    case 6:
        return KvGlyph{KvGlyphShape::FilledInvertedTriangle, s};
    // Numbers 7 and above all share the plus shape.
    default:
        return KvGlyph{KvGlyphShape::Plus, s};
    }
}

// Returns the position of glyph in glyphs_, adding it once, so events share glyphs by index.
int KvTimeView::glyphIndex(KvGlyph glyph) {
    // Most events share their glyph with the event before.
    if (!glyphs_.empty() && glyphs_[lastGlyph_] == glyph) {
        return static_cast<int>(lastGlyph_);
    }
    // Each field is cut to 16 bits, so four fields fill one 64-bit key.
    const auto pack = [](int v) {
        return static_cast<std::uint64_t>(static_cast<std::uint16_t>(v));
    };
    const std::uint64_t key = pack(glyph.style) << 48 | pack(glyph.radius) << 32 |
                              pack(glyph.tip.x) << 16 | pack(glyph.tip.y);
    // A new key takes the next free position in glyphs_, which the push below then fills.
    const auto [at, added] = glyphIndexes_.try_emplace(key, static_cast<int>(glyphs_.size()));
    if (added) {
        glyphs_.push_back(glyph);
    }
    lastGlyph_ = static_cast<std::size_t>(at->second);
    return at->second;
}

// Each case's screen position and glyph, rebuilt only when geometry_ or the case count changes.
const std::vector<KvTimeView::EventAt>& KvTimeView::eventsAt() {
    const int n = CaseGroups().count;
    if (drawnGeometry_ == geometry_ && drawnAt_.size() == static_cast<std::size_t>(n)) {
        return drawnAt_;
    }
    // durations_, glyphs_ and the glyph map hold what drawnAt_ indexes, so all are cleared
    // together and refilled below.
    drawnGeometry_ = geometry_;
    drawnAt_.assign(static_cast<std::size_t>(n), EventAt{0, 0, kNotDrawn});
    durations_.clear();
    glyphs_.clear();
    glyphIndexes_.clear();
    lastGlyph_ = 0;
    // A negative row height leaves every case marked kNotDrawn.
    if (rowHeight_ < 0) {
        return drawnAt_;
    }
    // The centre of every row of every group, or kHiddenRow.
    std::vector<int> rowBase(static_cast<std::size_t>(GroupCount()) + 1, 0);
    for (int g = 0; g < GroupCount(); ++g) {
        rowBase[static_cast<std::size_t>(g) + 1] =
            rowBase[static_cast<std::size_t>(g)] + Group(g).rowCount;
    }
    std::vector<int> rowY(static_cast<std::size_t>(rowBase.back()), kHiddenRow);
    for (int g = 0; g < GroupCount(); ++g) {
        const GpInfo& group = Group(g);
        if (group.visible && group.onScreen) {
            for (int r = 0; r < group.rowCount; ++r) {
                rowY[static_cast<std::size_t>(rowBase[static_cast<std::size_t>(g)] + r)] =
                    SlotCentre(group, group.rowToSlot[static_cast<std::size_t>(r)]);
            }
        }
    }
    const int* caseGroup = CaseGroups().Data();
    const int* caseRow = CaseRows().Data();
    const double* times = times_.data();
    const SlotColumns slots = slotColumns();
    EventAt* out = drawnAt_.data();
    for (int i = 0; i < n; ++i) {
        const int g = caseGroup[i];
        // A case with a negative group belongs to no group and is not drawn.
        if (g < 0) {
            continue;
        }
        const int y =
            rowY[static_cast<std::size_t>(rowBase[static_cast<std::size_t>(g)] + caseRow[i])];
        if (y == kHiddenRow) {
            continue;
        }
        const double d = durationOf(slots, i);
        const int x0 = TimePixel(times[i]);
        // Only a positive duration has its own end pixel; others end where they start.
        const int x1 = d > 0 ? TimePixel(times[i] + d) : x0;
        // Cases wholly left or right of the plot are culled, as are those whose radius does not
        // reach the plot vertically.
        if (x1 < plotLeft || x0 > plotRight) {
            continue;
        }
        const double r = radiusOf(slots, i);
        if (y + r < plotTop || y - r > plotBottom) {
            continue;
        }
        const KvPoint direction = directionOf(slots, i, r);
        // Glyphs drawn lie within the plot and their radius of it: small numbers.
        const auto small = [](int v) { return static_cast<std::int16_t>(v); };
        // A duration stores -2 minus its index in durations_: the first is -2 and the second -3,
        // and placeOf decodes it.
        if (d > 0) {
            // Overlapping durations of a row lie on lines two pixels apart.
            const int lanes = static_cast<int>(2 * r);
            // With r 3 and lane 4: lanes is 6, 8 % 6 is 2 and the offset is -1, so the line lies
            // one pixel above the row centre.
            const double offset = (2 * laneOfCase_[static_cast<std::size_t>(i)]) % lanes - r;
            out[i] = EventAt{small(x0), small(y), -2 - static_cast<int>(durations_.size())};
            durations_.push_back(Place{x0, x1, y, glyphIndex(KvGlyph{0, 0, direction}),
                                       y + static_cast<int>(std::floor(offset)), true});
        } else {
            out[i] = EventAt{small(x0), small(y),
                             glyphIndex(glyphOf(glyphNumberOf(slots, i), r, direction))};
        }
    }
    return drawnAt_;
}

// Decodes drawnAt_ entries: durations from durations_, points as a zero-width Place at their own
// centre.
KvTimeView::Place KvTimeView::placeOf(const EventAt& event) const noexcept {
    if (event.glyph <= -2) {
        return durations_[static_cast<std::size_t>(-2 - event.glyph)];
    }
    return Place{event.x, event.x, event.y, event.glyph, event.y, false};
}

bool KvTimeView::ItemExtent(int row, int& x, int& y, int& width) {
    if (row < 0 || row >= CaseGroups().count) {
        return false;
    }
    const EventAt& event = eventsAt()[static_cast<std::size_t>(row)];
    if (event.glyph == kNotDrawn) {
        return false;
    }
    const Place at = placeOf(event);
    // A duration spans its bar; a point is given a width of two pixels starting one left of its
    // centre.
    x = at.duration ? at.x0 : at.x0 - 1;
    width = at.duration ? at.x1 - at.x0 : 2;
    y = at.y;
    return true;
}

// ---- Decoration ----

void KvTimeView::DrawAxes() {
    // With an empty table nothing is drawn, not even the frame.
    if (Table()->Length() == 0) {
        return;
    }
    SetFont(ViewFont());
    // The clip covers the plot's outer pixels too, which is why one is added to each size.
    SetClip(plotLeft, plotTop, plotRight - plotLeft + 1, plotBottom - plotTop + 1);
    ForeColor(color(KvResource::KVCOLOR_BACKGROUND2));
    // Visible groups on screen get a background band over their whole extent.
    for (int g = 0; g < GroupCount(); ++g) {
        const GpInfo& group = Group(g);
        int top = 0;
        int bottom = 0;
        if (group.visible && group.onScreen) {
            GroupExtent(group, top, bottom, ExtentAll);
            FillRect(plotLeft, top, plotRight - plotLeft, bottom - top);
        }
    }
    ClearClip();
    // Every group is passed on; DrawGroup skips the ones off screen and draws only the header of
    // hidden ones.
    for (int g = 0; g < GroupCount(); ++g) {
        DrawGroup(Group(g));
    }
    drawTimeAxis();
    ForeColor(color(KvResource::KVCOLOR_FOREGROUND));
    DrawRect(plotLeft, plotTop, plotRight - plotLeft, plotBottom - plotTop);
}

// The vertical span of a row's weight bar: the base radius's diameter around the slot centre. With
// centre 50 and base radius 3, y0 is 47 and y1 is 54; it is at least one pixel high.
void KvTimeView::barRows(const GpInfo& group, int slot, int& y0, int& y1) const noexcept {
    const int centre = SlotCentre(group, slot);
    y0 = static_cast<int>(centre - baseRadius_);
    y1 = std::max(static_cast<int>(y0 + 2 * baseRadius_ + 1), y0 + 1);
}

// Scales a weight so maxRowWeight_ fills the margin right of the plot; 5 of 20 in a 40-pixel
// margin gives 10.
int KvTimeView::barLength(int weight) const noexcept {
    return static_cast<int>(weight * (rightMargin_ - plotRight - 1) / maxRowWeight_);
}

void KvTimeView::DrawGroup(const GpInfo& group) {
    if (!group.onScreen) {
        return;
    }
    int top = 0;
    int bottom = 0;
    GroupExtent(group, top, bottom, ExtentHeader);
    SetClip(plotLeft, plotTop, plotRight - plotLeft + 1, plotBottom - plotTop + 1);
    ForeColor(color(KvResource::KVCOLOR_SHADOW));
    FillRect(plotLeft, top, plotRight - plotLeft, bottom - top);
    SetFont(HeaderFont());
    // A hidden group's label is drawn in the unselected colour.
    ForeColor(color(group.visible ? KvResource::KVCOLOR_SHINE : KvResource::KVCOLOR_UNSELECTED));
    DrawString((plotLeft + plotRight) / 2, bottom - 3, group.groupLabel.View(),
               KVDRAW_CENTER | KVDRAW_BASELINE);
    SetFont(ViewFont());
    ClearClip();
    // Hidden groups show only their header band.
    if (!group.visible) {
        return;
    }
    ForeColor(color(KvResource::KVCOLOR_LABEL));
    // Labels as long as they do not run into the label above; the tick of every row while
    // rows are two pixels apart.
    const int line = FontHeight();
    std::vector<int> labelled;
    // Starts far above every row so the first row on screen is always labelled.
    int lastLabel = INT_MIN / 2;
    for (int slot = 0; slot < group.rowCount; ++slot) {
        const int y = SlotCentre(group, slot);
        if (y < plotTop || y > plotBottom) {
            continue;
        }
        const bool fits = y - lastLabel >= line;
        if (fits) {
            labelled.push_back(slot);
            lastLabel = y;
        }
        // Ticks go on labelled rows and, once rows are at least two pixels apart, on every row.
        if (fits || rowHeight_ >= 2) {
            DrawLine(plotLeft - 2, y, plotLeft - 1, y);
        }
        // Weights are kept by row while drawing walks slots, so slotToRow maps between them.
        const int weight = group.rowWeights[static_cast<std::size_t>(
            group.slotToRow[static_cast<std::size_t>(slot)])];
        if (weight != 0) {
            int y0 = 0;
            int y1 = 0;
            barRows(group, slot, y0, y1);
            // Weight bars are at least two pixels wide, so a small nonzero weight stays visible.
            FillRect(plotRight + 2, y0, std::max(barLength(weight), 2), y1 - y0);
        }
    }
    // Labels are clipped to the strip left of the tick marks so they cannot reach into the plot.
    SetClip(kMargin, 0, std::max(0, plotLeft - 3 - kMargin), Height());
    for (int slot : labelled) {
        const int r = group.slotToRow[static_cast<std::size_t>(slot)];
        DrawString(plotLeft - 3, SlotCentre(group, slot),
                   group.rowLabels[static_cast<std::size_t>(r)].View(),
                   KVDRAW_RIGHT | KVDRAW_MIDDLE);
    }
    ClearClip();
}

// Draws only ticks whose pixel falls inside the plot, each with a short mark and a label below it.
void KvTimeView::drawTimeAxis() {
    ForeColor(color(KvResource::KVCOLOR_FOREGROUND));
    for (const KvTick& tick : ticks_) {
        const int x = TimePixel(tick.position);
        if (x >= plotLeft && x <= plotRight) {
            DrawLine(x, plotBottom, x, plotBottom + 2);
            DrawString(x, plotBottom + 14, tick.label, KVDRAW_CENTER);
        }
    }
}

// ---- Events ----

void KvTimeView::DrawData(const RECT&) {
    const int n = Table()->Length();
    if (n == 0) {
        return;
    }
    const std::vector<EventAt>& at = eventsAt();
    // State 0 is never drawn, 1 only when showUnselected_ is set and then in the unselected
    // colour, and 2 in the case's own colour or the selected colour.
    const unsigned char* high = Table()->HighSpan().data();
    const KvColor* colors = Table()->ColorSpan().data();
    // Cases are drawn in this order, so later ones cover earlier ones.
    const int* order = Table()->OrderSpan().data();
    const bool unselectedToo = showUnselected_ != 0;
    const KvColor selected = color(KvResource::KVCOLOR_SELECTED);
    const KvColor unselected = color(KvResource::KVCOLOR_UNSELECTED);
    SetClip(plotLeft + 1, plotTop + 1, plotRight - plotLeft - 1, plotBottom - plotTop - 1);
    // Point glyphs are batched; durations are drawn straight away.
    KvGlyphBatch batch(*this);
    for (int k = 0; k < n; ++k) {
        // The drawing order leaps about the cases: what comes a little later is fetched now.
        if (k + kAhead < n) {
            __builtin_prefetch(&at[static_cast<std::size_t>(order[k + kAhead])]);
            __builtin_prefetch(&high[order[k + kAhead]]);
        }
        const int i = order[k];
        const unsigned char state = high[i];
        const EventAt& event = at[static_cast<std::size_t>(i)];
        if (state == 0 || (state == 1 && !unselectedToo) || event.glyph == kNotDrawn) {
            continue;
        }
        KvColor c = unselected;
        if (state == 2) {
            c = colors[i].IsNoColor() ? selected : colors[i];
        }
        if (event.glyph >= 0) {
            batch.Add(glyphs_[static_cast<std::size_t>(event.glyph)], c, event.x, event.y);
        } else {
            // Points queued so far are flushed first so they stay beneath the duration that
            // follows them in order.
            batch.Flush();
            drawEvent(durations_[static_cast<std::size_t>(-2 - event.glyph)], c);
        }
    }
    batch.Flush();
    ClearClip();
    // Selected weights are drawn over the full weight bars from DrawGroup.
    drawSelectedBars();
}

// Draws one event: a point by stamping its glyph, a duration as a band or as a needle and line.
void KvTimeView::drawEvent(const Place& at, KvColor c) {
    if (!at.duration) {
        const KvPoint centre{at.x0, at.y};
        StampGlyphs(glyphs_[static_cast<std::size_t>(at.glyph)], c, std::span(&centre, 1));
        return;
    }
    const KvGlyph needle = glyphs_[static_cast<std::size_t>(at.glyph)];
    // The needle's tip offset sets how far the band or line sits from the row centre.
    const int dx = needle.tip.x;
    const int dy = needle.tip.y;
    ForeColor(c);
    if (filledDurations_ != 0) {
        // A zero-length band is widened to one pixel so it still shows.
        const int x1 = at.x1 == at.x0 ? at.x0 + 1 : at.x1;
        if (dx == 0) {
            // Upright ends: the band is a rectangle.
            FillRect(at.x0, at.y + dy, x1 - at.x0, 1 - 2 * dy);
            return;
        }
        // Slanted ends make a parallelogram from the tip to its mirror, closed by repeating the
        // first point.
        const KvPoint points[] = {{at.x0 + dx, at.y + dy},
                                  {x1 + dx, at.y + dy},
                                  {x1 - dx, at.y - dy + 1},
                                  {at.x0 - dx, at.y - dy + 1},
                                  {at.x0 + dx, at.y + dy}};
        FillPolygon(points);
        return;
    }
    const KvPoint start{at.x0, at.y};
    // Without filling, the needle marks the start and a line runs to the end, at the tip's height
    // in angle mode and otherwise on the event's lane line.
    StampGlyphs(needle, c, std::span(&start, 1));
    if (asAngles_ != 0) {
        DrawLine(at.x0 + dx, at.y + dy, at.x1 + dx, at.y + dy);
    } else {
        DrawLine(at.x0, at.lineY, at.x1, at.lineY);
    }
}

// Draws each visible row's selected weight over its weight bar, at least one pixel wide.
void KvTimeView::drawSelectedBars() {
    ForeColor(color(KvResource::KVCOLOR_SELECTED));
    for (int g = 0; g < GroupCount(); ++g) {
        const GpInfo& group = Group(g);
        if (!group.visible || !group.onScreen) {
            continue;
        }
        for (int slot = 0; slot < group.rowCount; ++slot) {
            const int y = SlotCentre(group, slot);
            const int weight = group.rowSelectedWeights[static_cast<std::size_t>(
                group.slotToRow[static_cast<std::size_t>(slot)])];
            if (y < plotTop || y > plotBottom || weight == 0) {
                continue;
            }
            int y0 = 0;
            int y1 = 0;
            barRows(group, slot, y0, y1);
            FillRect(plotRight + 2, y0, std::max(barLength(weight), 1), y1 - y0);
        }
    }
}

// ---- Indication ----

void KvTimeView::DrawIndication() {
    SetFont(ViewFont());
    // While dragging, the drag marks replace the focus and pointer marks.
    if (dragGroup_ >= 0) {
        drawDrag();
    } else {
        drawFocus();
        if (IsGroup(pointerGroup_) && pointerRow_ >= 0) {
            drawRowMark(Group(pointerGroup_), pointerRow_);
        }
    }
    KvBaseView::DrawIndication();
}

// Marks one row with its tick and outlined label, when the row is visible and its centre is in the
// plot.
void KvTimeView::drawRowMark(const GpInfo& group, int row) {
    if (!group.visible || !group.onScreen || row < 0 || row >= group.rowCount) {
        return;
    }
    const int y = SlotCentre(group, group.rowToSlot[static_cast<std::size_t>(row)]);
    if (y < plotTop || y > plotBottom) {
        return;
    }
    ForeColor(color(KvResource::KVCOLOR_OVERLAY));
    DrawLine(plotLeft - 2, y, plotLeft - 1, y);
    SetClip(kMargin, 0, std::max(0, plotLeft - 3 - kMargin), Height());
    DrawOutlinedString(plotLeft - 3, y, group.rowLabels[static_cast<std::size_t>(row)].View(),
                       KVDRAW_RIGHT | KVDRAW_MIDDLE);
    ClearClip();
}

void KvTimeView::drawFocus() {
    if (IsGroup(focusGroup_)) {
        const GpInfo& group = Group(focusGroup_);
        if (group.visible && group.onScreen && focusRow_ >= 0 && focusRow_ < group.rowCount) {
            drawRowMark(group, focusRow_);
            const int slot = group.rowToSlot[static_cast<std::size_t>(focusRow_)];
            const int y = SlotCentre(group, slot);
            if (y >= plotTop && y <= plotBottom) {
                int y0 = 0;
                int y1 = 0;
                barRows(group, slot, y0, y1);
                // Frames the row's weight bar area and writes the row's count inside the plot's
                // right edge.
                DrawRect(plotRight + 1, y0 - 1, rightMargin_ - plotRight, y1 - y0 + 1);
                DrawOutlinedString(plotRight - 2, y,
                                   ftoa(group.rowCounts[static_cast<std::size_t>(focusRow_)], 8),
                                   KVDRAW_RIGHT | KVDRAW_MIDDLE);
            }
        }
    }
    // The focus time is marked below each on-screen group header and on the time axis, with its
    // value formatted through xField_.
    if (focusTime_ != kNoFocusTime) {
        const int x = TimePixel(focusTime_);
        if (x >= plotLeft && x <= plotRight) {
            ForeColor(color(KvResource::KVCOLOR_OVERLAY));
            for (int g = 0; g < GroupCount(); ++g) {
                int top = 0;
                int bottom = 0;
                if (Group(g).onScreen) {
                    GroupExtent(g, top, bottom, ExtentHeader);
                    DrawLine(x, std::max(bottom - 4, top), x, bottom - 1);
                }
            }
            DrawLine(x, plotBottom, x, plotBottom + 3);
            DrawOutlinedString(x, plotBottom + 14,
                               KvAccessTable(*Table()).ToString(*xField_, focusTime_, 8),
                               KVDRAW_CENTER);
        }
    }
    // The table's focus case is redrawn on top, with brackets.
    drawHighlighted(Table()->Focus());
}

void KvTimeView::drawHighlighted(int row) {
    if (row < 0 || row >= CaseGroups().count) {
        return;
    }
    const unsigned char state = Table()->HighSpan()[static_cast<std::size_t>(row)];
    const EventAt event = eventsAt()[static_cast<std::size_t>(row)];
    // The same visibility rule as DrawData, so only a drawn case is highlighted.
    if (state == 0 || (state == 1 && showUnselected_ == 0) || event.glyph == kNotDrawn) {
        return;
    }
    const Place at = placeOf(event);
    const double r = radiusOf(slotColumns(), row);
    // The brackets span the event's radius above and below its row, kept within the plot.
    const int top = std::max(static_cast<int>(at.y - r), plotTop);
    const int bottom = std::min(static_cast<int>(at.y + r), plotBottom);
    if (top <= bottom) {
        ForeColor(color(KvResource::KVCOLOR_OVERLAY));
        // Each bracket is drawn only where it stays inside the plot.
        if (at.x0 > plotLeft) {
            DrawLine(at.x0 - 1, top, at.x0 - 1, bottom);
        }
        if (at.x1 < plotRight) {
            DrawLine(at.x1 + 1, top, at.x1 + 1, bottom);
        }
    }
    KvColor c = color(KvResource::KVCOLOR_UNSELECTED);
    if (state == 2) {
        const KvColor own = Table()->ColorSpan()[static_cast<std::size_t>(row)];
        c = own.IsNoColor() ? color(KvResource::KVCOLOR_SELECTED) : own;
    }
    SetClip(plotLeft + 1, plotTop + 1, plotRight - plotLeft - 1, plotBottom - plotTop - 1);
    // The event is drawn again on top of any that cover it, clipped like DrawData.
    drawEvent(at, c);
    ClearClip();
}

void KvTimeView::drawDrag() {
    const bool rowDrag = dragRow_ >= 0;
    const GpInfo& group = Group(dragGroup_);
    // The drop line follows the pointer but stays within the plot.
    const int pointer = std::clamp(MouseY(), plotTop, plotBottom);
    ForeColor(color(KvResource::KVCOLOR_OVERLAY));
    KvCharString label = group.groupLabel;
    // A row drag names and marks the row; a group drag outlines the group's header.
    if (rowDrag) {
        label = group.rowLabels[static_cast<std::size_t>(dragRow_)];
        drawRowMark(group, dragRow_);
    } else if (group.onScreen) {
        int top = 0;
        int bottom = 0;
        GroupExtent(group, top, bottom, ExtentHeader);
        DrawRect(plotLeft, top, plotRight - plotLeft, bottom - top - 1);
    }
    ForeColor(color(KvResource::KVCOLOR_OVERLAY));
    DrawLine(plotLeft, pointer, plotRight, pointer);
    const std::string text = KvPrintF(Text(5162, "?-- drag \"%1%\" to new location --"),
                                      {KvVal(std::string(label.View()))});
    // The text sits one line above the drop line, but never above the plot's top.
    DrawOutlinedString((plotLeft + plotRight) / 2, std::max(pointer - FontHeight(), plotTop), text,
                       KVDRAW_CENTER | KVDRAW_TOP);
}

// ---- Pointing and selection ----

int KvTimeView::ItemAt(int x, int y, int* count, std::vector<int>* rows) {
    // Both outputs are reset first, so they are empty on every early return.
    if (count) {
        *count = 0;
    }
    if (rows) {
        rows->clear();
    }
    const int n = CaseGroups().count;
    if (n == 0 || x < plotLeft || x > plotRight) {
        return -1;
    }
    int g = 0;
    int row = -1;
    // The loop stops at the first visible group with a row at y, but it has already advanced g
    // past it, hence the decrement below.
    for (; g < GroupCount() && row < 0; ++g) {
        const GpInfo& group = Group(g);
        if (group.visible && group.onScreen) {
            row = SlotAtY(group, y, false);
        }
    }
    if (row < 0) {
        return -1;
    }
    --g;
    const std::vector<EventAt>& at = eventsAt();
    const unsigned char* high = Table()->HighSpan().data();
    const int* order = Table()->OrderSpan().data();
    const int* caseGroup = CaseGroups().Data();
    const int* caseRow = CaseRows().Data();
    int best = -1;
    int nearest = -1;
    int nearestDistance = kNearest;
    // Walks the drawing order backwards, so the case drawn on top is met first.
    for (int k = n - 1; k >= 0; --k) {
        const int i = order[k];
        if (high[i] == 0 || (high[i] == 1 && showUnselected_ == 0) ||
            at[static_cast<std::size_t>(i)].glyph == kNotDrawn || caseGroup[i] != g ||
            caseRow[i] != row) {
            continue;
        }
        const Place event = placeOf(at[static_cast<std::size_t>(i)]);
        // A point has x0 equal to x1, so it is hit only at its exact pixel.
        if (x >= event.x0 && x <= event.x1) {
            if (count) {
                ++*count;
            }
            if (rows) {
                rows->push_back(i);
            }
            // Among hits the latest start wins; on equal starts the first met, drawn on top, is
            // kept.
            if (best < 0 ||
                times_[static_cast<std::size_t>(i)] > times_[static_cast<std::size_t>(best)]) {
                best = i;
            }
        } else if (std::abs(event.x0 - x) < nearestDistance) {
            nearest = i;
            nearestDistance = std::abs(event.x0 - x);
        }
    }
    // With no hit, the nearest start stands in as the only case found.
    if (best < 0 && nearest >= 0) {
        best = nearest;
        if (count) {
            *count = 1;
        }
        if (rows) {
            rows->push_back(nearest);
        }
    }
    return best;
}

int KvTimeView::ItemInSelector(KvTable&, int row, int state, const KvSelector& selector) {
    // States below 2 count only when unselected cases are shown.
    if ((showUnselected_ == 0 && state < 2) || row < 0 || row >= CaseGroups().count) {
        return 0;
    }
    const EventAt& event = eventsAt()[static_cast<std::size_t>(row)];
    if (event.glyph == kNotDrawn) {
        return 0;
    }
    const Place at = placeOf(event);
    if (at.duration) {
        return touchesBar(selector, at.x0, at.x1, at.y);
    }
    // A glyph with no reach is tested as a single point.
    const int reach = glyphs_[static_cast<std::size_t>(at.glyph)].Reach();
    return reach > 0 ? selector.TouchesCircle(at.x0, at.y, reach)
                     : selector.ContainsPoint(at.x0, at.y);
}

void KvTimeView::MarkInSelector(const KvSelector& selector, std::span<unsigned char> inside) {
    const std::vector<EventAt>& at = eventsAt();
    const unsigned char* high = Table()->HighSpan().data();
    const bool unselectedToo = showUnselected_ != 0;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    selector.Bounds(left, top, right, bottom);
    // Only cases present in both inside and the cache are checked.
    const int n = std::min(static_cast<int>(inside.size()), static_cast<int>(at.size()));
    // Each thread writes only its own cases' entries and only reads the cache, which eventsAt
    // built before the split; entries of cases that are skipped or culled keep their value.
    KvThreader::Split(n, [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const EventAt& event = at[static_cast<std::size_t>(i)];
            const unsigned char state = high[i];
            if (state == 0 || (!unselectedToo && state < 2) || event.glyph == kNotDrawn) {
                continue;
            }
            if (event.glyph <= -2) {
                const Place& bar = durations_[static_cast<std::size_t>(-2 - event.glyph)];
                inside[static_cast<std::size_t>(i)] = touchesBar(selector, bar.x0, bar.x1, bar.y);
                continue;
            }
            const int reach = glyphs_[static_cast<std::size_t>(event.glyph)].Reach();
            // Glyphs wholly outside the selector's box are culled before the exact test.
            if (event.x + reach < left || event.x - reach > right || event.y + reach < top ||
                event.y - reach > bottom) {
                continue;
            }
            inside[static_cast<std::size_t>(i)] =
                reach > 0 ? selector.TouchesCircle(event.x, event.y, reach)
                          : selector.ContainsPoint(event.x, event.y);
        }
    });
}

bool KvTimeView::Locate(int x, int y) {
    const double time = pointerTime_;
    const int group = pointerGroup_;
    const int row = pointerRow_;
    pointerTime_ = kNoFocusTime;
    if (x >= plotLeft && x <= plotRight && plotRight > plotLeft) {
        // The time under the pointer, truncated: with times 0 to 1000 over pixels 100 to 300, x of
        // 150 gives 250.
        pointerTime_ =
            std::trunc(timeFrom_ + (x - plotLeft) * (timeTo_ - timeFrom_) / (plotRight - plotLeft));
    }
    pointerGroup_ = pointerRow_ = -1;
    // As in ItemAt, the first visible group with a row at y gives the pointer's group and row.
    for (int g = 0; g < GroupCount() && pointerRow_ < 0; ++g) {
        const GpInfo& info = Group(g);
        if (info.visible && info.onScreen) {
            pointerRow_ = SlotAtY(info, y, false);
            pointerGroup_ = pointerRow_ >= 0 ? g : -1;
        }
    }
    // The overlay is exposed only when time, group or row changed.
    if (time != pointerTime_ || group != pointerGroup_ || row != pointerRow_) {
        ExposeOverlay();
    }
    return pointerTime_ != kNoFocusTime || pointerRow_ >= 0;
}

void KvTimeView::ZoomSelected() {
    const int n = CaseGroups().count;
    const unsigned char* high = Table()->HighSpan().data();
    const int* caseGroup = CaseGroups().Data();
    const SlotColumns slots = slotColumns();
    double first = DBL_MAX;
    double last = -DBL_MAX;
    for (int i = 0; i < n; ++i) {
        // Spans every selected case in a group, from its start to its start plus duration.
        if (high[i] == 2 && caseGroup[i] >= 0) {
            const double start = times_[static_cast<std::size_t>(i)];
            first = std::min(first, start);
            last = std::max(last, start + durationOf(slots, i));
        }
    }
    // With no such case, first stays above last and nothing changes.
    if (last < first) {
        return;
    }
    // Pads 2.5% on each side: a span of 100 to 300 becomes 95 to 305.
    const double pad = (last - first) * 0.025;
    first -= pad;
    last += pad;
    const double range = timeMax_ - timeMin_;
    KvTransaction transaction(Text(9006, "?Zoom to Selection").c_str());
    // A span wider than 95% of the whole time range resets zoom and pan instead.
    if ((last - first) / range > 0.95) {
        SetParameter(Param_ZoomX, 1.0);
        SetParameter(Param_PanX, 0.0);
        return;
    }
    // The narrowest window the zoom parameter holds, around the selection.
    if ((last - first) * kMaxZoom < range) {
        const double middle = (first + last) / 2;
        first = middle - range / kMaxZoom / 2;
        last = middle + range / kMaxZoom / 2;
    }
    KvZoomable x = XAxis();
    x.ZoomTo(first, last);
    // The zoom is clamped into the range the parameter holds, and the pan is taken from the same
    // axis.
    SetParameter(Param_ZoomX, std::clamp(x.Zoom(), 1.0 / kMaxZoom, kMaxZoom));
    SetParameter(Param_PanX, x.Pan());
}
