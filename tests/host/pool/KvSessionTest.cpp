// Undo and redo of what a named transaction changed in the shared case state.
#include "host/pool/KvSession.h"

#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvConnection.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvTransaction.h"

#include <gtest/gtest.h>

namespace {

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

std::vector<int> highs(const KvTable& t) {
    std::vector<int> h;
    for (int i = 0; i < t.Length(); ++i) {
        h.push_back(t.High()[i]);
    }
    return h;
}

class HighCounter : public KvConnection {
public:
    int high = 0;
    int vis = 0;
    void HighChanged(const KvTableList&) override { ++high; }
    void VisChanged(const KvTableList&) override { ++vis; }
};

class Undo : public testing::Test {
protected:
    void SetUp() override { KvSession::Default()->ClearHistory(); }
    void TearDown() override { KvSession::Default()->ClearHistory(); }

    CKvDataPoolClient pool;
    KvTable& table = *pool.Adopt(fiveRows());
    KvSession& session = *KvSession::Default();
};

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
