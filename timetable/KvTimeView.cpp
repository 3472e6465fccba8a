/*
 * Implements a time-table view: the events of one table are placed along a time axis in rows by
 * category and gathered into groups, with optional fields for glyph size, glyph or angle, and
 * duration. The constructor checks that the time and category fields share a table and defines the
 * four data slots. AcceptSlot records the bound fields, and SlotChanged recomputes only the
 * statistic that a slot feeds. A rebuild or a visibility notice runs RebuildGroups from the base,
 * then the statistics (time range, sizes, angles, focus, lanes), then the selected counts and the
 * layout. Layout places the axis, the groups and the ticks from those statistics, after which
 * TimePixel and SlotCentre map times and row slots to pixels.
 */
#include "timetable/KvTimeView.h"

#include "host/base/KvError.h"
#include "host/pool/KvAccessTable.h"
#include "host/pool/KvTable.h"
#include "platform/win/InputState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The missing-real marker; present() rejects it and NaN.
constexpr double kMissing = -DBL_MAX;
// The directions of angle glyphs: 20 steps over a half turn.
constexpr double kAngleStep = 0.1570796;
// At most this many lanes per row for overlapping events; laneOfCase_ holds each lane as an
// unsigned char.
constexpr int kLanes = 256;
// Glyph/Angle values that have a glyph of their own.
constexpr std::size_t kGlyphNumbers = 7;

// Runs in the base-class initializer, so a short or null field list throws before xField_ and
// yField_ read fields[0] and fields[1].
KvTable* checkedTable(const std::vector<KvRef<KvVariable>>& fields) {
    if (fields.size() < 2 || !fields[0] || !fields[1]) {
        throw KvError::FromResource(8650, "?A time table needs a time field and a category field",
                                    "Fild");
    }
    // Both fields must belong to one non-null table, which becomes the view's table.
    if (fields[0]->Table() == nullptr || fields[0]->Table() != fields[1]->Table()) {
        throw KvError::FromResource(8623, "?The fields %1% and %2% are not of one table", "Fild",
                                    {fields[0]->Name(), fields[1]->Name()});
    }
    return fields[0]->Table();
}

bool present(double v) noexcept {
    return v != kMissing && !std::isnan(v);
}

} // namespace

// ---- Construction ----

KvTimeView::KvTimeView(KvCharStar title, HWND window, const std::vector<KvRef<KvVariable>>& fields,
                       int flag, bool integralTime)
    : KvBaseView(title, window, checkedTable(fields), 3, 0x5F, 0xF, flag), xField_(fields[0].get()),
      yField_(fields[1].get()), integralTime_(integralTime) {
    AddSource(xField_->Table());
    AddSource(yField_->Table());
    const KvAccessTable access(*Table());
    xName_ = KvCharString(access.Name(*xField_));
    yName_ = KvCharString(access.Name(*yField_));
    KvTable* table = Table();
    // Each slot starts unbound (0) and accepts the table's fields whose datatype matches its mask.
    DefineSlot(Slot_Group, "the field whose values gather the rows into groups", table,
               KvDatatypeString, 0);
    // Any numeric field sizes, shapes or lasts: counts are as good as measures.
    constexpr int numeric = KvDatatypeReal | KvDatatypeInteger;
    DefineSlot(Slot_Size, "the field whose values size the glyphs", table, numeric, 0);
    DefineSlot(Slot_GlyphAngle, "the field whose values choose the glyphs or their angles", table,
               numeric, 0);
    DefineSlot(Slot_Duration, "the field of the events' lengths in time", table, numeric, 0);
    // The names stay empty until AcceptSlot binds a field.
    groupName_ = sizeName_ = angleName_ = durationName_ = KvCharString("");
    DeclareParameters();
    // Precomputes the angle glyph directions: step k has the sine of k * kAngleStep and the
    // negated cosine, so step 0 gives 0 and -1.
    for (std::size_t k = 0; k < angleSin_.size(); ++k) {
        angleSin_[k] = std::sin(static_cast<double>(k) * kAngleStep);
        angleCos_[k] = -std::cos(static_cast<double>(k) * kAngleStep);
    }
    grabCursor_ = LoadCursor(nullptr, IDC_GRAB);
}

KvTimeView::~KvTimeView() = default;

int KvTimeView::HelpID(int, int) {
    return kHelpId;
}

// RebuildGroups comes first because the statistics and the selected counts read the case-to-group
// and case-to-row indexes and the row vectors of the groups it makes.
void KvTimeView::Rebuild() {
    RebuildGroups();
    computeStatistics();
    recountSelected();
    geometryChanged();
}

// ---- Fields and data slots ----

void KvTimeView::AcceptSlot(int slot) {
    // Slots out of range and slots with an unrecognised name throw the same error.
    if (slot < 0 || slot >= SlotCount()) {
        throw KvError::FromResource(5161, "?AcceptSlot passed slot %1%", "Slot",
                                    {std::int64_t{slot}});
    }
    const char* name = SlotName(slot);
    const KvVariable* field = SlotField(slot);
    // An unbound slot (null field) gets the empty name.
    const KvCharString fieldName =
        field ? KvCharString(KvAccessTable(*Table()).Name(*field)) : KvCharString("");
    if (std::strcmp(name, Slot_Group) == 0) {
        groupField_ = field;
        groupName_ = fieldName;
    } else if (std::strcmp(name, Slot_Size) == 0) {
        sizeField_ = field;
        sizeName_ = fieldName;
    } else if (std::strcmp(name, Slot_GlyphAngle) == 0) {
        angleField_ = field;
        angleName_ = fieldName;
    } else if (std::strcmp(name, Slot_Duration) == 0) {
        durationField_ = field;
        durationName_ = fieldName;
    } else {
        throw KvError::FromResource(5161, "?AcceptSlot passed slot %1%", "Slot",
                                    {std::int64_t{slot}});
    }
}

void KvTimeView::SlotChanged(int slot) {
    // An index outside the slots reads as the empty name, which matches no slot and so throws.
    const char* name = slot >= 0 && slot < SlotCount() ? SlotName(slot) : "";
    if (std::strcmp(name, Slot_Size) == 0) {
        computeSizes();
    } else if (std::strcmp(name, Slot_GlyphAngle) == 0) {
        computeAngles();
    } else if (std::strcmp(name, Slot_Duration) == 0) {
        computeLanes();
    } else if (std::strcmp(name, Slot_Group) != 0) {
        throw KvError::FromResource(5160, "?SlotChanged passed slot %1%", "Slot",
                                    {std::int64_t{slot}});
    }
    geometryChanged();
    // The table's views hear of it as a change of their source: this one rebuilds.
    ChangeSource(Table(), 16);
}

// ---- Rebuild ----

void KvTimeView::ReadGroups(KvTimeCases& cases) const {
    // Without a bound Group field or its string index, there is one group, named after the
    // category field.
    const KvStringIndex* index = groupField_ ? groupField_->StringIndex() : nullptr;
    if (index == nullptr) {
        cases.singleGroup = yName_;
        return;
    }
    // The spans point into the index's storage, so the index must stay alive while the rebuild
    // reads them.
    cases.groups = index->Codes();
    cases.groupTexts = index->SortedCategories();
}

// A case is valid when its HighSpan entry is nonzero, its time is not kNoTime and `present` marks
// it. HighSpan and `present` must be at least as long as times_.
std::vector<unsigned char> KvTimeView::ValidCases(std::span<const unsigned char> present) const {
    const std::size_t n = times_.size();
    const unsigned char* high = Table()->HighSpan().data();
    std::vector<unsigned char> valid(n);
    for (std::size_t i = 0; i < n; ++i) {
        valid[i] = high[i] != 0 && times_[i] != kNoTime && present[i] != 0;
    }
    return valid;
}

int KvTimeView::MeasureLabel(std::string_view text) {
    return MeasureString(text, ViewFont()).width;
}

// Callback of the base model: a change of group order, visibility or rows needs a layout before
// drawing.
void KvTimeView::GroupsChanged() {
    Layout();
    ExposeAll(true);
}

// ---- Statistics ----

void KvTimeView::computeStatistics() {
    computeTimeRange();
    computeSizes();
    computeAngles();
    readFocus();
    computeLanes();
    // Starting at 1 keeps both maxima at 1 or more, even with no groups.
    maxRowCount_ = 1;
    maxRowWeight_ = 1.0;
    for (int g = 0; g < GroupCount(); ++g) {
        maxRowCount_ = std::max(maxRowCount_, Group(g).maxRowCount);
        maxRowWeight_ = std::max(maxRowWeight_, static_cast<double>(Group(g).maxRowWeight));
    }
}

// Raw column pointers, null for each unbound slot.
KvTimeView::SlotColumns KvTimeView::slotColumns() const {
    return SlotColumns{sizeField_ ? sizeField_->FSpan().data() : nullptr,
                       angleField_ ? angleField_->FSpan().data() : nullptr,
                       durationField_ ? durationField_->FSpan().data() : nullptr};
}

// Missing, NaN or negative durations count as 0. With integral time, 2.7 becomes 2.
double KvTimeView::durationOf(const SlotColumns& slots, int row) const noexcept {
    if (slots.durations == nullptr) {
        return 0.0;
    }
    const double d = slots.durations[row];
    if (!present(d) || d < 0) {
        return 0.0;
    }
    return integralTime_ ? std::trunc(d) : d;
}

void KvTimeView::computeTimeRange() {
    const int n = static_cast<int>(times_.size());
    const int* caseGroup = CaseGroups().Data();
    const double* durations = durationField_ ? durationField_->FSpan().data() : nullptr;
    double low = DBL_MAX;
    double high = -DBL_MAX;
    // Cases with group -1 are not valid and are left out. An event with a positive duration
    // extends the range to its end.
    for (int i = 0; i < n; ++i) {
        if (caseGroup[i] < 0) {
            continue;
        }
        const double start = times_[static_cast<std::size_t>(i)];
        const double d = durations ? durations[i] : 0.0;
        const double end = present(d) && d > 0 ? start + d : start;
        low = std::min(low, start);
        high = std::max(high, end);
    }
    // With no valid case, the range is empty and becomes 0 to 1. A single instant t becomes t to t
    // + 1.
    if (high < low) {
        low = high = 0.0;
    }
    if (high == low) {
        high = low + 1.0;
    }
    // The range is padded by 2.5% on each side: data from 0 to 100 gives an axis from -2.5 to
    // 102.5.
    const double pad = (high - low) * 0.025;
    timeMin_ = low - pad;
    timeMax_ = high + pad;
    XAxis().SetScaleExtremes(timeMin_, timeMax_);
}

void KvTimeView::computeSizes() {
    sizeMin_ = sizeMax_ = sizeMean_ = 0.0;
    if (!sizeField_) {
        return;
    }
    const double* sizes = sizeField_->FSpan().data();
    const int* caseGroup = CaseGroups().Data();
    // Bounded by both lengths, so a field shorter than the case indexes is not read past its end.
    const int n = std::min(CaseGroups().count, sizeField_->Length());
    double low = DBL_MAX;
    double high = -DBL_MAX;
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (caseGroup[i] >= 0 && present(sizes[i])) {
            low = std::min(low, sizes[i]);
            high = std::max(high, sizes[i]);
            sum += sizes[i];
            ++count;
        }
    }
    if (count > 0) {
        sizeMin_ = low;
        sizeMax_ = high;
        sizeMean_ = sum / count;
    }
    // Widening equal extremes by 1 keeps sizeMax_ - sizeMin_ nonzero, also when no size is
    // present.
    if (sizeMin_ == sizeMax_) {
        sizeMax_ = sizeMin_ + 1.0;
    }
}

void KvTimeView::computeAngles() {
    angleMin_ = angleMax_ = 0.0;
    glyphValueMap_.Clear();
    glyphValues_.clear();
    if (!angleField_) {
        return;
    }
    const double* angles = angleField_->FSpan().data();
    const int* caseGroup = CaseGroups().Data();
    const int n = std::min(CaseGroups().count, angleField_->Length());
    double low = DBL_MAX;
    double high = -DBL_MAX;
    // The seven smallest distinct values, kept sorted while the cases pass.
    std::vector<double> smallest;
    for (int i = 0; i < n; ++i) {
        const double a = angles[i];
        if (caseGroup[i] < 0 || !present(a)) {
            continue;
        }
        low = std::min(low, a);
        high = std::max(high, a);
        // Once seven values are held, a value at or above the largest cannot enter, so the search
        // is skipped.
        if (smallest.size() == kGlyphNumbers && a >= smallest.back()) {
            continue;
        }
        const auto at = std::lower_bound(smallest.begin(), smallest.end(), a);
        // A duplicate is kept only once.
        if (at != smallest.end() && *at == a) {
            continue;
        }
        smallest.insert(at, a);
        if (smallest.size() > kGlyphNumbers) {
            smallest.pop_back();
        }
    }
    if (high >= low) {
        angleMin_ = low;
        angleMax_ = high;
    }
    if (angleMin_ == angleMax_) {
        angleMax_ = angleMin_ + 1.0;
    }
    // The smallest values get glyph numbers 1 to 7 in ascending order: values 5, 3, 5, 9 give 3 to
    // 1, 5 to 2 and 9 to 3.
    for (std::size_t k = 0; k < smallest.size(); ++k) {
        glyphValueMap_[smallest[k]] = static_cast<int>(k) + 1;
    }
    glyphValues_ = smallest;
}

void KvTimeView::readFocus() {
    focusGroup_ = focusRow_ = -1;
    focusTime_ = kNoFocusTime;
    const int focus = Table()->Focus();
    // A focus outside the cases leaves the group and row at -1 and the time at kNoFocusTime. A
    // focused case that is not valid gets group and row -1 from the indexes.
    if (focus < 0 || focus >= CaseGroups().count) {
        return;
    }
    focusGroup_ = CaseGroups()[focus];
    focusRow_ = CaseRows()[focus];
    const double time = times_[static_cast<std::size_t>(focus)];
    focusTime_ = time == kNoTime ? kNoFocusTime : time;
}

void KvTimeView::computeLanes() {
    const int n = CaseGroups().count;
    // Every case starts in lane 0, where it stays without a duration field or with a missing
    // duration.
    laneOfCase_.assign(static_cast<std::size_t>(n), 0);
    casesByTime_.clear();
    if (!durationField_) {
        return;
    }
    const double* durations = durationField_->FSpan().data();
    const int* caseGroup = CaseGroups().Data();
    const int* caseRow = CaseRows().Data();
    for (int i = 0; i < n; ++i) {
        if (caseGroup[i] >= 0) {
            casesByTime_.push_back(i);
        }
    }
    // A stable sort by start time, so events that start together keep their case order.
    std::stable_sort(casesByTime_.begin(), casesByTime_.end(), [this](int a, int b) {
        return times_[static_cast<std::size_t>(a)] < times_[static_cast<std::size_t>(b)];
    });
    // The lane ends of each row that has durations, made as lanes fill (a row of a million
    // categories needs no table of 256 lanes per row).
    std::vector<int> rowBase(static_cast<std::size_t>(GroupCount()) + 1, 0);
    // rowBase flattens the rows of all groups: groups of 3 and 2 rows give [0, 3, 5], and row 0 of
    // group 1 is list 3 of ends.
    for (int g = 0; g < GroupCount(); ++g) {
        rowBase[static_cast<std::size_t>(g) + 1] =
            rowBase[static_cast<std::size_t>(g)] + Group(g).rowCount;
    }
    std::vector<std::vector<double>> ends(static_cast<std::size_t>(rowBase.back()));
    for (int i : casesByTime_) {
        const int r = caseRow[i];
        const double d = durations[i];
        if (!present(d) || r >= kLanes - 1) {
            continue;
        }
        const double start = times_[static_cast<std::size_t>(i)];
        std::vector<double>& lanes =
            ends[static_cast<std::size_t>(rowBase[static_cast<std::size_t>(caseGroup[i])] + r)];
        // Each event takes the first lane whose last event ended at or before its start. Events
        // [0, 10), [5, 8) and [12, 15) in one row take lanes 0, 1 and 0.
        std::size_t lane = 0;
        while (lane < lanes.size() && lanes[lane] > start) {
            ++lane;
        }
        // With no free lane, a new one opens, up to kLanes. Beyond that, the event shares the last
        // lane.
        if (lane == lanes.size()) {
            if (lanes.size() < kLanes) {
                lanes.push_back(timeMin_);
            } else {
                lane = kLanes - 1;
            }
        }
        laneOfCase_[static_cast<std::size_t>(i)] = static_cast<unsigned char>(lane);
        // The lane's end becomes this event's end, replacing the timeMin_ that a new lane was
        // opened with.
        lanes[lane] = start + d;
    }
}

void KvTimeView::recountSelected() {
    for (int g = 0; g < GroupCount(); ++g) {
        GpInfo& group = MutableGroup(g);
        // The counts are cleared first because the loop below only increments them.
        std::fill(group.rowSelectedCounts.begin(), group.rowSelectedCounts.end(), 0);
        std::fill(group.rowSelectedWeights.begin(), group.rowSelectedWeights.end(), 0);
    }
    const int n = CaseGroups().count;
    const unsigned char* high = Table()->HighSpan().data();
    const int* caseGroup = CaseGroups().Data();
    const int* caseRow = CaseRows().Data();
    // Per group, the counts' first element: no bounds checks per case.
    std::vector<int*> counts(static_cast<std::size_t>(GroupCount()));
    std::vector<int*> weights(static_cast<std::size_t>(GroupCount()));
    for (int g = 0; g < GroupCount(); ++g) {
        counts[static_cast<std::size_t>(g)] = MutableGroup(g).rowSelectedCounts.data();
        weights[static_cast<std::size_t>(g)] = MutableGroup(g).rowSelectedWeights.data();
    }
    for (int i = 0; i < n; ++i) {
        const int g = caseGroup[i];
        // Only cases whose HighSpan entry is 2 are counted. A group's row vectors must hold every
        // row index that CaseRows gives for that group.
        if (g >= 0 && high[i] == 2) {
            ++counts[static_cast<std::size_t>(g)][caseRow[i]];
            ++weights[static_cast<std::size_t>(g)][caseRow[i]];
        }
    }
}

// ---- Layout ----

void KvTimeView::Margins(int& left, int& top, int& right, int& bottom) {
    const int width = Width();
    // rm is six pixels in from the right edge, so the right margin works out to 5 + count, which
    // is at most 45 pixels.
    const int rm = width - 6;
    const int count = std::min((rm - kMargin) / 3, 40);
    int plot = kMargin + LabelWidth() + 5;
    // The label area is capped so the plot keeps four fifths of the span from kMargin to rm. It is
    // then raised so that a label of "W..." still fits; the raise wins when both cannot hold.
    plot = std::min(plot, rm - 4 * (rm - kMargin) / 5);
    plot = std::max(plot, kMargin + 5 + MeasureString("W...", ViewFont()).width);
    left = plot;
    top = kMargin;
    right = width - 1 - (rm - count);
    bottom = 20;
}

void KvTimeView::Layout() {
    SetFont(ViewFont());
    KvBaseView::Layout();
    rightMargin_ = Width() - 6;
    // The plot is at least one pixel each way, so its spans are never zero or negative; the right
    // margin then sits two pixels past the plot's left edge.
    if (plotRight <= plotLeft) {
        plotRight = plotLeft + 1;
        rightMargin_ = plotLeft + 2;
    }
    if (plotBottom <= plotTop) {
        plotBottom = plotTop + 1;
    }
    XAxis().SetScaleExtremes(timeMin_, timeMax_);
    XAxis().Layout(plotLeft, plotRight, false);
    // The full header height is set while the groups are placed. Afterwards, GroupExtent and hit
    // tests see only the narrower kHeaderBand.
    SetGroupHeaderHeight(kHeaderHeight);
    placeGroups();
    SetGroupHeaderHeight(kHeaderBand);
    // The visible time window comes from the axis after its layout, and the ticks are made for
    // that window.
    timeFrom_ = XAxis().VisibleLow();
    timeTo_ = XAxis().VisibleHigh();
    makeTicks();
    geometryChanged();
}

void KvTimeView::placeGroups() {
    // Headers count for every group, hidden ones too, since each group keeps its header.
    const int headers = kHeaderHeight * GroupCount();
    int rows = 0;
    maxRowCount_ = 1;
    maxRowWeight_ = 0.0;
    for (int g = 0; g < GroupCount(); ++g) {
        const GpInfo& group = Group(g);
        if (group.visible) {
            rows += group.rowCount;
            maxRowCount_ = std::max(maxRowCount_, group.maxRowCount);
            maxRowWeight_ = std::max(maxRowWeight_, static_cast<double>(group.maxRowWeight));
        }
    }
    // Starts at 0 here so that only visible groups set it. If none has weight, it falls back to 1.
    if (maxRowWeight_ <= 0) {
        maxRowWeight_ = 1.0;
    }
    visibleRows_ = std::max(rows, 1);
    const int line = FontHeight();
    virtualHeight_ = visibleRows_ * line + headers;
    const double plot = plotBottom - plotTop + 1;
    // The vertical zoom goes from the headers filling the plot to every row at one and a
    // half lines.
    const double zoom = std::clamp(ZoomYScale(), std::max(1.0, headers / plot),
                                   std::max({1.0, headers / plot, 1.5 * virtualHeight_ / plot}));
    // The headers take headers / zoom pixels, and the rest is split among the visible rows. With a
    // 400-pixel plot, two groups (34 header pixels), 10 rows and a zoom of 1, rowHeight_ is 366 /
    // 10 = 36.6.
    const double q = std::max(plot - headers / zoom, 1.0);
    rowHeight_ = q * zoom / visibleRows_;
    // The glyph radius is half the row height rounded, less 1 twice while above 1, and at most 7
    // from the header height. A row of 36.6 gives 18, then 16, capped to 7; a row of 3 gives 2,
    // then 1.
    double m = std::floor(std::max(rowHeight_, 2.0) * 0.5 + 0.5);
    if (m > 1) {
        m -= 1;
    }
    if (m > 1) {
        m -= 1;
    }
    baseRadius_ = std::min(m, std::floor((kHeaderHeight / 2 - 1) + 0.5));

    // The groups in the order of the registry; a name takes the first group of that name.
    KvMap<KvCharString, int> firstOfName(-1);
    // Walking the groups backwards leaves the lowest index for each name.
    for (int g = GroupCount() - 1; g >= 0; --g) {
        firstOfName[Group(g).groupName] = g;
    }
    const double pan = static_cast<double>(PanY());
    int placed = 0;
    int above = 0;
    // Groups are placed in registry order. Registry names with no current group are skipped and
    // take no space.
    for (const KvCharString& name : GroupNameRegistry()) {
        const auto* pair = firstOfName.FindPair(name);
        if (pair == nullptr) {
            continue;
        }
        GpInfo& group = MutableGroup(pair->value);
        // A group's rows begin below its own header and every earlier group's header, after the
        // rows of earlier visible groups, shifted by the pan.
        group.rowTop = static_cast<int>(
            std::floor((placed + 1) * kHeaderHeight + pan + plotTop + above * rowHeight_));
        if (group.visible) {
            group.rowBottom = static_cast<int>(group.rowCount * rowHeight_ + group.rowTop);
            above += group.rowCount;
        } else {
            // A hidden group keeps its header but has no rows: its bottom equals its top.
            group.rowBottom = group.rowTop;
        }
        // A group is on screen when its rows or the header above them overlap the plot vertically.
        group.onScreen = group.rowBottom >= plotTop && group.rowTop - kHeaderHeight <= plotBottom;
        ++placed;
    }
}

void KvTimeView::makeTicks() {
    // The first tick count allows one tick per width of three digits across the plot.
    const int digits = std::max(1, MeasureString("888", ViewFont()).width);
    const int gap = MeasureString("88", ViewFont()).width;
    int count = std::max(2, (plotRight - plotLeft) / digits);
    for (;;) {
        ticks_ = KvTicks::Make(*xField_, count, timeFrom_, timeTo_, KvTransform::Linear);
        int previousRight = -10000;
        bool crowded = false;
        for (const KvTick& tick : ticks_) {
            const int width = MeasureString(tick.label, ViewFont()).width;
            const int left = TimePixel(tick.position) - width / 2;
            crowded = crowded || left < previousRight + gap;
            previousRight = left + width;
        }
        // Stops when no label overlaps its neighbour within a two-digit gap, or when only two
        // ticks are left.
        if (!crowded || count <= 2) {
            return;
        }
        // Otherwise, drops a quarter of the ticks, at least one: 40 becomes 30, then 23, then 18.
        count -= std::max(1, count / 4);
    }
}

int KvTimeView::TimePixel(double time) const noexcept {
    // Far enough outside any plot, and within what the drawing engine takes as a coordinate.
    constexpr double limit = 1e6;
    // The fraction first: a product of a span near the largest double and the plot's width
    // would overflow.
    const double offset = (time - timeFrom_) / (timeTo_ - timeFrom_) * (plotRight - plotLeft);
    // The negated test also catches NaN and +infinity, as when timeTo_ equals timeFrom_; each maps
    // to the limit.
    if (!(offset < limit)) {
        return static_cast<int>(limit);
    }
    if (offset < -limit) {
        return -static_cast<int>(limit);
    }
    return plotLeft + static_cast<int>(offset);
}

int KvTimeView::SlotCentre(const GpInfo& group, int slot) const noexcept {
    // The centre of the slot's band: slot 2 with rowHeight_ 10 and rowTop 100 gives 125.
    return static_cast<int>((slot + 0.5) * rowHeight_ + group.rowTop);
}

// ---- Notices ----

void KvTimeView::VisChanged(const KvTableList& tables) {
    // A change of the visible cases changes the groups, rows and statistics, so everything is
    // rebuilt and laid out before the selected counts are redone and the base handles the notice.
    RebuildGroups();
    computeStatistics();
    Layout();
    HighChanged(tables);
    KvBaseView::VisChanged(tables);
}

void KvTimeView::HighChanged(const KvTableList& tables) {
    recountSelected();
    KvBaseView::HighChanged(tables);
}

void KvTimeView::ColorChanged(const KvTableList&) {
    // Colours are the events' alone.
    ExposeData();
}

void KvTimeView::FocusChanged(const KvTableList& tables) {
    // The focus group, row and time are refreshed before the base class handles the notice.
    readFocus();
    KvBaseView::FocusChanged(tables);
}

void KvTimeView::DefineParameters() {
    KvBaseView::DefineParameters();
    using Param = KvViewParam;
    DefineParameter(
        Param::ToggleParam(Param_ShowUnselected, "showun", 0x38000, showUnselected_, 5154));
    DefineParameter(Param::ToggleParam(Param_UseAngles, "asAngles", 0x38000, asAngles_, 5155));
    DefineParameter(
        Param::ToggleParam(Param_FilledDurations, "filledGlyphs", 0x38000, filledDurations_, 5156));
    // The points size takes any double.
    DefineParameter(Param::DoubleParam(Param_PointsSize, "Size of points", 0x28000, pointsSize_,
                                       -DBL_MAX, DBL_MAX));
}

void KvTimeView::ParamsChanged(KvSet<const char*>& names, int flag) {
    // Any one of this view's parameters triggers a single relayout and redraw, while the base
    // always sees every name.
    for (const char* name :
         {Param_ShowUnselected, Param_UseAngles, Param_FilledDurations, Param_PointsSize}) {
        if (names.Contains(name)) {
            geometryChanged();
            ExposeData();
            break;
        }
    }
    KvBaseView::ParamsChanged(names, flag);
}
