// The time table's model on coded data: groups and their order, rows and their order, the
// saved row orders across rebuilds, visibility by name, and the geometry queries.
#include "timetable/KvTimeBase.h"

#include "host/base/KvError.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// One case: its group text (nullopt: missing), its category value, and whether it is valid.
struct Case {
    std::optional<std::string> group;
    int value;
    // An invalid case still gives its group text to the coding but gets no category.
    bool valid = true;
};

// A model fed with cases as the view would code them: categories by the rank of their value
// among the valid cases, group texts by their rank among all texts. Labels are the values.
class Model : public KvTimeBase {
public:
    using KvTimeBase::ApplySavedOrder;
    using KvTimeBase::MutableGroup;
    using KvTimeBase::SavedOrder;
    using KvTimeBase::SetGroupHeaderHeight;

    // Codes the cases. For example, Load({{"B", 1}, {"A", 2}}) gives texts {A, B}, group codes {1,
    // 0} and categories {0, 1}; invalid cases get category -1 and missing texts get group -1.
    void Load(const std::vector<Case>& cases, bool grouped = true) {
        grouped_ = grouped;
        // Values come only from valid cases but texts from all cases, so a text seen only on
        // invalid cases still gets a code.
        std::set<int> values;
        std::set<std::string> texts;
        for (const Case& c : cases) {
            if (c.valid) {
                values.insert(c.value);
            }
            if (c.group) {
                texts.insert(*c.group);
            }
        }
        // texts_ is filled before textHandles_, because the handles point into its strings;
        // rebuilding the handles after each assignment keeps them off freed storage.
        texts_.assign(texts.begin(), texts.end());
        textHandles_.clear();
        for (const std::string& t : texts_) {
            textHandles_.emplace_back(t.c_str());
        }
        labels_.clear();
        for (int v : values) {
            labels_.emplace_back(std::to_string(v));
        }
        categories_.clear();
        groups_.clear();
        for (const Case& c : cases) {
            categories_.push_back(
                c.valid ? static_cast<int>(std::distance(values.begin(), values.find(c.value)))
                        : -1);
            groups_.push_back(c.group ? static_cast<int>(std::lower_bound(texts_.begin(),
                                                                          texts_.end(), *c.group) -
                                                         texts_.begin())
                                      : -1);
        }
        // RebuildGroups reads the coded cases back through ReadCases.
        RebuildGroups();
    }

    // The labels of a group from the top slot down.
    std::vector<std::string> Shown(int g) const {
        std::vector<std::string> shown;
        const GpInfo& group = Group(g);
        for (int slot = 0; slot < group.rowCount; ++slot) {
            shown.emplace_back(group
                                   .rowLabels[static_cast<std::size_t>(
                                       group.slotToRow[static_cast<std::size_t>(slot)])]
                                   .View());
        }
        return shown;
    }
    std::vector<std::string> Registry() const {
        std::vector<std::string> names;
        for (const KvCharString& name : GroupNameRegistry()) {
            names.emplace_back(name.View());
        }
        return names;
    }
    // Whether rowToSlot and slotToRow are inverse permutations.
    bool IsPermutation(int g) const {
        const GpInfo& group = Group(g);
        // Every row must map into range and back to itself, which also rules out two rows sharing
        // a slot, so the two arrays are inverse.
        for (int r = 0; r < group.rowCount; ++r) {
            const int slot = group.rowToSlot[static_cast<std::size_t>(r)];
            if (slot < 0 || slot >= group.rowCount ||
                group.slotToRow[static_cast<std::size_t>(slot)] != r) {
                return false;
            }
        }
        return true;
    }

    int changes = 0;
    // The default width is 7 pixels per character.
    std::function<int(std::string_view)> measure = [](std::string_view t) {
        return static_cast<int>(t.size()) * 7;
    };

protected:
    void ReadCases(KvTimeCases& cases) override {
        cases.caseCount = static_cast<int>(categories_.size());
        cases.categories = categories_;
        cases.categoryLabels = labels_;
        if (grouped_) {
            cases.groups = groups_;
            cases.groupTexts = textHandles_;
        } else {
            // Without a group field, every valid case goes into one group named y.
            cases.singleGroup = KvCharString("y");
        }
    }
    int MeasureLabel(std::string_view text) override { return measure(text); }
    // Counts notifications so the tests can tell when the view is told.
    void GroupsChanged() override { ++changes; }
    void DrawGroup(const GpInfo&) override {}

private:
    bool grouped_ = true;
    std::vector<std::string> texts_;
    std::vector<KvCharStar> textHandles_;
    std::vector<KvCharString> labels_;
    std::vector<int> categories_;
    std::vector<int> groups_;
};

using Strings = std::vector<std::string>;

// ---- Groups ----

TEST(KvTimeBase, GroupsFollowTheHostsStringOrderAndEnterTheRegistryWhenFirstSeen) {
    Model m;
    m.Load({{"B", 1}, {"A", 2}});
    ASSERT_EQ(m.GroupCount(), 2);
    EXPECT_EQ(m.Group(0).groupName.View(), "A");
    EXPECT_EQ(m.Group(1).groupName.View(), "B");
    EXPECT_EQ(m.Registry(), (Strings{"A", "B"}));
    // Case 0 has the text B, which sorts second, so its group is 1.
    EXPECT_EQ(m.CaseGroups()[0], 1);
    EXPECT_EQ(m.CaseGroups()[1], 0);

    // New names join the registry at its end; names gone stay in it.
    m.Load({{"C", 1}, {"A", 2}});
    EXPECT_EQ(m.Registry(), (Strings{"A", "B", "C"}));
    // After the second load the groups are A and C, so C is group 1, and B, though still in the
    // registry, is no group.
    EXPECT_EQ(m.FindGroup("C"), 1);
    EXPECT_EQ(m.FindGroup("B"), -1);
}

TEST(KvTimeBase, AMissingGroupValueAndAnEmptyOneAreTheFirstGroupWithoutAName) {
    Model m;
    // The missing and the empty text share group 0. The fourth case has text x but is invalid, so
    // it counts in no group and has group -1.
    m.Load({{"x", 1}, {std::nullopt, 2}, {"", 3}, {"x", 4, false}});
    ASSERT_EQ(m.GroupCount(), 2);
    EXPECT_EQ(m.Group(0).groupName.View(), "");
    EXPECT_EQ(m.Group(0).groupLabel.View(), "<No Group Name>");
    EXPECT_EQ(m.Group(0).caseCount, 2);
    EXPECT_EQ(m.Group(1).groupLabel.View(), "x");
    EXPECT_EQ(m.FindGroup(""), 0);
    const std::vector<int> expected{1, 0, 0, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.CaseGroups()[i], expected[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(m.CaseRows()[3], -1) << "a case that is not valid has no row";
}

TEST(KvTimeBase, WithoutValidCasesThereIsOneEmptyGroupOnlyWithoutAGroupField) {
    Model m;
    // With only invalid cases and no group field there is still one group, which has no rows; with
    // a group field there are no groups and Group(0) throws.
    m.Load({{"a", 1, false}}, false);
    ASSERT_EQ(m.GroupCount(), 1);
    EXPECT_EQ(m.Group(0).groupName.View(), "y");
    EXPECT_EQ(m.Group(0).rowCount, 0);
    m.Load({{"a", 1, false}}, true);
    EXPECT_EQ(m.GroupCount(), 0);
    EXPECT_THROW(m.Group(0), KvError);
}

TEST(KvTimeBase, RowsCountTheirCasesAndHoldTheLargestValueInRowZero) {
    Model m;
    // Values 1, 2 and 3 give three rows, with row 0 for 3. Group g has two 3s, one 2 and one 1,
    // and the invalid 3 is not counted. Group h has one row, its own 3 at row 0.
    m.Load({{"g", 3}, {"g", 1}, {"g", 3}, {"g", 2}, {"h", 3}, {"g", 3, false}});
    const GpInfo& g = m.Group(0);
    ASSERT_EQ(g.rowCount, 3);
    EXPECT_EQ(g.rowLabels[0].View(), "3");
    EXPECT_EQ(g.rowLabels[2].View(), "1");
    EXPECT_EQ(g.rowCounts, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(g.rowWeights, g.rowCounts);
    EXPECT_EQ(g.caseCount, 4);
    EXPECT_EQ(g.maxRowCount, 2);
    EXPECT_EQ(g.maxRowWeight, 2);
    EXPECT_EQ(m.Group(1).rowCount, 1);
    EXPECT_EQ(m.CaseRows()[0], 0);
    EXPECT_EQ(m.CaseRows()[1], 2);
    EXPECT_EQ(m.CaseRows()[4], 0);
}

// ---- Row orders ----

TEST(KvTimeBase, RowsShowAscendingFromTheTopAndSortByCountPutsTheLargestCountOnTop) {
    Model m;
    // Counts 1:5, 2:1, 3:2.
    m.Load({{"g", 3}, {"g", 1}, {"g", 2}, {"g", 1}, {"g", 1}, {"g", 3}, {"g", 1}, {"g", 1}});
    EXPECT_EQ(m.Shown(0), (Strings{"1", "2", "3"}));
    // By count, value 1 with 5 cases goes on top, then 3 with 2, then 2 with 1. The third argument
    // true makes GroupsChanged run once.
    m.SortGroupRows("g", KvTimeBase::SortByCount, true);
    EXPECT_EQ(m.Shown(0), (Strings{"1", "3", "2"}));
    EXPECT_EQ(m.changes, 1);
    // The order chosen survives a rebuild.
    m.Load({{"g", 3}, {"g", 1}, {"g", 2}, {"g", 1}, {"g", 1}, {"g", 3}, {"g", 1}, {"g", 1}});
    EXPECT_EQ(m.Shown(0), (Strings{"1", "3", "2"}));
    m.SortGroupRows("g", KvTimeBase::SortByCategory, false);
    EXPECT_EQ(m.Shown(0), (Strings{"1", "2", "3"}));
    EXPECT_EQ(m.changes, 1) << "without redraw the view is not told";
    // An unknown group name changes nothing and sends no notification.
    m.SortGroupRows("nothing", KvTimeBase::SortByCount, true);
    EXPECT_EQ(m.changes, 1);
}

TEST(KvTimeBase, TheSavedOrderFollowsCategoriesThatComeAndGo) {
    struct Step {
        const char* what;
        std::vector<int> values;
        Strings shown;
        // What the first rebuild shows, when the order settles only at the next one.
        Strings first;
    };
    // Each starts from the order 3, 1, 2 (the user's) of the categories 1, 2, 3.
    const Step steps[] = {
        {"a category gone: the others keep their order", {1, 2}, {"1", "2"}, {}},
        {"a category new: the default order", {1, 2, 3, 4}, {"1", "2", "3", "4"}, {}},
        {"one replaced by another: it takes the free slot", {1, 2, 4}, {"4", "1", "2"}, {}},
        {"two replaced: the new ones fill the free slots smallest first",
         {1, 5, 4},
         {"4", "1", "5"},
         {}},
        {"fewer categories, one of them new: row 0 on top until the next rebuild",
         {1, 4},
         {"1", "4"},
         {"4", "1"}},
        {"the same categories: the same order", {2, 3, 1}, {"3", "1", "2"}, {}},
    };
    // When one value is replaced, 3's slot 0 is free and 4 takes it. When two are replaced, slots
    // 0 and 2 are free, so 4, the smaller, takes 0 and 5 takes 2.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Model m;
        m.Load({{"g", 1}, {"g", 2}, {"g", 3}});
        KvMap<KvCharString, int>& saved = m.SavedOrder("g");
        // The saved order maps each label to its slot from the top: 3 on top, then 1, then 2.
        saved["3"] = 0;
        saved["1"] = 1;
        saved["2"] = 2;
        // Applies the map to the built group without a rebuild.
        m.ApplySavedOrder(m.MutableGroup(0));
        ASSERT_EQ(m.Shown(0), (Strings{"3", "1", "2"}));
        std::vector<Case> cases;
        for (int v : step.values) {
            cases.push_back({"g", v});
        }
        m.Load(cases);
        if (!step.first.empty()) {
            EXPECT_EQ(m.Shown(0), step.first);
            EXPECT_TRUE(m.IsPermutation(0));
            m.Load(cases);
        }
        EXPECT_EQ(m.Shown(0), step.shown);
        EXPECT_TRUE(m.IsPermutation(0));
        // After each step the saved map holds exactly one entry per row, so labels that are gone
        // are dropped from it.
        EXPECT_EQ(m.SavedOrder("g").Count(), m.Group(0).rowCount);
    }
}

// ---- Visibility ----

TEST(KvTimeBase, AHiddenGroupStaysHiddenWhileItsCasesGoAndComeBack) {
    Model m;
    m.Load({{"A", 1}, {"B", 2}});
    // Hiding is by name: when A's cases go, B becomes group 0 and is visible, and when they
    // return, A is hidden again.
    m.SetHiddenGroups("A");
    EXPECT_FALSE(m.Group(0).visible);
    m.Load({{"B", 2}});
    EXPECT_EQ(m.GroupCount(), 1);
    EXPECT_TRUE(m.Group(0).visible);
    m.Load({{"A", 1}, {"B", 2}});
    EXPECT_FALSE(m.Group(0).visible);
    EXPECT_TRUE(m.Group(1).visible);
    EXPECT_EQ(m.HiddenGroups(), "A");

    // The one group of a view without a Group field keeps its visibility too.
    Model single;
    single.Load({{std::nullopt, 1}}, false);
    single.SetGroupVisible(0, false);
    single.Load({{std::nullopt, 2}}, false);
    EXPECT_FALSE(single.Group(0).visible);
}

TEST(KvTimeBase, AVisibilityListShowsEveryGroupAndHidesTheFirstOfEachNameItKnows) {
    Model m;
    m.Load({{"A", 1}, {"B", 2}, {"C b", 3}, {"", 4}});
    // B is hidden by index, then the list replaces all visibility. Every group is shown first, so
    // B is visible again; C b and the empty name are hidden, and nowhere is ignored.
    m.SetGroupVisible(1, false);
    m.SetHiddenGroups("\"C b\" nowhere \"\"");
    EXPECT_EQ(m.HiddenGroupNames(), (Strings{"", "C b"}));
    // Names read back in string order, each quoted, with the empty one as two quotes.
    EXPECT_EQ(m.HiddenGroups(), "\"\" \"C b\"");
    EXPECT_EQ(m.changes, 1);
    m.SetHiddenGroups("");
    EXPECT_TRUE(m.HiddenGroupNames().empty());
    // Indexes outside the groups are ignored.
    m.SetGroupVisible(7, false);
    m.SetGroupVisible(-1, false);
    EXPECT_TRUE(m.HiddenGroupNames().empty());
}

// ---- Geometry ----

TEST(KvTimeBase, ExtentsAndRowsAtAPixel) {
    Model m;
    m.Load({{"g", 1}, {"g", 2}, {"g", 3}});
    GpInfo& g = m.MutableGroup(0);
    g.rowTop = 100;
    g.rowBottom = 130;
    m.SetGroupHeaderHeight(KvTimeBase::kHeaderBand);
    int top = 0;
    int bottom = 0;
    // The rows span 130 - 100 = 30 pixels, and the header extent is 14 pixels ending at rowTop.
    // Extent 7 gives 44, rows and header together, while group 3 does not exist and gives 0 with
    // top reset to 0.
    EXPECT_EQ(m.GroupExtent(0, top, bottom, KvTimeBase::ExtentRows), 30);
    EXPECT_EQ(top, 100);
    EXPECT_EQ(m.GroupExtent(0, top, bottom, KvTimeBase::ExtentHeader), 14);
    EXPECT_EQ(bottom, 100);
    EXPECT_EQ(m.GroupExtent(0, top, bottom, 7), 44);
    EXPECT_EQ(m.GroupExtent(3, top, bottom, KvTimeBase::ExtentAll), 0);
    EXPECT_EQ(top, 0);

    // Slots from the top: 1 (row 2), 2 (row 1), 3 (row 0).
    struct Probe {
        int y;
        bool clamp;
        int row;
    };
    // 30 pixels over 3 rows make 10 per slot: 100..109 is row 2, 110 begins row 1, and 129 is the
    // last pixel of row 0. 130 and 99 lie outside and give -1 unless clamped; clamped, they snap
    // to the bottom row 0 or the top row 2.
    const Probe probes[] = {{100, false, 2},  {109, false, 2}, {110, false, 1}, {129, false, 0},
                            {130, false, -1}, {130, true, 0},  {99, false, -1}, {40, true, 2}};
    for (const Probe& p : probes) {
        EXPECT_EQ(m.SlotAtY(g, p.y, p.clamp), p.row) << p.y << (p.clamp ? " clamped" : "");
    }
    g.visible = false;
    // A hidden group answers -1 even when clamping.
    EXPECT_EQ(m.SlotAtY(g, 110, true), -1);
}

TEST(KvTimeBase, TheWidestLabelIsFoundWithoutMeasuringEveryLabel) {
    Model m;
    int measured = 0;
    // Digits are narrow, the eights wide: "88888" is wider than any longer label here.
    m.measure = [&measured](std::string_view t) {
        ++measured;
        int width = 0;
        for (char c : t) {
            width += c == '8' ? 9 : 3;
        }
        return width;
    };
    std::vector<Case> cases;
    for (int v = 0; v < 5000; ++v) {
        cases.push_back({"g", v});
    }
    cases.push_back({"g", 88888});
    cases.push_back({"g", 111111});
    m.Load(cases);
    // 88888 measures 5 x 9 = 45, while 111111 measures only 18 and the widest of 0..4999, such as
    // 4888, measures 30.
    EXPECT_EQ(m.LabelWidth(), 45);
    // Fewer than 200 of the 5002 labels are measured.
    EXPECT_LT(measured, 200);

    Model few;
    few.measure = m.measure;
    few.Load({{"g", 18}, {"g", 2}});
    // 18 measures 3 + 9 = 12, wider than the 3 of 2.
    EXPECT_EQ(few.LabelWidth(), 12);
}

} // namespace
