// Undo and redo of what a named transaction changed in the shared case state.
#include "host/pool/KvSession.h"

#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvConnection.h"
#include "host/pool/KvGesture.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvRowStateChange.h"
#include "host/pool/KvTransaction.h"

#include <gtest/gtest.h>

namespace {

// Five rows with one integer column, enough to follow selection, deletion and focus row by row.
KvLoadedTable fiveRows() {
    KvLoadedTable t;
    t.name = "five";
    t.rows = 5;
    KvLoadedColumn c;
    c.name = "x";
    c.type = KvDatatypeInteger;
    c.integers = {1, 2, 3, 4, 5};
    t.columns.push_back(std::move(c));
    return t;
}

// Reads each row's High value, which these tests show as 1 for shown, 2 for selected and 0 for
// deleted.
std::vector<int> highs(const KvTable& t) {
    std::vector<int> h;
    for (int i = 0; i < t.Length(); ++i) {
        h.push_back(t.High()[i]);
    }
    return h;
}

// Counts only High and Vis notices, so a test can check how many of each an undo sends.
class HighCounter : public KvConnection {
public:
    int high = 0;
    int vis = 0;
    void HighChanged(const KvTableList&) override { ++high; }
    void VisChanged(const KvTableList&) override { ++vis; }
};

// KvSession::Default is one session shared by every test, so its history is cleared before and
// after each test to keep steps from passing between them.
class Undo : public testing::Test {
protected:
    void SetUp() override { KvSession::Default()->ClearHistory(); }
    void TearDown() override { KvSession::Default()->ClearHistory(); }

    CKvDataPoolClient pool;
    // pool is declared first, so it exists when fiveRows is adopted into it.
    KvTable& table = *pool.Adopt(fiveRows());
    KvSession& session = *KvSession::Default();
};

// Select(0) happens outside any transaction and is never recorded. The "Select" step records only
// its change to rows 0, 2 and 3, and undoing it restores the earlier state with one High notice.
TEST_F(Undo, UndoAndRedoADragSelection) {
    KvModifyTable(table).Select(0);
    {
        KvTransaction drag("Select");
        KvModifyTable modify(table);
        modify.SelectOnly({2, 3});
    }
    EXPECT_EQ(highs(table), (std::vector<int>{1, 1, 2, 2, 1}));
    ASSERT_TRUE(session.CanUndo());
    EXPECT_EQ(session.UndoName(), "Select");

    // Subscribing after the step means views counts the undo's notice alone.
    HighCounter views;
    views.AddSource(&table);
    EXPECT_TRUE(session.Undo());
    EXPECT_EQ(highs(table), (std::vector<int>{2, 1, 1, 1, 1}));
    EXPECT_EQ(table.SelectedCount(), 1);
    EXPECT_EQ(views.high, 1);
    EXPECT_FALSE(session.CanUndo()) << "the first selection was made outside a transaction";

    EXPECT_TRUE(session.Redo());
    EXPECT_EQ(highs(table), (std::vector<int>{1, 1, 2, 2, 1}));
    EXPECT_FALSE(session.Redo());
}

// A transaction named nullptr inside a named one reports the outer name and adds its changes to
// the outer step. One undo therefore takes back the select, the deletion, the colour and the
// focus, sending one Vis and one High notice.
TEST_F(Undo, OneStepHoldsEverythingANestedTransactionChanged) {
    {
        KvTransaction command("Delete unselected");
        KvModifyTable(table).Select(4);
        {
            KvTransaction inner(nullptr);
            EXPECT_STREQ(inner.Name(), "Delete unselected");
            KvModifyTable modify(table);
            modify.DeleteUnselected();
            modify.Color(4, KvColor(1, 2, 3));
            modify.Focus(4);
        }
    }
    EXPECT_EQ(highs(table), (std::vector<int>{0, 0, 0, 0, 2}));
    HighCounter views;
    views.AddSource(&table);
    EXPECT_TRUE(session.Undo());
    EXPECT_EQ(highs(table), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(table.DeletedCount(), 0);
    EXPECT_TRUE(table.Color()[4].IsNoColor());
    EXPECT_EQ(table.Focus(), -1);
    EXPECT_EQ(views.vis, 1);
    EXPECT_EQ(views.high, 1);
    EXPECT_FALSE(session.CanUndo());
}

// Nothing reaches the history from an outermost unnamed transaction, or from a named one whose
// changes leave the state as it was.
TEST_F(Undo, UnnamedTransactionsAndUnchangedStateRecordNothing) {
    {
        KvTransaction unnamed(nullptr);
        EXPECT_EQ(unnamed.Name(), nullptr);
        KvModifyTable(table).SelectAll();
    }
    {
        KvTransaction named("Nothing");
        KvModifyTable(table).SelectAll(); // already all selected
    }
    EXPECT_FALSE(session.CanUndo());
}

// Recording "second" after an undo drops "first" from what can be redone.
TEST_F(Undo, ANewStepClearsWhatCouldBeRedone) {
    {
        KvTransaction t("first");
        KvModifyTable(table).Select(1);
    }
    session.Undo();
    EXPECT_TRUE(session.CanRedo());
    {
        KvTransaction t("second");
        KvModifyTable(table).Select(2);
    }
    EXPECT_FALSE(session.CanRedo());
    EXPECT_EQ(session.UndoName(), "second");
}

// Record adds an undo and redo pair to the open transaction. Undo runs the pairs last to first,
// and redo runs them first to last.
TEST_F(Undo, RecordedChangesOfAnyKindAreUndoneInReverseOrder) {
    std::vector<std::string> log;
    {
        KvTransaction t("params");
        session.Record({[&] { log.push_back("undo a"); }, [&] { log.push_back("redo a"); }});
        session.Record({[&] { log.push_back("undo b"); }, [&] { log.push_back("redo b"); }});
    }
    session.Undo();
    session.Redo();
    EXPECT_EQ(log, (std::vector<std::string>{"undo b", "undo a", "redo a", "redo b"}));
}

} // namespace

// ---- The bounded history, gestures, and row states kept as differences ----

class History : public Undo {
protected:
    // Default limits are restored before the base TearDown, since the shared session outlives the
    // test.
    void TearDown() override {
        session.SetLimits(KvSession::kDefaultDepth, KvSession::kDefaultBytes);
        Undo::TearDown();
    }
    // One named step that leaves only the given row selected.
    void selectStep(int row) {
        KvTransaction step("Select");
        KvModifyTable(table).SelectOnly({row});
    }
};

// With depth 3 only the steps for rows 2, 3 and 4 survive, so undoing all of them stops with row 1
// selected. A one-byte budget keeps no step at all, and lowering the budget below the bytes of two
// steps drops the older one at once.
TEST_F(History, TheOldestStepsGoPastTheDepthOrTheByteBudget) {
    session.SetLimits(3, KvSession::kDefaultBytes);
    for (int row = 0; row < 5; ++row) {
        selectStep(row);
    }
    EXPECT_EQ(session.UndoDepth(), 3);
    while (session.Undo()) {
    }
    EXPECT_EQ(highs(table), (std::vector<int>{1, 2, 1, 1, 1})) << "back to the third-last step";

    session.ClearHistory();
    session.SetLimits(100, 1);
    selectStep(0);
    EXPECT_FALSE(session.CanUndo()) << "a step larger than the whole budget is not kept";
    EXPECT_EQ(session.HistoryBytes(), 0u);

    session.SetLimits(100, KvSession::kDefaultBytes);
    selectStep(1);
    selectStep(2);
    const std::size_t two = session.HistoryBytes();
    ASSERT_GT(two, 0u);
    session.SetLimits(100, two - 1);
    EXPECT_EQ(session.UndoDepth(), 1) << "lowering the budget drops the oldest at once";
    EXPECT_LE(session.HistoryBytes(), two - 1);
}

// KvGesture gathers the unnamed transactions inside it into one step carrying its name, so one
// undo goes from row 3 back to row 4 selected. Cancel takes back every change made since the
// gesture began, here a deletion and a selection, and records nothing.
TEST_F(History, AGestureIsOneStepAndCancellingItTakesEveryMoveBack) {
    KvModifyTable(table).Select(4);
    {
        KvGesture stroke("Brush");
        for (int row = 0; row < 4; ++row) {
            KvTransaction move(nullptr);
            KvModifyTable(table).SelectOnly({row});
        }
    }
    EXPECT_EQ(session.UndoDepth(), 1);
    EXPECT_EQ(session.UndoName(), "Brush");
    EXPECT_EQ(highs(table), (std::vector<int>{1, 1, 1, 2, 1}));
    session.Undo();
    EXPECT_EQ(highs(table), (std::vector<int>{1, 1, 1, 1, 2}));
    session.Redo();
    EXPECT_EQ(highs(table), (std::vector<int>{1, 1, 1, 2, 1}));

    session.ClearHistory();
    HighCounter counter;
    counter.AddSource(&table);
    {
        KvGesture stroke("Brush");
        KvModifyTable(table).Delete(0);
        KvModifyTable(table).SelectOnly({1, 2});
        stroke.Cancel();
    }
    EXPECT_EQ(highs(table), (std::vector<int>{1, 1, 1, 2, 1}));
    EXPECT_FALSE(session.CanUndo());
    EXPECT_GE(counter.vis, 2) << "the deletion and its taking back were both heard";
}

// DeleteSelected keeps the hidden rows' selection, so undoing the restore and then the deletion
// gives back rows 1 and 3 selected; the redos replay 0 for deleted, then 2.
TEST_F(History, DeletionKeepsTheSelectionARestoreBringsBackThroughUndo) {
    KvModifyTable(table).SelectOnly({1, 3});
    {
        KvTransaction step("Delete");
        KvModifyTable(table).DeleteSelected();
    }
    {
        KvTransaction step("Restore");
        KvModifyTable(table).RestoreDeleted();
    }
    session.Undo();
    session.Undo();
    EXPECT_EQ(highs(table), (std::vector<int>{1, 2, 1, 2, 1}));
    EXPECT_EQ(table.SelectedCount(), 2);
    EXPECT_EQ(table.DeletedCount(), 0);
    session.Redo();
    EXPECT_EQ(highs(table), (std::vector<int>{1, 0, 1, 0, 1}));
    EXPECT_EQ(table.DeletedCount(), 2);
    session.Redo();
    EXPECT_EQ(highs(table), (std::vector<int>{1, 2, 1, 2, 1}));
}

// Compose joins two changes row by row, keeping each row's state before the first and after the
// second, in row order. A row that ends where it began is dropped, as row 5 in "interleaved" is,
// while row 9 goes from deleted to selected by way of shown.
TEST(RowStateChange, ComposingTakesEachRowFromItsFirstStateToItsLast) {
    using E = KvRowStateChange::Entry;
    constexpr auto D = KvRowStateChange::Deleted;
    constexpr auto S = KvRowStateChange::Shown;
    constexpr auto L = KvRowStateChange::Selected;
    constexpr auto DL = KvRowStateChange::DeletedSelected;
    struct Case {
        const char* name;
        std::vector<E> first;
        std::vector<E> second;
        std::vector<E> composed;
    };
    const Case cases[] = {
        {"apart", {{1, S, L}}, {{3, L, S}}, {{1, S, L}, {3, L, S}}},
        {"back again", {{2, S, L}}, {{2, L, S}}, {}},
        {"through", {{2, S, L}}, {{2, L, DL}}, {{2, S, DL}}},
        {"interleaved",
         {{0, S, L}, {5, L, S}, {9, D, S}},
         {{1, S, L}, {5, S, L}, {9, S, L}},
         {{0, S, L}, {1, S, L}, {9, D, L}}},
        {"empty", {}, {{4, L, S}}, {{4, L, S}}},
    };
    for (const Case& c : cases) {
        const std::vector<E> got = KvRowStateChange::Compose(c.first, c.second);
        ASSERT_EQ(got.size(), c.composed.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].row, c.composed[i].row) << c.name;
            EXPECT_EQ(got[i].before, c.composed[i].before) << c.name;
            EXPECT_EQ(got[i].after, c.composed[i].after) << c.name;
        }
    }
}

// Rows with small and large gaps between them come back in the order given, and 100,000
// consecutive rows cost at most two bytes each plus 256.
TEST(RowStateChange, RowsComeBackWhateverTheirGapsAndTheCostIsAboutTwoBytesARow) {
    CKvDataPoolClient pool;
    KvTable& table = *pool.Adopt(fiveRows());
    const std::vector<int> rows = {0, 1, 127, 128, 255, 16511, 16512, 2113663, 2113664, 9999999};
    std::vector<KvRowStateChange::Entry> entries;
    for (int row : rows) {
        entries.push_back({row, KvRowStateChange::Shown, KvRowStateChange::Selected});
    }
    const KvRowStateChange change(table, entries);
    std::vector<int> back;
    for (const auto& e : change.Entries()) {
        back.push_back(e.row);
    }
    EXPECT_EQ(back, rows);

    std::vector<KvRowStateChange::Entry> every;
    for (int row = 0; row < 100000; ++row) {
        every.push_back({row, KvRowStateChange::Shown, KvRowStateChange::Selected});
    }
    const KvRowStateChange all(table, every);
    EXPECT_LE(all.Bytes(), 2 * every.size() + 256);
}
