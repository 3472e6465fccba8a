// The Tessera control: manufacture over the category types and the multi-field form, its
// refusals, the BOOL and order members, the weight slot and its companions, the display
// methods' rules, the cells it counts, the detail it shows, selection through its cells,
// and its persistence.
#include "tessera/CTable.h"

#include "host/draw/KvRecordingCanvas.h"
#include "host/pool/KvColorScale.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvTransaction.h"
#include "host/text/KvFormat.h"
#include "platform/typelib/OrrelLib.h"
#include "tessera/ClusterJob.h"
#include "tessera/KvTable.h"
#include "tests/framework/LiveControlTest.h"
#include "tests/host/pool/LoadedColumns.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Eight cars: origin, cylinders, a model year, sales with their item counts and squares.
KvLoadedTable Cars() {
    KvLoadedTable t;
    t.name = "Cars";
    t.rows = 8;
    // US holds cases 0, 1, 4 and 7, EU holds 2 and 5, and JP holds 3 and 6.
    t.columns.push_back(texts("Origin", {"US", "US", "EU", "JP", "US", "EU", "JP", "US"}));
    // In data order the cylinders first appear as 4, 8, then 6, which the default row order keeps.
    t.columns.push_back(integers("Cyl", {4, 8, 4, 4, 6, 6, 4, 8}));
    t.columns.push_back(dates("Made", {3000, 3000, 3365, 3365, 3730, 3730, 3000, 3365}));
    t.columns.push_back(reals("Mpg", {30, 15, 32, 35, 20, 22, 33, 14}));
    t.columns.push_back(reals("Sales", {10, 20, 30, 40, 50, 60, 70, 80}));
    // Avg_Sales and Sq_Sales sit beside Sales, so a weight on Sales finds companions, as
    // TheWeightSlotTakesOneFieldAndFindsItsCompanions checks.
    t.columns.push_back(integers("Avg_Sales", {1, 2, 3, 4, 5, 6, 7, 8}));
    t.columns.push_back(reals("Sq_Sales", {100, 200, 300, 400, 500, 600, 700, 800}));
    // Loss mixes signs, so the tests can tell a sum of magnitudes from a signed sum.
    t.columns.push_back(reals("Loss", {-1, 2, -3, 4, -5, 6, -7, 8}));
    return t;
}

// The fixture drives a live CTable. view() throws rather than returning null when the control
// holds no Tessera view, so a failed bind surfaces at once.
class TesseraControlTest : public LiveControlTest<CTable> {
protected:
    KvTesseraView& view() const {
        auto* made = dynamic_cast<KvTesseraView*>(control->View());
        if (made == nullptr) {
            throw std::logic_error("the control has no Tessera view");
        }
        return *made;
    }
    HRESULT putText(const char* name, const char* text) {
        return put(name, CComVariant(CComBSTR::FromUtf8(text)));
    }
    // The label and all-cases measure of every cell, row by row, for comparisons.
    std::vector<std::string> cellTexts() const {
        std::vector<std::string> texts;
        for (int r = 0; r < view().Rows(); ++r) {
            for (int c = 0; c < view().Columns(); ++c) {
                // Cells().All takes the column first and then the row, matching the
                // column-then-row label order of each text.
                texts.push_back(view().ColumnLabel(c) + "/" + view().RowLabel(r) + "=" +
                                ftoa(view().Value(view().Cells().All(c, r)), 6));
            }
        }
        return texts;
    }

    // cars points at the table adopted into the fixture's pool, and tests change it directly for
    // selection and colour.
    KvTable* cars = pool.Adopt(Cars());
};

TEST(TesseraBindings, EveryMemberOfTheTesseraFacesIsBoundOnce) {
    const InterfaceDesc* table = OrrelDispatchInterface("IKvTessera2");
    const InterfaceDesc* measure = OrrelDispatchInterface("IKvCalculatedMeasure");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(measure, nullptr);
    // MissingBindings returns the interface members that have no binding, so an empty vector means
    // every member is bound.
    EXPECT_EQ(MissingBindings(*table, CTable::TableBindings()), std::vector<std::string>());
    EXPECT_EQ(MissingBindings(*measure, CTable::MeasureBindings()), std::vector<std::string>());
}

// Is<X, Y> checks whether a view is the table view instantiated for those two field types, using a
// dynamic_cast to the concrete template.
template <class X, class Y>
bool Is(KvBaseView* view) {
    return dynamic_cast<tessera::KvTable<X, Y>*>(view) != nullptr;
}

TEST_F(TesseraControlTest, TheFieldTypesChooseTheView) {
    struct Case {
        const char* data;
        bool (*is)(KvBaseView*);
    };
    // The first field fixes X in every case. With two fields the second fixes Y. With three, Y
    // follows the mix listed: int with double gives double, and int with a date gives int.
    const Case cases[] = {
        {"Cars Origin Cyl", Is<KvCharStar, int>},
        {"Cars Origin Made", Is<KvCharStar, KvDate>},
        {"Cars Cyl Origin", Is<int, KvCharStar>},
        {"Cars Made Made", Is<KvDate, KvDate>},
        {"Cars Origin Mpg Sales", Is<KvCharStar, double>},
        {"Cars Made Cyl Mpg", Is<KvDate, double>},
        {"Cars Made Cyl Made", Is<KvDate, int>},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(bind(c.data), S_OK) << c.data << ": " << lastDescription;
        EXPECT_TRUE(c.is(control->View())) << c.data;
    }
}

// After each refused bind, Data and the view's type must stay as they were after the first bind.
TEST_F(TesseraControlTest, ARefusedBindingKeepsTheOneBefore) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    struct Case {
        const char* data;
        HRESULT hr;
        const char* message;
    };
    const Case cases[] = {
        {"Cars Origin", E_INVALIDARG, "A Tessera needs a table and at least two fields"},
        {"Cars Origin Mpg", E_INVALIDARG, "Numeric type not acceptable"},
        {"Cars Mpg Origin", E_INVALIDARG, "Numeric type not acceptable"},
        {"Cars Origin Cyl Origin", E_INVALIDARG, "Y fields must have numeric type"},
        {"Cars Origin Nothing", E_INVALIDARG, "The fields must exist and belong to one table"},
        {"Cars Mpg Cyl Sales", E_FAIL, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bind(c.data), c.hr) << c.data;
        EXPECT_NE(lastDescription.find(c.message), std::string::npos) << lastDescription;
        EXPECT_EQ(getText("Data"), "Cars Origin Cyl");
        EXPECT_TRUE((Is<KvCharStar, int>(control->View())));
    }
}

TEST_F(TesseraControlTest, TheCellsCountTheCasesOfEachPair) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    // Column order 0 lists the columns EU, JP, US here. Row 4 holds cases 0 (US), 2 (EU), 3 and 6
    // (JP), which gives 1, 2 and 1.
    ASSERT_EQ(put("ColumnOrder", CComVariant(LONG{0})), S_OK);
    // The rows keep the data order: 4, 8, then 6 cylinders.
    EXPECT_EQ(cellTexts(),
              (std::vector<std::string>{"EU/4=1", "JP/4=2", "US/4=1", "EU/8=0", "JP/8=0", "US/8=2",
                                        "EU/6=1", "JP/6=0", "US/6=1"}));
    // In data order the columns come as their first cases do: US, EU, JP.
    ASSERT_EQ(put("ColumnOrder", CComVariant(LONG{4})), S_OK);
    EXPECT_EQ(view().ColumnLabel(0), "US");
    EXPECT_EQ(view().ColumnLabel(2), "JP");
    // By size the largest column comes first.
    ASSERT_EQ(put("ColumnOrder", CComVariant(LONG{1})), S_OK);
    EXPECT_EQ(view().ColumnLabel(0), "US");
    // The property reads back the code that was put, not a translated one.
    EXPECT_EQ(get("ColumnOrder").lVal, 1);
}

TEST_F(TesseraControlTest, WeightsSumAndPoolBySign) {
    // The fields are swapped here: Cyl gives the columns and Origin the rows, and order 0 lists
    // the columns as 4, 6, 8.
    ASSERT_EQ(bind("Cars Cyl Origin"), S_OK);
    ASSERT_EQ(putText("WeightBy", "Loss"), S_OK) << lastDescription;
    ASSERT_EQ(put("ColumnOrder", CComVariant(LONG{0})), S_OK);
    // US cars of 4 and 8 cylinders: the 8s carry 2 and 8; the US 4 carries -1.
    const KvTesseraView& v = view();
    EXPECT_EQ(v.MeasureTitle(), "Loss");
    // The US row is searched for because the rows' order comes from the view, not from the test.
    int us = -1;
    for (int r = 0; r < v.Rows(); ++r) {
        if (v.RowLabel(r) == "US") {
            us = r;
        }
    }
    ASSERT_GE(us, 0);
    // Column 2 is 8 cylinders: US cases 1 and 7 weigh 2 and 8 in Loss, which sum to 10.
    EXPECT_EQ(v.Value(v.Cells().All(2, us)), 10.0);
    EXPECT_EQ(v.Value(v.Cells().All(1, us)), 5.0) << "the magnitude of the US 6's -5";
    // Once pooled, the single US 6-cylinder case keeps its sign and reads -5.
    ASSERT_EQ(control->put_PoolWeights(VARIANT_TRUE), S_OK);
    EXPECT_EQ(v.Value(v.Cells().All(1, us)), -5.0);
}

TEST_F(TesseraControlTest, TheWeightSlotTakesOneFieldAndFindsItsCompanions) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    ASSERT_EQ(putText("CalcEquation", "Sales / 2"), S_OK);
    ASSERT_EQ(putText("WeightBy", "Mpg"), S_OK) << lastDescription;
    // Setting a weight clears any equation set before it.
    EXPECT_EQ(getText("CalcEquation"), "") << "a new weight clears the equation";
    EXPECT_EQ(putText("WeightBy", "Mpg Sales"), E_INVALIDARG);
    // A refused put leaves the earlier weight in place.
    EXPECT_NE(lastDescription.find("Must be exactly 1 WeightBy field name"), std::string::npos);
    EXPECT_EQ(getText("WeightBy"), "Mpg");
    // A leading table name is accepted and dropped, so the slot reads back just Sales.
    ASSERT_EQ(putText("WeightBy", "Cars Sales"), S_OK) << lastDescription;
    EXPECT_EQ(getText("WeightBy"), "Sales");
    // With Sales as the weight, the control also turns PoolWeights on and gives the view a
    // standard-deviation field.
    EXPECT_EQ(get("CalcOption").lVal, 1) << "Avg_Sales makes the measure an average";
    EXPECT_EQ(get("PoolWeights").boolVal, VARIANT_TRUE);
    ASSERT_NE(view().StdDevField(), nullptr);
    // Clearing the weight resets CalcOption to 0 and drops both companion fields from the view.
    ASSERT_EQ(putText("WeightBy", ""), S_OK);
    EXPECT_EQ(get("CalcOption").lVal, 0);
    EXPECT_EQ(view().AverageField(), nullptr);
    EXPECT_EQ(view().StdDevField(), nullptr);
}

TEST_F(TesseraControlTest, AnAverageTripleBindsTheWeightAndItsCompanions) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    // The first field of the triple becomes the weight, and the view gains an average field with
    // CalcOption 1.
    ASSERT_EQ(putText("Average", "Mpg Cyl Sq_Sales"), S_OK) << lastDescription;
    EXPECT_EQ(getText("WeightBy"), "Mpg");
    ASSERT_NE(view().AverageField(), nullptr);
    EXPECT_EQ(get("CalcOption").lVal, 1);
    // Two names are not a whole triple. The refusal keeps the earlier triple, as the next line
    // checks.
    EXPECT_EQ(putText("Average", "Mpg Cyl"), E_INVALIDARG) << "not whole triples";
    EXPECT_EQ(getText("Average"), "Mpg Cyl Sq_Sales");
    // A new view takes the triple again.
    ASSERT_EQ(bind("Cars Made Cyl"), S_OK);
    ASSERT_NE(view().AverageField(), nullptr);
    EXPECT_EQ(getText("WeightBy"), "Mpg");
}

TEST_F(TesseraControlTest, OnlyVariantTrueTurnsAnOptionOn) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    for (const char* name : {"ShowUnselected", "ShowGrid", "PoolWeights"}) {
        // Every value that is not VARIANT_TRUE comes right after a VARIANT_TRUE, so an ignored put
        // would leave the option on and fail. The value 1 must read back as off.
        for (VARIANT_BOOL value : {VARIANT_TRUE, VARIANT_BOOL{1}, VARIANT_TRUE, VARIANT_BOOL{0}}) {
            ASSERT_EQ(put(name, boolean(value)), S_OK) << name;
            EXPECT_EQ(get(name).boolVal, value == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE)
                << name << " put " << value;
        }
    }
}

TEST_F(TesseraControlTest, OrdersMapToTheViewsCodesAndCustomOrdersAreIgnored) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    ASSERT_EQ(put("RowOrder", CComVariant(LONG{5})), S_OK) << lastDescription;
    // Order code 5 maps to the view's ByCluster code. After CompleteWork has let the clustering
    // finish, the view still reports ByCluster.
    EXPECT_EQ(view().RowOrder(), KvTesseraView::ByCluster);
    EXPECT_EQ(get("RowOrder").lVal, 5);
    view().CompleteWork();
    EXPECT_EQ(view().RowOrder(), KvTesseraView::ByCluster);
    // Code 3 is refused outright.
    EXPECT_EQ(put("RowOrder", CComVariant(LONG{3})), E_INVALIDARG);
    // Custom order texts are accepted whatever they hold; only the put's success is checked.
    EXPECT_EQ(putText("CustomRowOrder", "anything at all"), S_OK);
    EXPECT_EQ(putText("CustomColumnOrder", ""), S_OK);
    ASSERT_EQ(put("DisplayMethod", CComVariant(LONG{3})), S_OK);
    EXPECT_EQ(get("DisplayMethod").lVal, 3);
}

// Three origins by 2000 model numbers: the rows take a while to cluster.
KvLoadedTable Models() {
    KvLoadedTable t;
    t.name = "Models";
    t.rows = 6000;
    std::vector<std::optional<std::string>> origins;
    std::vector<int> models;
    for (int i = 0; i < t.rows; ++i) {
        origins.emplace_back(i % 3 == 0 ? "US" : i % 3 == 1 ? "EU" : "JP");
        // Each model number is the row index times a fixed factor, reduced modulo 2000, so the
        // values stay within 0 to 1999.
        models.push_back((i * 7919) % 2000);
    }
    t.columns.push_back(texts("Origin", origins));
    t.columns.push_back(integers("Model", models));
    return t;
}

TEST_F(TesseraControlTest, AFinishedClusteringIsAppliedOnceAndACancelledOneFallsBack) {
    pool.Adopt(Models());
    ASSERT_EQ(bind("Models Origin Model"), S_OK);
    ASSERT_EQ(put("RowOrder", CComVariant(LONG{5})), S_OK);
    // Putting order 5 starts a clustering run at once, before any CompleteWork.
    ASSERT_NE(view().Clustering(false), nullptr);
    view().CompleteWork();
    EXPECT_EQ(view().Clustering(false), nullptr) << "applying the order starts no other run";
    EXPECT_EQ(get("RowOrder").lVal, 5);
    // The user cancels the next run from its progress window.
    ASSERT_EQ(put("RowOrder", CComVariant(LONG{4})), S_OK);
    ASSERT_EQ(put("RowOrder", CComVariant(LONG{5})), S_OK);
    ClusterJob* job = view().Clustering(false);
    ASSERT_NE(job, nullptr);
    // Cancel(true) is the cancel with notice, which the progress window's close also makes.
    job->Cancel(true);
    view().CompleteWork();
    EXPECT_EQ(get("RowOrder").lVal, 4) << "back to the original order";
    EXPECT_EQ(view().Clustering(false), nullptr);
}

TEST_F(TesseraControlTest, FieldsWithTooManyCategoryPairsAreRefused) {
    KvLoadedTable t;
    t.name = "Wide";
    t.rows = 3000;
    std::vector<int> ids;
    for (int i = 0; i < t.rows; ++i) {
        ids.push_back(i);
    }
    t.columns.push_back(integers("A", ids));
    t.columns.push_back(integers("B", ids));
    // Each of the 3000 rows has its own value in A and in B, so the pair would need 3000 × 3000 =
    // 9,000,000 cells.
    pool.Adopt(std::move(t));
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    EXPECT_TRUE(FAILED(bind("Wide A B"))) << "9 million cells";
    EXPECT_NE(lastDescription.find("more cells than a Tessera holds"), std::string::npos)
        << lastDescription;
    EXPECT_EQ(getText("Data"), "Cars Origin Cyl");
}

TEST_F(TesseraControlTest, TheSurfaceTurnsPoolingOnUntilItIsLeft) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    // Display method 4 turns pooling on by itself, and moving to method 1 turns it back off.
    ASSERT_EQ(put("DisplayMethod", CComVariant(LONG{4})), S_OK);
    EXPECT_EQ(get("PoolWeights").boolVal, VARIANT_TRUE);
    ASSERT_EQ(put("DisplayMethod", CComVariant(LONG{1})), S_OK);
    EXPECT_EQ(get("PoolWeights").boolVal, VARIANT_FALSE);
    // Pooling turned on directly, before entering method 4, survives leaving that method.
    ASSERT_EQ(control->put_PoolWeights(VARIANT_TRUE), S_OK);
    ASSERT_EQ(put("DisplayMethod", CComVariant(LONG{4})), S_OK);
    ASSERT_EQ(put("DisplayMethod", CComVariant(LONG{0})), S_OK);
    EXPECT_EQ(get("PoolWeights").boolVal, VARIANT_TRUE) << "the user had turned it on";
}

TEST_F(TesseraControlTest, TheDetailOfACellGivesItsCategoriesAndShares) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    ASSERT_EQ(put("ColumnOrder", CComVariant(LONG{0})), S_OK);
    // Row order 0 lists the rows as 4, 6, 8, so 8 cylinders is row 2. The default order used
    // elsewhere lists them as 4, 8, 6.
    ASSERT_EQ(put("RowOrder", CComVariant(LONG{0})), S_OK);
    KvModifyTable(*cars).SelectOnly({1});
    KvTesseraView& v = view();
    // US (column 2) by 8 cylinders (row 2): cases 1 and 7, case 1 selected.
    const int x = v.plotLeft + 2 * v.CellWidth() + 1;
    const int y = v.plotTop + 2 * v.CellHeight() + 1;
    // The shares are of all eight cases: 2 of 8 gives 25%, and 1 of 8 (12.5%) shows as 12%.
    EXPECT_EQ(v.IndicateAt(x, y),
              (std::vector<std::string>{"US-8", "Tot: 2 (25%)", "Sel: 1 (12%)"}));
    EXPECT_EQ(v.IndicatedColumn(), 2);
    // Indicating a cell moves the table's focus to one of its cases.
    EXPECT_EQ(cars->Focus() == 1 || cars->Focus() == 7, true);
    EXPECT_TRUE(v.IndicateAt(v.plotLeft + v.CellWidth() + 1, y).empty()) << "JP has no 8";
    EXPECT_TRUE(v.IndicateAt(-5, -5).empty());
}

TEST_F(TesseraControlTest, AClickSelectsTheCasesOfItsCell) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    ASSERT_EQ(put("ColumnOrder", CComVariant(LONG{0})), S_OK);
    KvTesseraView& v = view();
    // Column 1 is JP under column order 0, and row 0 is 4 cylinders under the default row order.
    // The point is the cell's centre.
    const int x = v.plotLeft + 1 * v.CellWidth() + v.CellWidth() / 2;
    const int y = v.plotTop + v.CellHeight() / 2;
    std::vector<unsigned char> inside(8);
    v.MarkAt(x, y, inside);
    EXPECT_EQ(inside, (std::vector<unsigned char>{0, 0, 0, 1, 0, 0, 1, 0})) << "JP by 4";
    // The band runs from the plot's origin to just below the clicked point, so it covers the whole
    // top row of 4-cylinder cells: cases 0, 2, 3 and 6.
    const KvSelector band = KvSelector::Rect({0, 0}, {double(v.plotRight), double(y + 1)});
    // The marks are cleared first, so only the band's result is compared.
    std::fill(inside.begin(), inside.end(), 0);
    v.MarkInSelector(band, inside);
    EXPECT_EQ(inside, (std::vector<unsigned char>{1, 0, 1, 1, 0, 0, 1, 0})) << "every 4";
    // The per-case test must agree with the marks the band produced, case by case.
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(v.ItemInSelector(*cars, row, 1, band), inside[static_cast<std::size_t>(row)])
            << row;
    }
}

TEST_F(TesseraControlTest, TheMultiFieldFormSumsItsStatisticFields) {
    ASSERT_EQ(bind("Cars Origin Sales Loss"), S_OK);
    ASSERT_EQ(put("ColumnOrder", CComVariant(LONG{0})), S_OK);
    // A text first field followed by two doubles gives the multi-field form, with one row per
    // statistic field.
    EXPECT_TRUE(view().MultiField());
    EXPECT_EQ(view().RowLabel(0), "Sales");
    EXPECT_EQ(view().RowLabel(1), "Loss");
    // US: sales 10 + 20 + 50 + 80, losses -1, 2, -5, 8.
    EXPECT_EQ(view().Value(view().Cells().All(2, 0)), 160.0);
    // 16 is the sum of the magnitudes 1 + 2 + 5 + 8, not the signed sum of 4.
    EXPECT_EQ(view().Value(view().Cells().All(2, 1)), 16.0);
    EXPECT_TRUE(FAILED(putText("WeightBy", "Mpg")));
    EXPECT_NE(lastDescription.find("No WeightBy allowed"), std::string::npos);
    // The two row orders put the rows in opposite sequences. Sales, whose cells total 360, leads
    // under order 1, ahead of Loss, whose magnitudes total 36.
    ASSERT_EQ(put("RowOrder", CComVariant(LONG{0})), S_OK);
    EXPECT_EQ(view().RowLabel(0), "Loss");
    ASSERT_EQ(put("RowOrder", CComVariant(LONG{1})), S_OK);
    EXPECT_EQ(view().RowLabel(0), "Sales");
}

TEST_F(TesseraControlTest, CellsTakeTheirCasesColourOnlyWhileEveryCellHasOne) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    const KvColor teal = KvColor::FromRgb(0x008080);
    const KvColor plum = KvColor::FromRgb(0x8E4585);
    {
        // The view is read only after each block has closed, which ends its transaction and its
        // modifier.
        KvTransaction transaction("colour");
        KvModifyTable modify(*cars);
        for (int row = 0; row < 8; ++row) {
            modify.Color(row, row % 2 == 0 ? teal : plum);
        }
    }
    // JP by 4 holds a plum case (3) and a teal one (6): every cell shows the default colour.
    EXPECT_EQ(view().CellColor(0, 0), KvWindow::ResourceColor(KvResource::KVCOLOR_SELECTED));
    {
        KvTransaction transaction("colour");
        KvModifyTable modify(*cars);
        for (int row = 0; row < 8; ++row) {
            // Only case 2, the sole EU 4-cylinder case, is teal, so each cell of the 4-cylinder
            // row has a single colour.
            modify.Color(row, row == 2 ? teal : plum);
        }
    }
    const KvTesseraView& v = view();
    for (int c = 0; c < v.Columns(); ++c) {
        const bool europe = v.ColumnLabel(c) == "EU";
        EXPECT_EQ(v.CellColor(c, 0), europe ? teal : plum) << v.ColumnLabel(c) << " by 4";
    }
}

TEST_F(TesseraControlTest, ColorByWeightPaintsEveryCaseByItsCellsMeasure) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    // Each case takes the colour scale's value at its cell's measure, scaled between the lowest
    // count (1) and the highest (2).
    ASSERT_EQ(call("ColorByWeight", DISPATCH_METHOD), S_OK) << lastDescription;
    const auto colors = cars->ColorSpan();
    const int scale = cars->ColorScale();
    // US by 8 (cases 1 and 7) and JP by 4 (3 and 6) hold the most cases; EU by 4 (2) the
    // fewest.
    EXPECT_EQ(colors[1], KvColorScale::At(scale, 1.0));
    EXPECT_EQ(colors[7], KvColorScale::At(scale, 1.0));
    EXPECT_EQ(colors[3], KvColorScale::At(scale, 1.0));
    EXPECT_EQ(colors[2], KvColorScale::At(scale, 0.0));
    // Colouring by weight leaves the calculation option unchanged.
    EXPECT_EQ(get("CalcOption").lVal, 0);
}

TEST_F(TesseraControlTest, TheTextsDescribeBothForms) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    std::string title;
    std::string usage;
    control->DescribeView(title, usage);
    EXPECT_EQ(title, "Table : Cars.Origin vs Cyl");
    EXPECT_NE(usage.find("2-way interactions of \"Origin\" and \"Cyl\""), std::string::npos);
    ASSERT_EQ(bind("Cars Origin Sales Loss"), S_OK);
    control->DescribeView(title, usage);
    // The multi-field form lists each statistic field in quotes after a line break.
    EXPECT_EQ(usage, "A Tessera on data table \"Cars\" showing objects in \"Origin\"\nand "
                     "statistic fields:  \"Sales\" \"Loss\"");
}

TEST_F(TesseraControlTest, ThreeDRebuildsOnlyOnAChange) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    KvBaseView* before = control->View();
    // The view pointer stays the same, so putting false here is no change and builds no new view.
    ASSERT_EQ(put("ThreeD", boolean(VARIANT_FALSE)), S_OK);
    EXPECT_EQ(control->View(), before);
}

TEST_F(TesseraControlTest, SettingsComeBackFromEveryForm) {
    ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
    ASSERT_EQ(putText("WeightBy", "Mpg"), S_OK);
    ASSERT_EQ(put("ColumnOrder", CComVariant(LONG{1})), S_OK);
    ASSERT_EQ(put("DisplayMethod", CComVariant(LONG{2})), S_OK);
    ASSERT_EQ(put("ShowGrid", boolean(VARIANT_TRUE)), S_OK);
    ASSERT_EQ(put("CalcOption", CComVariant(LONG{3})), S_OK);
    // Each persistence form is written from the configured control and read into a fresh control
    // on the same pool. Each getter must then return the value that was put.
    for (Form form : kForms) {
        SCOPED_TRACE(nameOf(form));
        MadeControl<CTable> loaded = makeControl<CTable>(pool);
        ASSERT_EQ(transfer(*control, *loaded.control, form), S_OK) << ErrorDescription();
        CComBSTR weight;
        loaded.control->get_WeightBy(&weight);
        EXPECT_EQ(weight.ToUtf8(), "Mpg");
        LONG value = 0;
        loaded.control->get_ColumnOrder(&value);
        EXPECT_EQ(value, 1);
        loaded.control->get_DisplayMethod(&value);
        EXPECT_EQ(value, 2);
        loaded.control->get_CalcOption(&value);
        EXPECT_EQ(value, 3);
        VARIANT_BOOL grid = 0;
        loaded.control->get_ShowGrid(&grid);
        EXPECT_EQ(grid, VARIANT_TRUE);
    }
}

// The drawing of one cell, as operations: what goes into the backdrop (grid and all cases)
// and what into the scene (the selected cases).
class TesseraDrawingTest : public TesseraControlTest {
protected:
    // Under order 0 on both axes the columns are EU, JP, US and the rows 4, 6, 8, so cell (2, 2)
    // is US by 8 and (1, 0) is JP by 4.
    void SetUp() override {
        TesseraControlTest::SetUp();
        ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
        ASSERT_EQ(put("ColumnOrder", CComVariant(LONG{0})), S_OK);
        ASSERT_EQ(put("RowOrder", CComVariant(LONG{0})), S_OK);
        // Case 1 (US, 8) selected: US/8 holds 2 cases, 1 selected; JP/4 2 cases, none.
        KvModifyTable(*cars).SelectOnly({1});
    }
    struct Drawn {
        std::vector<std::string> backdrop;
        std::vector<std::string> scene;
    };
    // DrawCell records one cell's backdrop between BeginDraw and EndDraw. After a Clear, DrawData
    // records the whole plot's scene, and only the scene lines whose first number (the x after the
    // operation's name) falls in the cell's columns are kept.
    Drawn draw(int column, int row) {
        KvTesseraView& v = view();
        KvRecordingCanvas canvas(v.Width(), v.Height());
        Drawn drawn;
        v.BeginDraw(canvas);
        v.Layout();
        const int x = v.plotLeft + column * v.CellWidth();
        const int y = v.plotTop + row * v.CellHeight();
        v.DrawCell(x, y, column, row);
        drawn.backdrop = canvas.Lines();
        canvas.Clear();
        v.DrawData(RECT{0, 0, v.Width(), v.Height()});
        for (const std::string& line : canvas.Lines()) {
            const auto first = line.find(' ');
            // A line with no space gets -1, which lies left of any cell at a non-negative x.
            const int at = first == std::string::npos ? -1 : std::atoi(line.c_str() + first + 1);
            if (at >= x && at < x + v.CellWidth()) {
                drawn.scene.push_back(line);
            }
        }
        v.EndDraw();
        return drawn;
    }
    // The expected line is built in the recording's format: the name, four integers, and the
    // resource colour as text.
    std::string op(const char* name, int a, int b, int c, int d, KvResource::ColorKey key) {
        return std::string(name) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
               std::to_string(c) + " " + std::to_string(d) + " " +
               colorText(KvWindow::ResourceColor(key));
    }
    static std::string colorText(KvColor color) {
        char text[16];
        // The colour is written as '#' and at least six uppercase hex digits.
        std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color.Rgb()));
        return text;
    }
};

TEST_F(TesseraDrawingTest, BlocksRiseWithTheMeasureAndAreAtLeastOnePixel) {
    ASSERT_EQ(put("DisplayMethod", CComVariant(LONG{1})), S_OK);
    const KvTesseraView& v = view();
    const int w = v.CellWidth();
    const int h = v.CellHeight();
    // Counts run from 1 to 2: a count of 2 fills the cell, 1 (and the selected 1) is 1 pixel.
    const int x = v.plotLeft + 2 * w;
    const int y = v.plotTop + 2 * h;
    const Drawn us8 = draw(2, 2);
    // A count of 2 fills the cell inside its border: the block starts 2 pixels in and 1 down, and
    // spans w - 3 by h - 2.
    EXPECT_EQ(us8.backdrop, (std::vector<std::string>{op("fillrect", x + 2, y + 1, w - 3, h - 2,
                                                         KvResource::KVCOLOR_UNSELECTED)}));
    // The 1-pixel selected strip starts at y + h - 2, the last row of the block, which spans y + 1
    // to y + h - 2.
    EXPECT_EQ(us8.scene, (std::vector<std::string>{op("fillrect", x + 2, y + h - 2, w - 3, 1,
                                                      KvResource::KVCOLOR_SELECTED)}));
}

TEST_F(TesseraDrawingTest, WithoutUnselectedACellWithoutSelectedCasesDrawsOnlyItsGrid) {
    ASSERT_EQ(put("ShowUnselected", boolean(VARIANT_FALSE)), S_OK);
    ASSERT_EQ(put("ShowGrid", boolean(VARIANT_TRUE)), S_OK);
    for (LONG method : {0, 1, 2, 3}) {
        ASSERT_EQ(put("DisplayMethod", CComVariant(method)), S_OK);
        // JP by 4 has no selected case, which is what the empty scene relies on.
        const Drawn jp4 = draw(1, 0);
        EXPECT_TRUE(jp4.scene.empty()) << method;
        ASSERT_EQ(jp4.backdrop.size(), 1U) << method;
        // rfind with position 0 only matches at the start, so this checks that the line's
        // operation is "line".
        EXPECT_EQ(jp4.backdrop[0].rfind("line ", 0), 0U) << "a lined block: " << jp4.backdrop[0];
    }
}

TEST_F(TesseraDrawingTest, SideBlocksShareTheCellAndTheTotalIsAlwaysGrey) {
    ASSERT_EQ(put("DisplayMethod", CComVariant(LONG{2})), S_OK);
    const KvTesseraView& v = view();
    const int w = v.CellWidth();
    const int h = v.CellHeight();
    // The two blocks each take half the inner width. For example, w = 20 gives half = 8, which
    // covers 16 of the 17 inner pixels.
    const int half = (w - 3) / 2;
    const int x = v.plotLeft + 2 * w;
    const int y = v.plotTop + 2 * h;
    const Drawn us8 = draw(2, 2);
    EXPECT_EQ(us8.backdrop, (std::vector<std::string>{op("fillrect", x + 2, y + 1, half, h - 2,
                                                         KvResource::KVCOLOR_UNSELECTED)}));
    // The selected block sits in the right half, starting where the total's half ends.
    EXPECT_EQ(us8.scene, (std::vector<std::string>{op("fillrect", x + 2 + half, y + h - 2, half, 1,
                                                      KvResource::KVCOLOR_SELECTED)}));
}

TEST_F(TesseraDrawingTest, ASpineWithoutSelectedCasesKeepsAOnePixelStrip) {
    ASSERT_EQ(put("DisplayMethod", CComVariant(LONG{3})), S_OK);
    const KvTesseraView& v = view();
    const int w = v.CellWidth();
    const int h = v.CellHeight();
    const int x = v.plotLeft + 1 * w;
    const int y = v.plotTop;
    // JP/4: 2 cases, the widest spine, from the cell's left; no case selected.
    const Drawn jp4 = draw(1, 0);
    // The spine starts at the cell's left edge and spans w - 2, one pixel narrower than the cell
    // is used elsewhere.
    EXPECT_EQ(jp4.backdrop, (std::vector<std::string>{op("fillrect", x, y + 1, w - 2, h - 2,
                                                         KvResource::KVCOLOR_UNSELECTED)}));
    // y + 1 + h - 3 is the spine's last row, so the strip stays even though no case is selected.
    EXPECT_EQ(jp4.scene, (std::vector<std::string>{op("fillrect", x, y + 1 + h - 3, w - 2, 1,
                                                      KvResource::KVCOLOR_SELECTED)}));
}

TEST_F(TesseraDrawingTest, TheSmallestBubbleIsAPoint) {
    const KvTesseraView& v = view();
    const int w = v.CellWidth();
    const int h = v.CellHeight();
    // EU/4 holds one case: the lowest count, scaled to 0.
    const Drawn eu4 = draw(0, 0);
    EXPECT_EQ(eu4.backdrop, (std::vector<std::string>{
                                "pixel " + std::to_string(v.plotLeft + w / 2) + " " +
                                std::to_string(v.plotTop + h / 2) + " " +
                                colorText(KvWindow::ResourceColor(KvResource::KVCOLOR_OVERPLOT))}));
}

} // namespace
