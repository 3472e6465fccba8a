// The model under every time-table view: the groups of rows (GpInfo), each case's group and
// row, the display order of the groups, each group's visibility, and each group's user-chosen
// row order. It is rebuilt from the data whenever the set of visible cases changes, keeping
// what the user chose (the group order, the row orders and the hidden groups, all by name),
// and it answers the geometric questions of the view (which group and which row lie at a
// pixel y) once the view's layout has placed the groups.
//
// Contents: rebuild; groups and cases; geometry; row orders; visibility.
#pragma once

#include "containers/KvAutoVector.h"
#include "containers/KvManualVector.h"
#include "containers/KvMap.h"
#include "host/base/KvCharStar.h"
#include "host/base/KvCharString.h"
#include "timetable/GpInfo.h"
#include "timetable/KvTimeCases.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class KvTimeBase {
public:
    // The band above each group's rows while the layout places the groups, and what the
    // header band keeps of it for drawing and hit tests.
    static constexpr int kHeaderHeight = 17;
    static constexpr int kHeaderBand = kHeaderHeight - 3;
    // Modes of GroupExtent.
    enum : int { ExtentAll = 0, ExtentRows = 1, ExtentHeader = 2 };
    // Modes of SortGroupRows.
    enum : int { SortByCategory = 0, SortByCount = 1 };

    KvTimeBase() = default;
    KvTimeBase(const KvTimeBase&) = delete;
    KvTimeBase& operator=(const KvTimeBase&) = delete;
    virtual ~KvTimeBase() = default;

    // Draws one group's header, row labels and count bars.
    virtual void DrawGroup(const GpInfo& group) = 0;

    // ---- Rebuild ----

    // Rebuilds the groups, rows and per-case indexes from ReadCases, keeping the group
    // order, the row orders and the hidden groups by name.
    void RebuildGroups();

    // ---- Groups and cases ----

    int GroupCount() const noexcept { return groups_.count; }
    // The group of index g (0 .. GroupCount() - 1); KvError for another index.
    const GpInfo& Group(int g) const { return groups_[g]; }
    bool IsGroup(int g) const noexcept { return g >= 0 && g < groups_.count; }
    // The group and the row of each case; -1 for a case that is not valid.
    const KvManualVector<int>& CaseGroups() const noexcept { return caseGroup_; }
    const KvManualVector<int>& CaseRows() const noexcept { return caseRow_; }
    // Every group name this view has seen, in display order.
    const std::vector<KvCharString>& GroupNameRegistry() const noexcept {
        return groupNameRegistry_;
    }
    // For each group name, an ordinal per category label: the row order last chosen.
    const KvMap<KvCharString, KvMap<KvCharString, int>>& SavedCategoryOrder() const noexcept {
        return savedCategoryOrder_;
    }
    // The index of the first group named `name`, or -1.
    int FindGroup(KvCharStar name) const;
    // The widest row label of the last rebuild, in pixels.
    int LabelWidth() const noexcept { return labelWidth_; }

    // ---- Geometry (valid after the view's layout) ----

    int GroupHeaderHeight() const noexcept { return groupHeaderHeight_; }
    // The pixel rows of a group: ExtentRows its rows, ExtentHeader its header band, any other
    // mode both. Answers bottom - top; a group index outside the groups gives 0 and 0.
    int GroupExtent(int g, int& top, int& bottom, int mode) const;
    int GroupExtent(const GpInfo& group, int& top, int& bottom, int mode) const;
    // The row shown at pixel y, or -1 for a hidden group and, without `clamp`, for a y
    // outside the rows (clamped, a y above the rows gives the top row, one below the bottom
    // row).
    int SlotAtY(const GpInfo& group, int y, bool clamp) const;

    // ---- Row orders ----

    // Orders a group's rows by category value (SortByCategory: ascending from the top) or by
    // count (SortByCount: the largest count at the top). A name that names no group changes
    // nothing. With `redraw` the view lays out and draws again.
    void SortGroupRows(KvCharStar name, int mode, bool redraw);

    // ---- Visibility ----

    // Shows or hides group g; an index outside the groups changes nothing.
    void SetGroupVisible(int g, bool visible);
    // The names of the hidden groups, in group order.
    std::vector<std::string> HiddenGroupNames() const;
    // Shows every group, then hides the first group of each name listed; names that name no
    // group are ignored. Redraws.
    void SetHiddenGroupNames(const std::vector<std::string>& names);
    // The same as one field list (KvParseArgs): the form of the control's GroupVisibility.
    std::string HiddenGroups() const;
    void SetHiddenGroups(std::string_view list);

protected:
    // The data of a rebuild (the view reads its columns).
    virtual void ReadCases(KvTimeCases& cases) = 0;
    // The width of a row label in the view's font.
    virtual int MeasureLabel(std::string_view text) = 0;
    // The groups' order, visibility or rows changed: lay out and draw again.
    virtual void GroupsChanged() = 0;

    GpInfo& MutableGroup(int g) { return groups_[g]; }
    std::vector<KvCharString>& MutableRegistry() noexcept { return groupNameRegistry_; }
    // The saved row order of a group (made when absent).
    KvMap<KvCharString, int>& SavedOrder(const KvCharString& groupName);
    // Puts the group's rows in the slots of its saved order.
    void ApplySavedOrder(GpInfo& group);
    void SetGroupHeaderHeight(int height) noexcept { groupHeaderHeight_ = height; }

private:
    void addGroup(const KvCharString& name);
    void makeGroups(const KvTimeCases& cases);
    void countCategories(const KvTimeCases& cases);
    // Makes the group's rows from its categories (rank, count) in ascending order.
    void fillRows(GpInfo& group, const std::vector<std::pair<int, int>>& categories,
                  const KvTimeCases& cases);
    // Brings the group's saved row order in line with its rows (new categories, categories
    // gone).
    void settleSavedOrder(GpInfo& group);
    void measureLabels();

    KvAutoVector<GpInfo> groups_;
    KvManualVector<int> caseGroup_;
    KvManualVector<int> caseRow_;
    std::vector<KvCharString> groupNameRegistry_;
    KvMap<KvCharString, KvMap<KvCharString, int>> savedCategoryOrder_;
    // The visibility of every group name seen, as it was when its group was last present.
    KvMap<KvCharString, bool> visibility_{true};
    int groupHeaderHeight_ = kHeaderHeight;
    int labelWidth_ = 0;
    // The rebuild's coded data, kept between rebuilds.
    std::vector<int> groupOfCode_;
};
