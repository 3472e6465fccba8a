// Selection areas and the ways a gesture combines with the selection before it.
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvConnection.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvSession.h"
#include "host/pool/KvTransaction.h"
#include "host/view/KvSelector.h"

#include <gtest/gtest.h>

namespace {

// Points at known pixels, one per case.
const std::vector<KvPointF> kPoints = {{10, 10}, {50, 50}, {90, 10}, {50, 95}, {200, 200}};

// Returns, in ascending order, the indices of the kPoints that the selector touches, with the
// given glyph radius around each point.
std::vector<int> inside(const KvSelector& s, double radius = 0) {
    std::vector<int> rows;
    for (std::size_t i = 0; i < kPoints.size(); ++i) {
        if (s.TouchesCircle(kPoints[i].x, kPoints[i].y, radius)) {
            rows.push_back(static_cast<int>(i));
        }
    }
    return rows;
}

TEST(KvSelector, EachShapeHoldsTheRightPoints) {
    struct Case {
        const char* name;
        KvSelector selector;
        double radius;
        std::vector<int> expected;
    };
    // Reversed rectangle corners give the same area. A zero-height rectangle holds points on its
    // edge. Radius 8 reaches (50, 50) from the corner (45, 45), which is about 7.07 away. Radius 7
    // reaches (50, 95) from the edge of the radius-40 circle, 5 away. The L-shaped polygon leaves
    // out (50, 50), which sits in its notch. Radius 7.5 reaches (50, 50) from the triangle corner
    // (55, 45), also about 7.07 away.
    const Case cases[] = {
        {"rectangle", KvSelector::Rect({0, 0}, {60, 60}), 0, {0, 1}},
        {"corners in any order", KvSelector::Rect({60, 60}, {0, 0}), 0, {0, 1}},
        {"edges count", KvSelector::Rect({10, 10}, {90, 10}), 0, {0, 2}},
        {"rectangle touching glyphs", KvSelector::Rect({0, 0}, {45, 45}), 8, {0, 1}},
        {"circle", KvSelector::Round({50, 50}, {50, 100}), 0, {1, 3}},
        {"circle touching glyphs", KvSelector::Round({50, 50}, {50, 90}), 7, {1, 3}},
        {"triangle", KvSelector::Poly({{0, 0}, {100, 0}, {50, 60}}), 0, {0, 1, 2}},
        {"concave polygon",
         KvSelector::Poly({{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}}),
         0,
         {0, 2}},
        {"polygon touching a glyph", KvSelector::Poly({{55, 45}, {70, 45}, {70, 60}}), 7.5, {1}},
        {"rectangular brush", KvSelector::Rect({180, 180}, {220, 220}, true), 0, {4}},
        {"circle brush", KvSelector::Round({10, 10}, {15, 10}, true), 0, {0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inside(c.selector, c.radius), c.expected) << c.name;
    }
}

TEST(KvSelector, ABrushFollowsThePointer) {
    // Move puts the brush's top-left corner at (40, 40) and keeps its 20 x 20 size, so it now
    // holds (50, 50) instead of (10, 10).
    KvSelector brush = KvSelector::Rect({0, 0}, {20, 20}, true);
    EXPECT_TRUE(brush.IsBrush());
    EXPECT_EQ(inside(brush), (std::vector<int>{0}));
    brush.Move(40, 40);
    EXPECT_EQ(inside(brush), (std::vector<int>{1}));
    double l, t, r, b;
    brush.Bounds(l, t, r, b);
    EXPECT_EQ((std::vector<double>{l, t, r, b}), (std::vector<double>{40, 40, 60, 60}));
}

KvLoadedTable fivePoints() {
    KvLoadedTable t;
    t.name = "points";
    t.rows = 5;
    KvLoadedColumn c;
    c.name = "x";
    c.type = KvDatatypeReal;
    c.reals = {10, 50, 90, 50, 200};
    t.columns.push_back(std::move(c));
    return t;
}

class HighCount : public KvConnection {
public:
    int count = 0;
    void HighChanged(const KvTableList&) override { ++count; }
};

// Selected row indices in ascending order.
std::vector<int> selected(const KvTable& t) {
    std::vector<int> rows;
    for (int i = 0; i < t.Length(); ++i) {
        if (t.IsSelected(i)) {
            rows.push_back(i);
        }
    }
    return rows;
}

TEST(SelectionOps, CombineTheGestureWithTheSelectionBefore) {
    // Before: cases 0 and 1 selected, case 4 deleted. The gesture covers 1, 2 and 4.
    const std::vector<unsigned char> gesture = {0, 1, 1, 0, 1};
    struct Case {
        int op;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {KvModifyTable::Replace, {1, 2}}, {KvModifyTable::ToggleOp, {0, 2}},
        {KvModifyTable::Add, {0, 1, 2}},  {KvModifyTable::Subtract, {0}},
        {KvModifyTable::Intersect, {1}},
    };
    // Each op gets a fresh pool and table. The counter starts listening after setup, so it hears
    // only ApplySelection, which must raise exactly one notice. The deleted case 4 stays
    // unselected under every op, even Add.
    for (const Case& c : cases) {
        CKvDataPoolClient pool;
        KvTable& table = *pool.Adopt(fivePoints());
        {
            KvModifyTable setup(table);
            setup.Select(0);
            setup.Select(1);
            setup.Delete(4);
        }
        HighCount views;
        views.AddSource(&table);
        KvModifyTable(table).ApplySelection(gesture, c.op);
        EXPECT_EQ(selected(table), c.expected) << "op " << c.op;
        EXPECT_EQ(views.count, 1) << "op " << c.op;
        EXPECT_TRUE(table.IsDeleted(4));
    }
}

TEST(SelectionOps, AGestureInANamedTransactionIsUndoneAsOne) {
    KvSession::Default()->ClearHistory();
    CKvDataPoolClient pool;
    KvTable& table = *pool.Adopt(fivePoints());
    // Case 3 is selected outside the transaction, so undoing the "Select" transaction leaves it
    // selected.
    KvModifyTable(table).Select(3);
    {
        KvTransaction drag("Select");
        KvModifyTable(table).ApplySelection({1, 1, 0, 0, 0}, KvModifyTable::Add);
    }
    EXPECT_EQ(selected(table), (std::vector<int>{0, 1, 3}));
    KvSession::Default()->Undo();
    EXPECT_EQ(selected(table), (std::vector<int>{3}));
    KvSession::Default()->ClearHistory();
}

TEST(SelectionOps, RefuseUnknownOpsAndMasksOfTheWrongLength) {
    CKvDataPoolClient pool;
    KvTable& table = *pool.Adopt(fivePoints());
    KvModifyTable modify(table);
    // Op 5 is refused, and so is a mask of 2 entries for a 5-row table. Neither refused call
    // selects anything.
    EXPECT_THROW(modify.ApplySelection({1, 1, 1, 1, 1}, 5), KvError);
    EXPECT_THROW(modify.ApplySelection({1, 1}, KvModifyTable::Replace), KvError);
    EXPECT_EQ(table.SelectedCount(), 0);
}

} // namespace
