// The shared data pool: tables and fields, case state, and the change notices that keep
// linked views in step.
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvAccessTable.h"
#include "host/pool/KvCaseIterator.h"
#include "host/pool/KvColorScale.h"
#include "host/pool/KvConnection.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvNoticeBatch.h"
#include "tests/host/pool/LoadedColumns.h"

#include <cfloat>
#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace {

// Builds a string column in which each value is stored NUL-terminated in one text buffer and its
// start offset is recorded, while a null value is recorded as offset -1 with no text; for {"USA",
// "Japan", nullptr, "Europe"} the offsets are 0, 4, -1 and 10.
KvLoadedColumn strings(std::string name, std::vector<const char*> values) {
    KvLoadedColumn c;
    c.name = std::move(name);
    c.type = KvDatatypeString;
    for (const char* v : values) {
        if (v) {
            c.textOffsets.push_back(static_cast<std::int64_t>(c.text.size()));
            c.text += v;
            c.text += '\0';
        } else {
            c.textOffsets.push_back(-1);
        }
    }
    return c;
}

// Four cars of mixed types. Row 1 holds the real column's missing value -DBL_MAX, and row 2 holds
// the missing integer, string and date, so each field has one missing case and the tests can tell
// which rows drop out.
KvLoadedTable cars() {
    KvLoadedTable t;
    t.name = "cars";
    t.rows = 4;
    t.columns.push_back(reals("mpg", {18.0, -DBL_MAX, 31.5, 24.0}));
    t.columns.push_back(integers("cyl", {8, 4, INT_MIN, 6}));
    t.columns.push_back(strings("origin", {"USA", "Japan", nullptr, "Europe"}));
    t.columns.push_back(dates("built", {0, 365, INT_MIN, -1}));
    return t;
}

// A second two-row table, used where a test needs a field or subscriber of another table, or a
// name that is already taken.
KvLoadedTable other() {
    KvLoadedTable t;
    t.name = "other";
    t.rows = 2;
    t.columns.push_back(reals("x", {1.0, 2.0}));
    return t;
}

// Counts the notices a connection receives.
class CountingConnection : public KvConnection {
public:
    // Indexed with operator[], which inserts a zero for a notice never received, so tests that
    // need the map untouched use count() or empty() instead.
    std::map<KvNotice, int> received;
    // Only the table list of the latest notice of each kind is kept; an earlier one is
    // overwritten.
    std::map<KvNotice, KvTableList> tables;

    // Counts calls of ConnectionChanged, which the tests show arriving when the connection's
    // source list changes; sources keeps the list passed last.
    int connections = 0;
    KvTableList sources;
    void ConnectionChanged(const KvTableList& t) override {
        ++connections;
        sources = t;
    }

    // Every change callback below funnels here, so received and tables are filled the same way for
    // all six notice kinds.
    void note(KvNotice n, const KvTableList& t) {
        ++received[n];
        tables[n] = t;
    }
    void DataChanged(const KvTableList& t) override { note(KvNotice::Data, t); }
    void VisChanged(const KvTableList& t) override { note(KvNotice::Vis, t); }
    void HighChanged(const KvTableList& t) override { note(KvNotice::High, t); }
    void ColorChanged(const KvTableList& t) override { note(KvNotice::Color, t); }
    void NameChanged(const KvTableList& t) override { note(KvNotice::Name, t); }
    void FocusChanged(const KvTableList& t) override { note(KvNotice::Focus, t); }
};

// Members are initialised in declaration order, so pool exists before the two Adopt calls; table
// and second point at tables the pool keeps, named "cars" and "other".
class DataPool : public testing::Test {
protected:
    CKvDataPoolClient pool;
    KvTable* table = pool.Adopt(cars());
    KvTable* second = pool.Adopt(other());
};

// The third argument is a type mask where 0 accepts any type, and the last one makes name matching
// ignore case, so "MPG" is found only when it is true; an integer field matches a mask that
// includes KvDatatypeInteger but not one of strings alone.
TEST_F(DataPool, FindsFieldsByTableNameAndType) {
    EXPECT_EQ(pool.FindField("cars", "mpg", 0, false)->Type(), KvDatatypeReal);
    EXPECT_EQ(pool.FindField("cars", "mpg", 0, false)->Table(), table);
    EXPECT_TRUE(pool.FindField("cars", "cyl", KvDatatypeInteger | KvDatatypeReal, false));
    EXPECT_FALSE(pool.FindField("cars", "cyl", KvDatatypeString, false));
    EXPECT_FALSE(pool.FindField("cars", "nope", 0, false));
    EXPECT_FALSE(pool.FindField("nope", "mpg", 0, false));
    EXPECT_FALSE(pool.FindField("cars", "MPG", 0, false));
    EXPECT_TRUE(pool.FindField("cars", "MPG", 0, true));
}

// Adopt refuses a second table named "other" even from another path, and the refusal leaves the
// pool with its two tables.
TEST_F(DataPool, ATableNameIsTakenOnce) {
    KvLoadedTable again = other();
    again.path = "elsewhere/other.csv";
    EXPECT_THROW(pool.Adopt(std::move(again)), KvError);
    EXPECT_EQ(pool.Tables().size(), 2u);
}

// While the test holds one KvRef the count is 2, so one more reference is held elsewhere; each
// copy adds one and gives it back at its end of scope.
TEST_F(DataPool, AFieldReferenceKeepsTheFieldAlive) {
    KvRef<KvVariable> field = pool.FindField("cars", "mpg", 0, false);
    EXPECT_EQ(field->RefCount(), 2);
    {
        KvRef<KvVariable> copy = field;
        EXPECT_EQ(field->RefCount(), 3);
    }
    EXPECT_EQ(field->RefCount(), 2);
}

// FData turns every type into doubles with -DBL_MAX for a missing value: integers and dates give
// their own numbers (dates as day counts such as 365 and -1), and a string gives the index of its
// category.
TEST_F(DataPool, EveryFieldReadsAsNumbersWithTheMissingValue) {
    KvAccessTable access(*table);
    const auto& mpg = access.FData(*table->FindField("mpg"));
    const auto& cyl = access.FData(*table->FindField("cyl"));
    const auto& origin = access.FData(*table->FindField("origin"));
    const auto& built = access.FData(*table->FindField("built"));
    const double m = -DBL_MAX;
    EXPECT_EQ((std::vector<double>{mpg[0], mpg[1], mpg[2], mpg[3]}),
              (std::vector<double>{18.0, m, 31.5, 24.0}));
    EXPECT_EQ((std::vector<double>{cyl[0], cyl[1], cyl[2], cyl[3]}),
              (std::vector<double>{8, 4, m, 6}));
    // Categories in sorted order: Europe 0, Japan 1, USA 2.
    EXPECT_EQ((std::vector<double>{origin[0], origin[1], origin[2], origin[3]}),
              (std::vector<double>{2, 1, m, 0}));
    EXPECT_EQ((std::vector<double>{built[0], built[1], built[2], built[3]}),
              (std::vector<double>{0, 365, m, -1}));
}

// The same fields in other forms: SData turns 31.5 into the text "31.5", a missing real into a
// null and day 365 into 1971-01-01; IData rounds 31.5 to 32 and turns a missing real into INT_MIN;
// DData reads day -1 as 1969-12-31.
TEST_F(DataPool, FieldsReadAsTextsIntegersAndDates) {
    KvAccessTable access(*table);
    const KvVariable& mpg = *table->FindField("mpg");
    const KvVariable& built = *table->FindField("built");
    EXPECT_STREQ(access.SData(mpg)[2].Text(), "31.5");
    EXPECT_TRUE(access.SData(mpg)[1].IsNull());
    EXPECT_STREQ(access.SData(built)[1].Text(), "1971-01-01");
    EXPECT_EQ(access.IData(mpg)[2], 32);
    EXPECT_EQ(access.IData(mpg)[1], INT_MIN);
    EXPECT_EQ(access.DData(built)[3].ToIso(), "1969-12-31");
    EXPECT_TRUE(access.DData(built)[2].IsMissing());
    EXPECT_EQ(access.Name(), "cars");
    EXPECT_EQ(access.Length(), 4);
}

// A KvAccessTable is bound to one table; asking it for a field of another throws instead of
// returning that field's numbers.
TEST_F(DataPool, AccessRefusesAFieldOfAnotherTable) {
    KvAccessTable access(*table);
    EXPECT_THROW((void)access.FData(*second->FindField("x")), KvError);
}

// OrderIs lists the sorted category indices in their new order, and CategoryOrderChanged renumbers
// the vector the test already holds: row 0 (USA) goes from 2 to 0 and row 3 (Europe) from 0 to 2.
// OrderWas is empty until an order is set and afterwards returns it.
TEST_F(DataPool, CategoryOrderRenumbersTheFieldForEveryReader) {
    KvVariable& origin = *table->FindField("origin");
    const auto& numbers = origin.FData(); // held across the change, as a view would
    KvStringIndex& index = *origin.StringIndex();
    EXPECT_TRUE(index.OrderWas().empty());
    index.OrderIs({2, 1, 0}); // USA, Japan, Europe
    origin.CategoryOrderChanged();
    EXPECT_EQ(index.OrderWas(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(numbers[0], 0.0); // USA now first
    EXPECT_EQ(numbers[3], 2.0);
    EXPECT_STREQ(index.CategoryAt(0).Text(), "USA");

    // The view subscribes only after the first reorder, so the counts below come from
    // SetCategoryOrder alone, which both renumbers and sends one Data and one Name notice.
    CountingConnection view;
    view.AddSource(table);
    origin.SetCategoryOrder({0, 1, 2});
    EXPECT_EQ(numbers[0], 2.0) << "back in sorted order";
    EXPECT_EQ(view.received[KvNotice::Data], 1);
    EXPECT_EQ(view.received[KvNotice::Name], 1);
    // Only a string field takes a category order, and an order must name each category once; {1,
    // 1, 0} is refused before any number changes.
    EXPECT_THROW(table->FindField("mpg")->SetCategoryOrder({0}), KvError);
    EXPECT_THROW(origin.SetCategoryOrder({1, 1, 0}), KvError);
    EXPECT_EQ(numbers[0], 2.0) << "a refused order leaves the numbers";
    // Sets the custom order again so the check after the loop can show that refused orders keep
    // it.
    origin.SetCategoryOrder({2, 1, 0});

    // The three bad orders are one too short, one with a repeated index, and one naming category 3
    // when there are only three categories.
    for (const std::vector<int>& bad :
         std::vector<std::vector<int>>{{0, 1}, {0, 0, 1}, {0, 1, 3}}) {
        EXPECT_THROW(index.OrderIs(bad), KvError);
    }
    EXPECT_EQ(index.OrderWas(), (std::vector<int>{2, 1, 0})) << "a refused order changes nothing";
}

// Subscribing twice to one table still gives one notice, and the three changes made through one
// KvModifyTable arrive as one High notice with no Vis notice; Toggle(1) selects row 1, making
// three selected.
TEST_F(DataPool, ASelectionReachesEverySubscriberOfItsTableOnce) {
    CountingConnection a;
    CountingConnection b;
    CountingConnection elsewhere;
    a.AddSource(table);
    a.AddSource(table);
    b.AddSource(table);
    elsewhere.AddSource(second);
    {
        KvModifyTable modify(*table);
        modify.Select(0);
        modify.Select(3);
        modify.Toggle(1);
    }
    for (CountingConnection* c : {&a, &b}) {
        EXPECT_EQ(c->received[KvNotice::High], 1);
        EXPECT_EQ(c->tables[KvNotice::High], KvTableList{table});
        EXPECT_EQ(c->received.count(KvNotice::Vis), 0u);
    }
    EXPECT_TRUE(elsewhere.received.empty());
    EXPECT_EQ(table->SelectedCount(), 3);
    EXPECT_EQ(a.connections, 1) << "adding the same source twice changes nothing";
    // After the repeated AddSource counted once, adding second and removing table each change the
    // list, so connections ends at 3.
    a.AddSource(second);
    EXPECT_EQ(a.sources, (KvTableList{table, second}));
    a.RemoveSource(table);
    EXPECT_EQ(a.sources, KvTableList{second});
    EXPECT_EQ(a.connections, 3);
}

// While a KvNoticeBatch lives, notices wait; at its end each kind is sent once, listing every
// table that changed in order. "cars" is listed even though its selection ended as it began.
TEST_F(DataPool, ABatchDeliversEachNoticeOnceWithAllItsTables) {
    CountingConnection both;
    both.AddSource(table);
    both.AddSource(second);
    {
        KvNoticeBatch batch;
        KvModifyTable(*table).SelectAll();
        KvModifyTable(*second).SelectAll();
        KvModifyTable(*table).SelectNone();
        EXPECT_TRUE(both.received.empty()) << "nothing is delivered before the batch ends";
    }
    EXPECT_EQ(both.received[KvNotice::High], 1);
    EXPECT_EQ(both.tables[KvNotice::High], (KvTableList{table, second}));
}

// Selecting none, clearing the focus and removing colours on a table that already has no
// selection, focus -1 and no colours change nothing, so no notice is sent.
TEST_F(DataPool, NoChangeMeansNoNotice) {
    CountingConnection c;
    c.AddSource(table);
    {
        KvModifyTable modify(*table);
        modify.SelectNone();
        modify.Focus(-1);
        modify.ColorAll(KvColor::nocolor);
    }
    EXPECT_TRUE(c.received.empty());
}

// Select(0) then DeleteUnselected deletes rows 1 to 3. Deleting row 0 afterwards hides its
// selection rather than dropping it, so restoring shows it selected again. The three Vis notices
// come from the two blocks and the restore.
TEST_F(DataPool, DeletionHidesCasesAndRestoreBringsBackTheirSelection) {
    CountingConnection c;
    c.AddSource(table);
    {
        KvModifyTable modify(*table);
        modify.Select(0);
        modify.DeleteUnselected();
    }
    EXPECT_EQ(c.received[KvNotice::Vis], 1);
    EXPECT_EQ(table->DeletedCount(), 3);
    {
        KvModifyTable modify(*table);
        modify.DeleteSelected();
        modify.Select(0); // a deleted case cannot be selected
    }
    EXPECT_EQ(table->SelectedCount(), 0);
    KvModifyTable(*table).RestoreDeleted();
    EXPECT_EQ(table->DeletedCount(), 0);
    EXPECT_TRUE(table->IsSelected(0));
    EXPECT_EQ(table->SelectedCount(), 1);
    EXPECT_EQ(c.received[KvNotice::Vis], 3);
}

// Colour and focus changes made through one KvModifyTable give one Color and one Focus notice.
// ChangeSource sends its Data notice only to the connection that calls it, not to other
// subscribers of the table.
TEST_F(DataPool, ColoursFocusAndSourceChangesHaveTheirOwnNotices) {
    CountingConnection c;
    CountingConnection bystander;
    c.AddSource(table);
    bystander.AddSource(table);
    {
        KvModifyTable modify(*table);
        modify.Color(2, KvColor(255, 0, 0));
        modify.Focus(2);
    }
    EXPECT_EQ(c.received[KvNotice::Color], 1);
    EXPECT_EQ(c.received[KvNotice::Focus], 1);
    EXPECT_EQ(table->Focus(), 2);
    EXPECT_EQ(table->Color()[2], KvColor(255, 0, 0));

    c.ChangeSource(table, 16);
    EXPECT_EQ(c.received[KvNotice::Data], 1);
    EXPECT_EQ(bystander.received.count(KvNotice::Data), 0u) << "a source change is the view's own";
}

// Row 4 is one past the last of four rows, and SelectOnly with one bad row selects none of the
// others, so row 0 stays unselected.
TEST_F(DataPool, ABadCaseIndexIsAnErrorAndChangesNothing) {
    KvModifyTable modify(*table);
    EXPECT_THROW(modify.Select(4), KvError);
    EXPECT_THROW(modify.Delete(-1), KvError);
    EXPECT_THROW(modify.SelectOnly({0, 9}), KvError);
    EXPECT_EQ(table->SelectedCount(), 0);
}

// NextValid advances row from -1 to the next case the mode lets through that has a value in every
// listed field. Row 1 lacks mpg and row 2 lacks cyl, so ShownValid gives {0, 3}; SelectedValid
// with rows 1 and 3 selected gives {3}; deleting row 0 leaves {3}.
TEST_F(DataPool, CaseIteratorYieldsShownCasesWithAllValues) {
    const std::vector<const KvVariable*> fields{table->FindField("mpg"), table->FindField("cyl")};
    auto collect = [&](int mode) {
        KvCaseIterator it(*table, fields, mode);
        std::vector<int> rows;
        for (int row = -1; it.NextValid(row);) {
            rows.push_back(row);
        }
        return rows;
    };
    EXPECT_EQ(collect(KvCaseIterator::ShownValid), (std::vector<int>{0, 3}));
    {
        KvModifyTable modify(*table);
        modify.Select(3);
        modify.Select(1);
    }
    EXPECT_EQ(collect(KvCaseIterator::SelectedValid), (std::vector<int>{3}));
    KvModifyTable(*table).Delete(0);
    EXPECT_EQ(collect(KvCaseIterator::ShownValid), (std::vector<int>{3}));
}

// The table goes with the local pool, and the connection's source list loses it rather than
// keeping a pointer to it.
TEST_F(DataPool, AConnectionOutlivingItsTableForgetsIt) {
    CountingConnection c;
    {
        CKvDataPoolClient local;
        c.AddSource(local.Adopt(other()));
        EXPECT_EQ(c.Sources().size(), 1u);
    }
    EXPECT_TRUE(c.Sources().empty());
}

} // namespace

namespace {

// ColorBy colours the whole table in one Color notice. With Gray the smallest mpg, 18, becomes
// white and the largest, 31.5, black, and Reverse swaps them; a missing value takes the colour
// passed in. Rainbow on strings and Categorical on numbers take CategoryColor by sorted position,
// so 4 cylinders, the smallest of 4, 6 and 8, gets colour 0. Uncolored clears the colours.
TEST_F(DataPool, ColouringByAFieldGivesEveryCaseTheColourOfItsValue) {
    CountingConnection c;
    c.AddSource(table);
    const KvColor missing(1, 2, 3);
    KvColorScale::ColorBy(*table, *table->FindField("mpg"), KvColorScale::Gray, missing);
    EXPECT_EQ(c.received[KvNotice::Color], 1) << "one change for the whole table";
    EXPECT_EQ(table->ColorScale(), KvColorScale::Gray);
    EXPECT_EQ(table->Color()[0], KvColor(255, 255, 255)) << "the smallest value";
    EXPECT_EQ(table->Color()[2], KvColor(0, 0, 0)) << "the largest value";
    EXPECT_EQ(table->Color()[1], missing);

    KvColorScale::ColorBy(*table, *table->FindField("mpg"),
                          KvColorScale::Gray | KvColorScale::Reverse, missing);
    EXPECT_EQ(table->Color()[0], KvColor(0, 0, 0));

    KvColorScale::ColorBy(*table, *table->FindField("origin"), KvColorScale::Rainbow, missing);
    EXPECT_EQ(table->Color()[3], KvColorScale::CategoryColor(0)) << "Europe";
    EXPECT_EQ(table->Color()[0], KvColorScale::CategoryColor(2)) << "USA";
    EXPECT_EQ(table->Color()[2], missing);

    KvColorScale::ColorBy(*table, *table->FindField("cyl"), KvColorScale::Categorical, missing);
    EXPECT_EQ(table->Color()[1], KvColorScale::CategoryColor(0)) << "4 cylinders, the first";
    EXPECT_EQ(table->Color()[3], KvColorScale::CategoryColor(1));

    KvColorScale::ColorBy(*table, *table->FindField("cyl"), KvColorScale::Uncolored, missing);
    EXPECT_TRUE(table->Color()[0].IsNoColor());
}

// Equalized places each value by its rank among the valid ones, so 4, 6 and 8 cylinders go to 0,
// 0.5 and 1. Scale codes 3, 256 and -1 are refused, as is Reverse on its own and a field of
// another table.
TEST_F(DataPool, EqualizedColoursFollowTheRankAndUnknownScalesAreRefused) {
    KvColorScale::ColorBy(*table, *table->FindField("cyl"), KvColorScale::Equalized, KvColor());
    EXPECT_EQ(table->Color()[1], KvColorScale::At(KvColorScale::Equalized, 0.0));
    EXPECT_EQ(table->Color()[3], KvColorScale::At(KvColorScale::Equalized, 0.5));
    EXPECT_EQ(table->Color()[0], KvColorScale::At(KvColorScale::Equalized, 1.0));
    for (int bad : {3, 256, -1, int{KvColorScale::Reverse}}) {
        EXPECT_THROW(KvColorScale::ColorBy(*table, *table->FindField("cyl"), bad, KvColor()),
                     KvError)
            << bad;
    }
    EXPECT_THROW(KvColorScale::ColorBy(*table, *second->FindField("x"), 1, KvColor()), KvError);
}

} // namespace

namespace {

// Each test gets its own folder, named from the run's random seed and the test's name, and
// TearDown removes it with everything written into it.
class LoadedFiles : public testing::Test {
protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() /
            ("orrel-pool-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The ofstream is a temporary that is closed at the end of the statement, so the file is
    // complete before its path is returned for loading.
    std::string write(const std::string& name, const std::string& text) {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path folder;
    CKvDataPoolClient pool;
};

// The table takes its name from the file's base name. The same file reached through "." gives back
// the table already loaded, and Files keeps only the path first used.
TEST_F(LoadedFiles, LoadingAFileTwiceGivesTheSameTable) {
    const std::string path = write("cars.csv", "name,mpg\nfiat,30\nford,18\n");
    KvTable* first = pool.Load(path);
    EXPECT_EQ(first->Name(), "cars");
    EXPECT_EQ(first->Length(), 2);
    const std::string other = (folder / "." / "cars.csv").string();
    EXPECT_EQ(pool.Load(other), first);
    EXPECT_EQ(pool.Tables().size(), 1u);
    EXPECT_EQ(pool.Files(), (std::vector<std::string>{path}));
    // The mask KvDatatypeInteger finds mpg, so the values 30 and 18 were read as integers.
    EXPECT_EQ(pool.FindField("cars", "mpg", KvDatatypeInteger, false)->Length(), 2);
}

// Three failures each throw and leave the first table and its value 1 in place: a row longer than
// its header, a missing file, and a second file whose base name "good" is already a table's name.
TEST_F(LoadedFiles, AFailedLoadLeavesTheTablesLoadedBefore) {
    pool.Load(write("good.csv", "x\n1\n"));
    EXPECT_THROW(pool.Load(write("bad.csv", "x,y\n1,2,3\n")), KvError);
    EXPECT_THROW(pool.Load((folder / "missing.csv").string()), KvError);
    std::filesystem::create_directories(folder / "sub");
    EXPECT_THROW(pool.Load(write("sub/good.csv", "y\n2\n")), KvError)
        << "another file with a table of the same name";
    ASSERT_EQ(pool.Tables().size(), 1u);
    EXPECT_EQ(pool.Tables()[0]->Name(), "good");
    EXPECT_EQ(pool.Tables()[0]->Field(0)->IData()[0], 1);
}

// A name passed to Load replaces the base name. The same file under the same name gives back its
// table, and under a new name gives another table; a name held by a different file is refused,
// leaving three tables.
TEST_F(LoadedFiles, AGivenNameLetsTwoFilesOfOneBaseNameBothLoad) {
    const std::string first = write("good.csv", "x\n1\n");
    std::filesystem::create_directories(folder / "sub");
    const std::string second = write("sub/good.csv", "y\n2\n");
    KvTable* good = pool.Load(first);
    KvTable* other = pool.Load(second, "good 2");
    EXPECT_EQ(other->Name(), "good 2");
    EXPECT_EQ(other->Path(), second);
    EXPECT_EQ(pool.FindField("good 2", "y", KvDatatypeInteger, false)->IData()[0], 2);
    // The same file under the same name is the table loaded; under another, a table more.
    EXPECT_EQ(pool.Load(second, "good 2"), other);
    EXPECT_EQ(pool.Load(first, "good"), good);
    KvTable* again = pool.Load(first, "copy");
    EXPECT_NE(again, good);
    EXPECT_EQ(again->Name(), "copy");
    EXPECT_THROW(pool.Load(second, "copy"), KvError) << "the name is taken by another file";
    EXPECT_EQ(pool.Tables().size(), 3u);
}

// CheckTableName throws a KvError with these exact messages, and Load with a bad name throws too
// and adopts nothing. The empty name is tried with CheckTableName only.
TEST_F(LoadedFiles, ANameMustBeNonEmptyShortAndWithoutControlCharacters) {
    const std::string path = write("good.csv", "x\n1\n");
    struct Case {
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {"", "A table's name must not be empty"},
        {std::string(256, 'n'), "A table's name has 256 bytes, more than the limit of 255"},
        {std::string("a\0b", 3), "A table's name must not hold control characters such as NUL "
                                 "or line ends"},
        {"two\nlines", "A table's name must not hold control characters such as NUL or line "
                       "ends"},
    };
    for (const Case& c : cases) {
        try {
            CKvDataPoolClient::CheckTableName(c.name);
            ADD_FAILURE() << c.name;
        } catch (const KvError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        if (!c.name.empty()) {
            EXPECT_THROW(pool.Load(path, c.name), KvError);
        }
    }
    EXPECT_TRUE(pool.Tables().empty());
    // The limit counts bytes: 255 bytes are accepted, and a name may hold non-ASCII letters,
    // spaces and brackets.
    EXPECT_NO_THROW(CKvDataPoolClient::CheckTableName(std::string(255, 'n')));
    EXPECT_NO_THROW(CKvDataPoolClient::CheckTableName("Zürich 2024 (v2)"));
}

// The second row has one value for two columns; loading still gives a table of two rows, with one
// warning coded "FSHR", while a well-formed file has no warnings.
TEST_F(LoadedFiles, ATableKeepsWhatItsReadingPutRight) {
    KvTable* table = pool.Load(write("short.csv", "a,b\n1,2\n3\n"));
    ASSERT_EQ(table->Warnings().size(), 1u);
    EXPECT_EQ(table->Warnings()[0].Code(), "FSHR");
    EXPECT_EQ(table->Length(), 2);
    EXPECT_TRUE(pool.Load(write("fine.csv", "a\n1\n"))->Warnings().empty());
}

} // namespace
