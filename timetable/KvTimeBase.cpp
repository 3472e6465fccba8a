/*
 * Rebuilds a time table's groups from the cases ReadCases supplies. Each valid case gets a group,
 * then a row in that group, one row per distinct category. Each group's counts and labels are
 * recomputed, as is the widest row label. Visibility and a saved row order are both kept per group
 * name, so a group keeps its hidden state and its order across rebuilds. Geometry helpers turn a
 * group's stored pixel bands into extents and map a pixel y to the row shown there. RebuildGroups
 * replaces groups_, caseGroup_ and caseRow_, so the look-ups read what the last rebuild left.
 */
#include "timetable/KvTimeBase.h"

#include "host/text/KvParseArgs.h"
#include "host/text/KvResourceLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace {

// Below this many labels every label is measured; above, only those that could be the
// widest.
constexpr std::size_t kMeasureAll = 64;
// A group value that occurs among the valid cases, before it has its group index.
constexpr int kUsed = -2;

// A null text does not count as empty here; only a non-null text of length zero does. A missing
// group text already has its own place, so only the zero-length text has to be merged with it.
bool isEmptyText(KvCharStar text) {
    return !text.IsNull() && text.View().empty();
}

} // namespace

// ---- Rebuild ----

void KvTimeBase::RebuildGroups() {
    // Names of groups that are gone keep their visibility too: a group whose cases all went
    // comes back as it was.
    for (int g = 0; g < groups_.count; ++g) {
        // This is recorded before groups_ is cleared below. Entries are only added or overwritten,
        // never removed, so a group absent from this rebuild keeps its flag for a later one.
        visibility_[groups_[g].groupName] = groups_[g].visible;
    }
    KvTimeCases cases;
    // A case whose category is negative joins no group and no row.
    ReadCases(cases);
    const int n = cases.caseCount;
    caseGroup_ = KvManualVector<int>(n);
    caseRow_ = KvManualVector<int>(n);
    caseGroup_.Count(n);
    caseRow_.Count(n);
    // Filling with -1 is what leaves the cases skipped by makeGroups and countCategories without a
    // group or a row.
    std::fill_n(caseGroup_.Data(), n, -1);
    std::fill_n(caseRow_.Data(), n, -1);
    // The groups are emptied first because makeGroups only appends.
    groups_ = KvAutoVector<GpInfo>();
    makeGroups(cases);
    for (int g = 0; g < groups_.count; ++g) {
        GpInfo& group = groups_[g];
        // A name never recorded starts visible. For example, if "B" was hidden and then lost all
        // its cases, it stays recorded as hidden, so it returns hidden.
        const auto* pair = visibility_.FindPair(group.groupName);
        group.visible = pair == nullptr || pair->value;
    }
    // The order matters: counting reads caseGroup_, which makeGroups filled, and measuring reads
    // the row labels that counting set.
    countCategories(cases);
    measureLabels();
}

void KvTimeBase::addGroup(const KvCharString& name) {
    GpInfo group;
    group.groupName = name;
    // Only the label falls back to resource text 5163. groupName stays empty so that look-ups by
    // name still match it.
    group.groupLabel =
        name.Length() > 0 ? name : KvCharString(KvResourceText(5163, "?<No Group Name>"));
    groups_.Append(group);
    // The registry keeps each name once, in the order first seen, and it is not cleared by a
    // rebuild.
    if (std::find(groupNameRegistry_.begin(), groupNameRegistry_.end(), name) ==
        groupNameRegistry_.end()) {
        groupNameRegistry_.push_back(name);
    }
}

void KvTimeBase::makeGroups(const KvTimeCases& cases) {
    const int n = cases.caseCount;
    const int* category = cases.categories.data();
    int* caseGroup = caseGroup_.Data();
    // With no group field, one group named by singleGroup takes every valid case.
    if (cases.groups.empty()) {
        addGroup(cases.singleGroup);
        for (int i = 0; i < n; ++i) {
            if (category[i] >= 0) {
                caseGroup[i] = 0;
            }
        }
        return;
    }
    // Place 0 stands for a missing group text, place k + 1 for text k.
    const int texts = static_cast<int>(cases.groupTexts.size());
    const int* group = cases.groups.data();
    // The table is indexed by group code plus one, so code -1 reads place 0. A place holds -1
    // until some valid case uses that code.
    groupOfCode_.assign(static_cast<std::size_t>(texts) + 1, -1);
    for (int i = 0; i < n; ++i) {
        if (category[i] >= 0) {
            groupOfCode_[static_cast<std::size_t>(group[i] + 1)] = kUsed;
        }
    }
    // A missing text is read as the empty name, which the host's order puts first as it does
    // an empty text: the two are one group, the first.
    const bool emptyText = texts > 0 && isEmptyText(cases.groupTexts[0]);
    int next = 0;
    // Example: with texts {"", "A", "B"}, the cases with code -1 and code 0 both go to group 0,
    // then "A" and "B" follow in text order if they are used. Unused texts get no group.
    if (groupOfCode_[0] == kUsed || (emptyText && groupOfCode_[1] == kUsed)) {
        addGroup(KvCharString(""));
        groupOfCode_[0] = next;
        if (emptyText) {
            groupOfCode_[1] = next;
        }
        ++next;
    }
    // Text 0 is skipped when it is empty because it was merged into the group above.
    for (int k = emptyText ? 1 : 0; k < texts; ++k) {
        int& index = groupOfCode_[static_cast<std::size_t>(k + 1)];
        if (index == kUsed) {
            addGroup(KvCharString(cases.groupTexts[static_cast<std::size_t>(k)]));
            index = next++;
        }
    }
    // This second pass is needed because a code's group index is known only after every used code
    // has been seen.
    for (int i = 0; i < n; ++i) {
        if (category[i] >= 0) {
            caseGroup[i] = groupOfCode_[static_cast<std::size_t>(group[i] + 1)];
        }
    }
}

void KvTimeBase::countCategories(const KvTimeCases& cases) {
    const int n = cases.caseCount;
    const int groupCount = groups_.count;
    const int categoryCount = static_cast<int>(cases.categoryLabels.size());
    if (groupCount == 0) {
        return;
    }
    const int* category = cases.categories.data();
    const int* caseGroup = caseGroup_.Data();
    int* caseRow = caseRow_.Data();
    // Per group, its categories in ascending order with their counts.
    std::vector<std::vector<std::pair<int, int>>> present(static_cast<std::size_t>(groupCount));
    const std::int64_t cells = std::int64_t{groupCount} * categoryCount;
    // The dense table is used when the number of cells is at most max(n, 65536). For example, 10
    // groups of 1000 categories use it even for 50 cases. 1000 groups of 1000 categories with
    // 100000 cases sort instead.
    if (cells <= std::max<std::int64_t>(n, 1 << 16)) {
        // A count per group and category, then the row of each in the same place.
        std::vector<int> table(static_cast<std::size_t>(cells), 0);
        for (int i = 0; i < n; ++i) {
            if (caseGroup[i] >= 0) {
                ++table[static_cast<std::size_t>(caseGroup[i] * categoryCount + category[i])];
            }
        }
        for (int g = 0; g < groupCount; ++g) {
            int* counts = table.data() + static_cast<std::ptrdiff_t>(g) * categoryCount;
            auto& list = present[static_cast<std::size_t>(g)];
            for (int c = 0; c < categoryCount; ++c) {
                if (counts[c] > 0) {
                    list.emplace_back(c, counts[c]);
                }
            }
            fillRows(groups_[g], list, cases);
            const int rows = static_cast<int>(list.size());
            for (int i = 0; i < rows; ++i) {
                // The count cells are reused to hold each category's row. This is safe because
                // fillRows has already copied the counts out of list. Example: with categories {2,
                // 5, 7} present, 7 is row 0 and 2 is row 2.
                counts[list[static_cast<std::size_t>(i)].first] = rows - 1 - i;
            }
        }
        for (int i = 0; i < n; ++i) {
            if (caseGroup[i] >= 0) {
                caseRow[i] =
                    table[static_cast<std::size_t>(caseGroup[i] * categoryCount + category[i])];
            }
        }
        return;
    }
    // Many groups of many categories: the pairs sorted instead of a table of every pair.
    std::vector<std::uint64_t> keys;
    for (int i = 0; i < n; ++i) {
        if (caseGroup[i] >= 0) {
            // Group goes in the high 32 bits and category in the low, so sorting orders keys by
            // group, then by ascending category. This gives the same per-group lists as the table
            // path, and both values are non-negative here.
            keys.push_back(std::uint64_t(unsigned(caseGroup[i])) << 32 | unsigned(category[i]));
        }
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t k = 0; k < keys.size();) {
        std::size_t end = k;
        while (end < keys.size() && keys[end] == keys[k]) {
            ++end;
        }
        // A run of equal keys is one group-and-category pair, and the run's length is its count.
        present[static_cast<std::size_t>(keys[k] >> 32)].emplace_back(
            static_cast<int>(keys[k] & 0xFFFFFFFFu), static_cast<int>(end - k));
        k = end;
    }
    for (int g = 0; g < groupCount; ++g) {
        fillRows(groups_[g], present[static_cast<std::size_t>(g)], cases);
    }
    for (int i = 0; i < n; ++i) {
        if (caseGroup[i] >= 0) {
            const auto& list = present[static_cast<std::size_t>(caseGroup[i])];
            const auto at =
                std::lower_bound(list.begin(), list.end(), std::make_pair(category[i], 0));
            // Example: in list {2, 5, 7}, category 5 is found at index 1, end minus at is 2, so
            // the row is 1, as in the table path.
            caseRow[i] = static_cast<int>(list.end() - at) - 1;
        }
    }
}

// The selected counts and weights are left at zero here. caseCount and the maxima accumulate from
// zero only because each GpInfo comes fresh from addGroup.
void KvTimeBase::fillRows(GpInfo& group, const std::vector<std::pair<int, int>>& categories,
                          const KvTimeCases& cases) {
    const int rows = static_cast<int>(categories.size());
    const auto size = static_cast<std::size_t>(rows);
    group.rowCount = rows;
    group.rowCounts.assign(size, 0);
    group.rowSelectedCounts.assign(size, 0);
    group.rowWeights.assign(size, 0);
    group.rowSelectedWeights.assign(size, 0);
    group.rowLabels.assign(size, KvCharString());
    group.rowToSlot.assign(size, 0);
    group.slotToRow.assign(size, 0);
    // The i-th category in ascending order is row rows - 1 - i: row 0 holds the largest.
    for (int i = 0; i < rows; ++i) {
        const auto r = static_cast<std::size_t>(rows - 1 - i);
        const auto [category, count] = categories[static_cast<std::size_t>(i)];
        group.rowCounts[r] = count;
        // Each case weighs 1.
        group.rowWeights[r] = count;
        group.rowLabels[r] = cases.categoryLabels[static_cast<std::size_t>(category)];
        group.caseCount += count;
        group.maxRowCount = std::max(group.maxRowCount, count);
        group.maxRowWeight = std::max(group.maxRowWeight, count);
    }
    // The saved order is settled first, so that when it can be, it holds one place per current
    // label before it is applied.
    settleSavedOrder(group);
    ApplySavedOrder(group);
}

// Example: saved {a:0, b:1} with rows a, b, c has fewer entries, so it resets to the default
// order. Saved {a:0, b:1, c:2} with rows a, c keeps {a:0, c:1}. When the counts match but the
// labels differ, nothing happens here and ApplySavedOrder fills the gaps.
void KvTimeBase::settleSavedOrder(GpInfo& group) {
    KvMap<KvCharString, int>& saved = SavedOrder(group.groupName);
    const int rows = group.rowCount;
    if (saved.Count() < rows) {
        // New categories: the default order, the smallest value at the top.
        saved.Clear();
        // Walking from the last row, which holds the smallest value, gives ordinal 0 to the
        // smallest, so it takes the top slot.
        for (int r = rows - 1; r >= 0; --r) {
            const int ordinal = saved.Count();
            saved[group.rowLabels[static_cast<std::size_t>(r)]] = ordinal;
        }
    } else if (saved.Count() > rows) {
        // Categories gone: the survivors keep their order, renumbered from 0.
        std::map<int, KvCharString> kept;
        for (int r = rows - 1; r >= 0; --r) {
            const KvCharString& label = group.rowLabels[static_cast<std::size_t>(r)];
            if (const auto* pair = saved.FindPair(label)) {
                kept.emplace(pair->value, label);
            }
        }
        saved.Clear();
        int ordinal = 0;
        for (const auto& [old, label] : kept) {
            saved[label] = ordinal++;
        }
    }
}

void KvTimeBase::ApplySavedOrder(GpInfo& group) {
    const int rows = group.rowCount;
    KvMap<KvCharString, int>& saved = SavedOrder(group.groupName);
    if (saved.Count() != rows) {
        // A category without its place: slot 0 shows row 0 until the next rebuild settles
        // the order.
        for (int r = 0; r < rows; ++r) {
            group.rowToSlot[static_cast<std::size_t>(r)] = r;
            group.slotToRow[static_cast<std::size_t>(r)] = r;
        }
        return;
    }
    std::fill(group.slotToRow.begin(), group.slotToRow.end(), -1);
    std::fill(group.rowToSlot.begin(), group.rowToSlot.end(), -1);
    // A label is left unplaced if its saved slot is out of range or already taken, and the pass
    // below places it.
    for (int r = 0; r < rows; ++r) {
        const auto* pair = saved.FindPair(group.rowLabels[static_cast<std::size_t>(r)]);
        if (pair != nullptr && pair->value >= 0 && pair->value < rows &&
            group.slotToRow[static_cast<std::size_t>(pair->value)] < 0) {
            group.slotToRow[static_cast<std::size_t>(pair->value)] = r;
            group.rowToSlot[static_cast<std::size_t>(r)] = pair->value;
        }
    }
    // Categories that replaced saved ones take the free slots in the default order (the
    // smallest value first), so every row keeps a slot and every slot a row; the saved order
    // then records where they went.
    bool completed = false;
    int slot = 0;
    // Example: rows a, b, c with saved {a:2, x:0, b:1} put a in slot 2 and b in slot 1. c takes
    // the free slot 0, and saved becomes {c:0, b:1, a:2}. The while loop stops because there are
    // as many free slots as unplaced rows.
    for (int r = rows - 1; r >= 0; --r) {
        if (group.rowToSlot[static_cast<std::size_t>(r)] >= 0) {
            continue;
        }
        while (group.slotToRow[static_cast<std::size_t>(slot)] >= 0) {
            ++slot;
        }
        group.slotToRow[static_cast<std::size_t>(slot)] = r;
        group.rowToSlot[static_cast<std::size_t>(r)] = slot;
        completed = true;
    }
    if (completed) {
        saved.Clear();
        for (int s = 0; s < rows; ++s) {
            const int r = group.slotToRow[static_cast<std::size_t>(s)];
            saved[group.rowLabels[static_cast<std::size_t>(r)]] = s;
        }
    }
}

// Only row labels are measured; group header labels are not part of labelWidth_.
void KvTimeBase::measureLabels() {
    std::vector<const KvCharString*> labels;
    for (int g = 0; g < groups_.count; ++g) {
        for (const KvCharString& label : groups_[g].rowLabels) {
            labels.push_back(&label);
        }
    }
    labelWidth_ = 0;
    if (labels.size() <= kMeasureAll) {
        for (const KvCharString* label : labels) {
            labelWidth_ = std::max(labelWidth_, MeasureLabel(label->View()));
        }
        return;
    }
    // No byte of a text is wider than the widest printable ASCII character, so once the
    // longest labels are measured the shorter ones cannot be wider.
    int perByte = 1;
    for (char c = ' '; c <= '~'; ++c) {
        perByte = std::max(perByte, MeasureLabel(std::string_view(&c, 1)));
    }
    std::sort(labels.begin(), labels.end(), [](const KvCharString* a, const KvCharString* b) {
        return a->Length() > b->Length();
    });
    for (const KvCharString* label : labels) {
        // Example: with perByte 8 and a widest width of 120 so far, a 15-byte label can reach at
        // most 120, so the loop stops. The labels are sorted longest first, so every later label
        // is no longer.
        if (static_cast<std::int64_t>(label->Length()) * perByte <= labelWidth_) {
            break;
        }
        labelWidth_ = std::max(labelWidth_, MeasureLabel(label->View()));
    }
}

// ---- Groups and cases ----

int KvTimeBase::FindGroup(KvCharStar name) const {
    // The first match wins, and the empty name finds the group that merged missing and empty
    // texts.
    for (int g = 0; g < groups_.count; ++g) {
        if (KvCharStar::Compare(groups_[g].groupName, name) == 0) {
            return g;
        }
    }
    return -1;
}

// ---- Geometry ----

int KvTimeBase::GroupExtent(int g, int& top, int& bottom, int mode) const {
    // An invalid index gives an empty extent at 0 and a height of 0.
    if (!IsGroup(g)) {
        top = bottom = 0;
        return 0;
    }
    return GroupExtent(groups_[g], top, bottom, mode);
}

int KvTimeBase::GroupExtent(const GpInfo& group, int& top, int& bottom, int mode) const {
    // The return value is the height. ExtentRows gives the rows alone, ExtentHeader the header
    // band above rowTop, and any other mode both. A hidden group's rows have zero height.
    switch (mode) {
    case ExtentRows:
        top = group.rowTop;
        bottom = group.rowBottom;
        break;
    case ExtentHeader:
        top = group.rowTop - groupHeaderHeight_;
        bottom = group.rowTop;
        break;
    default:
        top = group.rowTop - groupHeaderHeight_;
        bottom = group.rowBottom;
        break;
    }
    return bottom - top;
}

// Example: with rowTop 100, rowBottom 160 and 3 rows, y 130 gives slot floor(30*3/60) = 1. y 160
// gives slot 3, which is clamped to 2 or rejected with -1. The result is the row shown in the
// slot, not the slot.
int KvTimeBase::SlotAtY(const GpInfo& group, int y, bool clamp) const {
    const int rows = group.rowCount;
    if (!group.visible || rows <= 0) {
        return -1;
    }
    // rowBottom is the first pixel below the rows.
    int slot = rows;
    if (y < group.rowTop) {
        slot = -1;
    } else if (y < group.rowBottom) {
        slot = static_cast<int>(std::floor(static_cast<double>(y - group.rowTop) * rows /
                                           (group.rowBottom - group.rowTop)));
    }
    if (clamp) {
        slot = std::clamp(slot, 0, rows - 1);
    } else if (slot < 0 || slot >= rows) {
        return -1;
    }
    return group.slotToRow[static_cast<std::size_t>(slot)];
}

// ---- Row orders ----

KvMap<KvCharString, int>& KvTimeBase::SavedOrder(const KvCharString& groupName) {
    // operator[] makes an empty order for a new name, so callers always get the map stored under
    // that name.
    return savedCategoryOrder_[groupName];
}

void KvTimeBase::SortGroupRows(KvCharStar name, int mode, bool redraw) {
    const int g = FindGroup(name);
    if (g < 0) {
        return;
    }
    GpInfo& group = groups_[g];
    const int rows = group.rowCount;
    KvMap<KvCharString, int>& saved = SavedOrder(group.groupName);
    saved.Clear();
    // This is a stable ascending sort, and the k-th row gets slot rows-1-k. Example: counts r0:5,
    // r1:2, r2:5 sort to [r1, r0, r2], so r2 is at the top, then r0, with r1 at the bottom. Of
    // equal counts, the row with the smaller value goes higher.
    if (mode == SortByCount) {
        std::vector<int> byCount(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            byCount[static_cast<std::size_t>(r)] = r;
        }
        std::stable_sort(byCount.begin(), byCount.end(), [&group](int a, int b) {
            return group.rowCounts[static_cast<std::size_t>(a)] <
                   group.rowCounts[static_cast<std::size_t>(b)];
        });
        for (int k = 0; k < rows; ++k) {
            saved[group.rowLabels[static_cast<std::size_t>(byCount[static_cast<std::size_t>(k)])]] =
                rows - 1 - k;
        }
    } else {
        for (int i = 0; i < rows; ++i) {
            saved[group.rowLabels[static_cast<std::size_t>(rows - 1 - i)]] = i;
        }
    }
    ApplySavedOrder(group);
    if (redraw) {
        // GroupsChanged is called only when redraw is set; without it the order changes with no
        // such notice.
        GroupsChanged();
    }
}

// ---- Visibility ----

void KvTimeBase::SetGroupVisible(int g, bool visible) {
    // An out-of-range index is ignored. Unlike SetHiddenGroupNames, this calls no GroupsChanged.
    if (IsGroup(g)) {
        groups_[g].visible = visible;
    }
}

std::vector<std::string> KvTimeBase::HiddenGroupNames() const {
    std::vector<std::string> names;
    for (int g = 0; g < groups_.count; ++g) {
        if (!groups_[g].visible) {
            names.emplace_back(groups_[g].groupName.View());
        }
    }
    return names;
}

// A name with no current group is dropped rather than kept for later. FindGroup stops at the first
// match, so only that group is hidden.
void KvTimeBase::SetHiddenGroupNames(const std::vector<std::string>& names) {
    for (int g = 0; g < groups_.count; ++g) {
        groups_[g].visible = true;
    }
    for (const std::string& name : names) {
        const int g = FindGroup(KvCharStar(name.c_str()));
        if (g >= 0) {
            groups_[g].visible = false;
        }
    }
    GroupsChanged();
}

// The names are joined in KvParseArgs form, which SetHiddenGroups splits back.
std::string KvTimeBase::HiddenGroups() const {
    return KvParseArgs::CollectFields(HiddenGroupNames());
}

void KvTimeBase::SetHiddenGroups(std::string_view list) {
    SetHiddenGroupNames(KvParseArgs::SplitFields(list));
}
