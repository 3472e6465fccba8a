// The time-table view: every valid case of a table is an event that starts at its X value on
// a horizontal time axis and lies in the row of its Y value inside the band of its group.
// Each event is drawn as a glyph whose size, shape or angle and whose duration bar come from
// three optional data slots; the row labels stand left of the plot, each group's header
// above its rows, a column of per-row count bars to the right, the time axis below. Groups
// and rows can be hidden, sorted and dragged into a new order.
//
// The view does all its work on times as numbers; KvTimeWatch<X, Y> reads the columns of
// its field types. The picture is kept in the base's layers: the decoration (bands, headers,
// labels, count bars, the time axis) in the backdrop, the events and the selected counts in
// the scene, and the indication (focus, the row under the pointer, a drag) drawn over them,
// so a selection change draws the events alone and a pointer move or a focus change draws
// none.
//
// Contents: construction; parameters; fields and data slots; statistics; layout; drawing;
// pointing and selection; menus, keys, commands and drags (in KvTimeViewCommands.cpp);
// notices.
#pragma once

#include "containers/KvMap.h"
#include "host/base/KvCharString.h"
#include "host/draw/KvDrawTypes.h"
#include "host/pool/KvRef.h"
#include "host/pool/KvVariable.h"
#include "host/view/KvBaseView.h"
#include "host/view/KvTicks.h"
#include "timetable/KvTimeBase.h"

#include <array>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class KvTimeView : public KvTimeBase, public KvBaseView {
public:
    // ---- Construction ----

    // `fields`: [0] the time field (X), [1] the category field (Y), both of one table. With
    // `integralTime` durations are cut to whole numbers before they are added to a start.
    // Throws KvError when a field is missing or the two differ in table.
    KvTimeView(KvCharStar title, HWND window, const std::vector<KvRef<KvVariable>>& fields,
               int flag, bool integralTime);
    ~KvTimeView() override;

    static constexpr int kHelpId = 1011;
    int HelpID(int x, int y) override;

    // ---- Parameters ----

    static constexpr const char* Param_ShowUnselected = "Show Unselected";
    static constexpr const char* Param_UseAngles = "Use Angles for Glyphs";
    static constexpr const char* Param_FilledDurations = "Filled Durations";
    static constexpr const char* Param_PointsSize = "PointsSize";

    bool ShowUnselected() const noexcept { return showUnselected_ != 0; }
    bool UseAngles() const noexcept { return asAngles_ != 0; }
    bool FilledDurations() const noexcept { return filledDurations_ != 0; }
    double PointsSize() const noexcept { return pointsSize_; }

    // ---- Fields and data slots ----

    static constexpr const char* Slot_Group = "Group";
    static constexpr const char* Slot_Size = "Size";
    static constexpr const char* Slot_GlyphAngle = "Glyph/Angle";
    static constexpr const char* Slot_Duration = "Duration";

    const KvVariable& XField() const noexcept { return *xField_; }
    const KvVariable& YField() const noexcept { return *yField_; }
    const KvCharString& XName() const noexcept { return xName_; }
    const KvCharString& YName() const noexcept { return yName_; }
    // The fields bound to the slots (null when unbound) and their names (empty).
    const KvVariable* GroupField() const noexcept { return groupField_.get(); }
    const KvVariable* SizeField() const noexcept { return sizeField_.get(); }
    const KvVariable* AngleField() const noexcept { return angleField_.get(); }
    const KvVariable* DurationField() const noexcept { return durationField_.get(); }
    const KvCharString& GroupName() const noexcept { return groupName_; }
    const KvCharString& SizeName() const noexcept { return sizeName_; }
    const KvCharString& AngleName() const noexcept { return angleName_; }
    const KvCharString& DurationName() const noexcept { return durationName_; }

    // ---- Statistics ----

    // A time that is missing (or not a number).
    static constexpr double kNoTime = -DBL_MAX;
    // The focus time when there is no focus case.
    static constexpr double kNoFocusTime = INT_MIN;
    // Each case's start on the time axis, kNoTime when missing.
    std::span<const double> Times() const noexcept { return times_; }
    // The padded range of the starts and ends of the valid cases.
    double TimeMin() const noexcept { return timeMin_; }
    double TimeMax() const noexcept { return timeMax_; }
    double SizeMin() const noexcept { return sizeMin_; }
    double SizeMax() const noexcept { return sizeMax_; }
    double SizeMean() const noexcept { return sizeMean_; }
    double AngleMin() const noexcept { return angleMin_; }
    double AngleMax() const noexcept { return angleMax_; }
    // The seven smallest distinct Glyph/Angle values and their glyph numbers 1 ... 7.
    const KvMap<double, int>& GlyphValueMap() const noexcept { return glyphValueMap_; }
    // The valid cases in the order of their starts (made while a Duration field is bound).
    const std::vector<int>& CasesByTime() const noexcept { return casesByTime_; }
    // Each case's duration lane (0 without a Duration field).
    const std::vector<unsigned char>& LaneOfCase() const noexcept { return laneOfCase_; }
    int FocusGroup() const noexcept { return focusGroup_; }
    int FocusRow() const noexcept { return focusRow_; }
    double FocusTime() const noexcept { return focusTime_; }
    // The largest row count and weight: of all groups after a rebuild, of the visible ones
    // after a layout.
    int MaxRowCount() const noexcept { return maxRowCount_; }
    double MaxRowWeight() const noexcept { return maxRowWeight_; }

    // ---- Layout ----

    static constexpr int kMargin = 5;
    void Layout() override;
    void Margins(int& left, int& top, int& right, int& bottom) override;
    // The right edge of the count column.
    int RightMargin() const noexcept { return rightMargin_; }
    // Pixels per row, the glyph radius, the visible time window, the rows of the visible
    // groups and the height all rows would take at the font's line height (headers
    // included): -1 before the first layout.
    double RowHeight() const noexcept { return rowHeight_; }
    double BaseRadius() const noexcept { return baseRadius_; }
    double TimeFrom() const noexcept { return timeFrom_; }
    double TimeTo() const noexcept { return timeTo_; }
    int VisibleRows() const noexcept { return visibleRows_; }
    int VirtualHeight() const noexcept { return virtualHeight_; }
    const std::vector<KvTick>& Ticks() const noexcept { return ticks_; }
    // The pixel x of a time, and the pixel y of the centre of a display slot of a group.
    int TimePixel(double time) const noexcept;
    int SlotCentre(const GpInfo& group, int slot) const noexcept;

    // ---- Drawing ----

    // The decoration: group bands, every group (DrawGroup), the time axis and the frame.
    void DrawAxes() override;
    // The events, and the selected part of the count bars.
    void DrawData(const RECT& area) override;
    void DrawGroup(const GpInfo& group) override;
    // The focus case, the row under the pointer, or the drag under way.
    void DrawIndication() override;
    // Where a case's event lies: from x with `width` pixels at the row centre y. False for a
    // case that is hidden, missing or not drawn.
    bool ItemExtent(int row, int& x, int& y, int& width);

    // ---- Pointing and selection ----

    int ItemAt(int x, int y, int* count, std::vector<int>* rows) override;
    int ItemInSelector(KvTable& table, int row, int state, const KvSelector& selector) override;
    void MarkInSelector(const KvSelector& selector, std::span<unsigned char> inside) override;
    // Follows the pointer: the time under it and the group and row under it. False when
    // nothing lies under it.
    bool Locate(int x, int y) override;
    void ZoomSelected() override;
    // What Locate found: the whole time under the pointer (kNoFocusTime outside the plot),
    // and the group and row (-1 for none).
    double PointerTime() const noexcept { return pointerTime_; }
    int PointerGroup() const noexcept { return pointerGroup_; }
    int PointerRow() const noexcept { return pointerRow_; }

    // ---- Menus, keys, commands and drags ----

    enum : int {
        CmdPointsDefault = 0,
        CmdPointsLarger = 1,
        CmdPointsSmaller = 2,
        CmdShowGroup = 3,
        CmdHideGroup = 4,
        CmdToggleGroup = 5,
        CmdSortCategories = 6,
        CmdSortCounts = 7,
        CmdFitAll = 2003,
        CmdLinePerPixel = 2004,
        CmdFullSize = 2005,
    };
    // Commands 3 ... 7 take the group by `sopt` (its name) when not empty, else by `iopt1`.
    int Command(int which, KvCharStar sopt, int iopt1, int iopt2) override;
    void BuildMenu(KvMenu& menu, bool full) override;
    void UpdateMenuItem(int id, KvMenu& menu) override;
    bool DoMenuItem(int id) override;
    bool DoKey(int kind) override;
    // Dragging a group's header to another group's place, or a row's label to another slot
    // of its group; an ending that restores (Escape) puts the order back.
    bool DoMouse(int flags, int event) override;
    HCURSOR Cursor() override;
    // The group the popup menu was last built for, and its first item's text.
    int MenuGroup() const noexcept { return menuGroup_; }
    const KvCharString& MenuLabel() const noexcept { return menuLabel_; }
    // The group and row being dragged (-1, -1 with no drag; row -1 for a group drag).
    int DragGroup() const noexcept { return dragGroup_; }
    int DragRow() const noexcept { return dragRow_; }

    // ---- Notices ----

    void VisChanged(const KvTableList& tables) override;
    void HighChanged(const KvTableList& tables) override;
    void ColorChanged(const KvTableList& tables) override;
    void FocusChanged(const KvTableList& tables) override;
    void DefineParameters() override;
    void ParamsChanged(KvSet<const char*>& names, int flag) override;

    // Builds the groups, statistics and counts from the data now: the typed view's
    // constructor does (the rebuild reads through it), and a control that hides groups by
    // name as soon as its view is made, before the view's first notice.
    void Rebuild();

protected:
    void AcceptSlot(int slot) override;
    void SlotChanged(int slot) override;
    int MeasureLabel(std::string_view text) override;
    void GroupsChanged() override;

    // The typed reading of the rebuild: each case's start (kNoTime when missing) and whether
    // its category value is present.
    std::vector<double>& MutableTimes() noexcept { return times_; }
    // The groups of the rebuild, from the Group field (nothing when unbound).
    void ReadGroups(KvTimeCases& cases) const;
    // Marks the valid cases: shown, with a start and a category value (`present`).
    std::vector<unsigned char> ValidCases(std::span<const unsigned char> present) const;

private:
    // Where an event is drawn, for one layout: the glyph glyphs_[glyph] centred on (x0, y),
    // and for a duration its line to x1 (at lineY without angles).
    struct Place {
        int x0;
        int x1;
        int y;
        int glyph;
        int lineY;
        bool duration;
    };
    // What the events' loop reads of each case, kept small: a stamp (glyph >= 0) at (x, y),
    // a duration (glyph <= -2, durations_[-2 - glyph]), or kNotDrawn.
    struct EventAt {
        std::int16_t x;
        std::int16_t y;
        int glyph;
    };
    static constexpr int kNotDrawn = -1;
    const std::vector<EventAt>& eventsAt();
    Place placeOf(const EventAt& event) const noexcept;
    // The columns of the bound slots (null for a slot unbound), read once for a loop over
    // the cases.
    struct SlotColumns {
        const double* sizes;
        const double* angles;
        const double* durations;
    };
    SlotColumns slotColumns() const;
    // The pieces of eventsAt: a case's radius, direction, glyph and duration.
    double radiusOf(const SlotColumns& slots, int row) const noexcept;
    KvPoint directionOf(const SlotColumns& slots, int row, double r) const noexcept;
    int glyphNumberOf(const SlotColumns& slots, int row) const noexcept;
    KvGlyph glyphOf(int number, double r, KvPoint direction) const noexcept;
    int glyphIndex(KvGlyph glyph);
    double durationOf(const SlotColumns& slots, int row) const noexcept;
    void drawEvent(const Place& at, KvColor color);
    void drawHighlighted(int row);
    // Count bars of a slot: from y0 to y1 (y1 excluded).
    void barRows(const GpInfo& group, int slot, int& y0, int& y1) const noexcept;
    int barLength(int weight) const noexcept;
    void drawSelectedBars();
    void drawTimeAxis();
    void drawRowMark(const GpInfo& group, int row);
    void drawFocus();
    void drawDrag();

    void computeStatistics();
    void computeTimeRange();
    void computeSizes();
    void computeAngles();
    void readFocus();
    void computeLanes();
    void recountSelected();
    void placeGroups();
    void makeTicks();
    void geometryChanged() noexcept { ++geometry_; }

    // Menus and drags (KvTimeViewCommands.cpp).
    int groupOfCommand(KvCharStar name, int index) const;
    int groupAtY(int y, int mode) const;
    bool rowAt(int x, int y, int& group, int& row) const;
    void startDrag(int group, int row);
    void moveDrag();
    // Moves a row's category to the place of another row's in the saved order; false when
    // either has no place.
    bool moveCategory(GpInfo& group, int row, int target);
    void endDrag(bool keep);
    void setZoomY(int which, double zoom);
    void changePoints(int which, double size);

    // Fields, their names, and the slots.
    KvCRef<KvVariable> xField_;
    KvCRef<KvVariable> yField_;
    KvCharString xName_;
    KvCharString yName_;
    KvCRef<KvVariable> groupField_;
    KvCRef<KvVariable> sizeField_;
    KvCRef<KvVariable> angleField_;
    KvCRef<KvVariable> durationField_;
    KvCharString groupName_;
    KvCharString sizeName_;
    KvCharString angleName_;
    KvCharString durationName_;
    bool integralTime_;

    // Parameters.
    int showUnselected_ = 1;
    int asAngles_ = 0;
    int filledDurations_ = 0;
    double pointsSize_ = 1.0;

    // What the rebuild read, and the statistics.
    std::vector<double> times_;
    double timeMin_ = 0.0;
    double timeMax_ = 1.0;
    double sizeMin_ = 0.0;
    double sizeMax_ = 0.0;
    double sizeMean_ = 0.0;
    double angleMin_ = 0.0;
    double angleMax_ = 0.0;
    KvMap<double, int> glyphValueMap_;
    std::vector<double> glyphValues_; // the map's keys, for look-ups in loops
    std::vector<int> casesByTime_;
    std::vector<unsigned char> laneOfCase_;
    int focusGroup_ = -1;
    int focusRow_ = -1;
    double focusTime_ = kNoFocusTime;
    int maxRowCount_ = 1;
    double maxRowWeight_ = 1.0;
    std::array<double, 20> angleSin_{};
    std::array<double, 20> angleCos_{};

    // Layout.
    int rightMargin_ = -1;
    double rowHeight_ = -1;
    double baseRadius_ = -1;
    double timeFrom_ = -1;
    double timeTo_ = -1;
    int visibleRows_ = -1;
    int virtualHeight_ = -1;
    std::vector<KvTick> ticks_;

    // Where the events are drawn, for geometry drawnGeometry_.
    unsigned geometry_ = 1;
    unsigned drawnGeometry_ = 0;
    std::vector<EventAt> drawnAt_;
    std::vector<Place> durations_;
    std::vector<KvGlyph> glyphs_;
    std::unordered_map<std::uint64_t, int> glyphIndexes_;
    std::size_t lastGlyph_ = 0;

    // The pointer, the menu and the drag.
    double pointerTime_ = kNoFocusTime;
    int pointerGroup_ = -1;
    int pointerRow_ = -1;
    int menuGroup_ = -1;
    KvCharString menuLabel_;
    int dragGroup_ = -1;
    int dragRow_ = -1;
    KvCharString dragName_;
    HCURSOR grabCursor_ = nullptr;
    std::vector<KvCharString> registrySnapshot_;
    std::optional<KvMap<KvCharString, int>> orderSnapshot_;
};
