// The scatter plot control: manufacture and its refusals, the properties through IDispatch
// by name, jitter counts and their notices, category order, the texts it describes itself
// with, and its persistence map with round trips through a property bag, a stream and a
// compound file.
#include "scatter/CScatter.h"

#include "host/persist/KvCompoundStorage.h"
#include "host/persist/KvPropertyBag.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvSession.h"
#include "platform/atl/CComObject.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/MemoryStream.h"
#include "platform/com/SafeArray.h"
#include "platform/typelib/OrrelLib.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "scatter/KvScatter.h"
#include "tests/framework/LiveControlTest.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Scatter = KvScatter<double, double>;

// Six rows: two real fields for the axes, a text field with the categories bus, car and train, and
// a date field, so binding can mix kinds of field.
KvLoadedTable Trips() {
    KvLoadedTable t;
    t.name = "Trips";
    t.rows = 6;
    t.columns.push_back(reals("Distance", {1, 2, 3, 4, 5, 6}));
    t.columns.push_back(reals("Time", {2, 4, 5, 9, 10, 13}));
    t.columns.push_back(texts("Kind", {"bus", "car", "train", "car", "bus", "train"}));
    KvLoadedColumn day;
    day.name = "Day";
    day.type = KvDatatypeDate;
    day.days = {19000, 19001, 19002, 19003, 19004, 19005};
    t.columns.push_back(std::move(day));
    return t;
}

// A second table, so that a field of the wrong table can be named.
KvLoadedTable Others() {
    KvLoadedTable t;
    t.name = "Others";
    t.rows = 2;
    t.columns.push_back(reals("Weight", {1, 2}));
    return t;
}

class ScatterControlTest : public LiveControlTest<CScatter> {
protected:
    // The control's view; throws when it has none.
    Scatter& view() const {
        auto* made = dynamic_cast<Scatter*>(control->View());
        // Throwing turns a missing view into a test failure instead of a null dereference.
        if (made == nullptr) {
            throw std::logic_error("the control has no scatter view");
        }
        return *made;
    }
    // The X axis's jitter offsets, in the view's order; the list is empty when the X axis has no
    // jitter.
    std::vector<int> xOffsets() const {
        std::vector<int> offsets;
        if (const KvManualVector<int>* jitters = view().Jitters(true)) {
            for (int i = 0; i < jitters->count; ++i) {
                offsets.push_back((*jitters)[i]);
            }
        }
        return offsets;
    }

    // Both tables are adopted while the fixture is built, before any test binds to them.
    KvTable* trips = pool.Adopt(Trips());
    KvTable* others = pool.Adopt(Others());
};

TEST(ScatterBindings, EveryMemberOfIKvScatterPlot2IsBoundOnce) {
    // Compares the control's bindings with the IKvScatterPlot2 description from the type library.
    const InterfaceDesc* plot = OrrelDispatchInterface("IKvScatterPlot2");
    ASSERT_NE(plot, nullptr);
    // Each member of the interface must have a binding.
    EXPECT_EQ(MissingBindings(*plot, CScatter::PlotBindings()), std::vector<std::string>());
    const InterfaceDesc* faces[] = {plot};
    // No binding may name a member that the interface lacks.
    EXPECT_EQ(StrayBindings(faces, CScatter::PlotBindings()), std::vector<std::string>());
}

TEST_F(ScatterControlTest, ManufactureRefusesMissingNamesAndFieldsOfTwoTablesAndKeepsNoView) {
    struct Case {
        const char* data;
        const char* message;
    };
    // The cases are too few names, a field that does not exist, and a table that does not exist;
    // each is refused with its own description.
    const Case cases[] = {
        {"Trips Distance", "A scatter plot needs a table and two fields"},
        {"Trips Distance Nothing", "The fields must exist and belong to one table"},
        {"Nowhere Distance Time", "The fields must exist and belong to one table"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bind(c.data), E_INVALIDARG) << c.data;
        EXPECT_NE(lastDescription.find(c.message), std::string::npos) << lastDescription;
        // A refused bind leaves no half-made view behind.
        EXPECT_EQ(control->View(), nullptr) << c.data;
    }
    // A field of another table, named through the slots of the base: the control checks
    // the owning tables itself.
    control->SetBoundNames({CComBSTR::FromUtf8("Trips"), CComBSTR::FromUtf8("Distance"),
                            CComBSTR::FromUtf8("Weight")});
    // Setting the names directly skips the parsing of Data, so only the table check inside
    // ManufactureView is tested: Distance belongs to Trips, Weight to Others.
    EXPECT_EQ(control->ManufactureView(), E_INVALIDARG);
    EXPECT_EQ(control->View(), nullptr);
}

TEST_F(ScatterControlTest, StringAndDateFieldsManufactureADoubleByDoubleView) {
    // Kind is text and Day is a date, yet the view is a KvScatter<double, double>, because view()
    // would throw otherwise.
    ASSERT_EQ(bind("Trips Kind Day"), S_OK);
    ASSERT_NE(control->View(), nullptr);
    EXPECT_EQ(view().XField().Name(), "Kind");
    EXPECT_EQ(view().YField().Name(), "Day");
    EXPECT_EQ(getText("Data"), "Trips Kind Day");
}

TEST_F(ScatterControlTest, TheFieldThatColoursTheViewsTableIsTheLegendsWhenEitherComesFirst) {
    // Reports "(none)" when the legend has no field, so a failed comparison shows what the legend
    // held.
    const auto legendField = [&]() -> std::string {
        const KvVariable* field = view().Legend().Field();
        return field != nullptr ? field->Name() : std::string("(none)");
    };
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    EXPECT_EQ(legendField(), "(none)");
    ASSERT_EQ(put("ColorBy", CComVariant(u"Trips Kind")), S_OK) << lastDescription;
    EXPECT_EQ(legendField(), "Kind");
    // The put of another table's field succeeds, but the legend then has no field.
    ASSERT_EQ(put("ColorBy", CComVariant(u"Others Weight")), S_OK) << lastDescription;
    EXPECT_EQ(legendField(), "(none)") << "another table's colours are not this view's";
    ASSERT_EQ(put("ColorBy", CComVariant(u"Trips Time")), S_OK);
    EXPECT_EQ(legendField(), "Time");
    // A view made after the colouring shows it too.
    ASSERT_EQ(bind("Trips Time Distance"), S_OK);
    EXPECT_EQ(legendField(), "Time");
    ASSERT_EQ(put("ColorBy", CComVariant(u"")), S_OK);
    EXPECT_EQ(legendField(), "(none)");
}

TEST_F(ScatterControlTest, PropertiesReachTheViewThroughDispatchByName) {
    // Defaults can be read before any view exists.
    EXPECT_EQ(get("ShowUnselected").iVal, VARIANT_TRUE);
    EXPECT_EQ(get("LinkedScaling").iVal, VARIANT_TRUE);
    EXPECT_EQ(getNumber("PointSize"), 1.0);
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    EXPECT_EQ(get("ShowUnselected").iVal, VARIANT_TRUE);
    struct Case {
        const char* name;
        double value;
    };
    // Each value is put and read back, and then checked on the view itself.
    const Case cases[] = {{"HighlightedSize", 3}, {"TrendLine", 2},  {"TrendSmooth", 0.5},
                          {"PointSize", 2.5},     {"XTransform", 1}, {"YTransform", 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(put(c.name, CComVariant(c.value)), S_OK) << c.name;
        EXPECT_EQ(getNumber(c.name), c.value) << c.name;
    }
    EXPECT_EQ(view().HighlightedSize(), 3);
    // The TrendLine value is read from the view as its trend method.
    EXPECT_EQ(view().TrendMethod(), 2);
    EXPECT_EQ(view().PointSize(), 2.5);
    EXPECT_EQ(view().XTransform(), 1);
    EXPECT_EQ(view().YTransform(), 2);
    EXPECT_EQ(put("ShowUnselected", CComVariant(false)), S_OK);
    EXPECT_FALSE(view().ShowUnselected());
    EXPECT_EQ(get("ShowUnselected").iVal, VARIANT_FALSE);
    // A nonzero number reads back as VARIANT_TRUE.
    EXPECT_EQ(put("ShowUnselected", CComVariant(1)), S_OK);
    EXPECT_EQ(get("ShowUnselected").iVal, VARIANT_TRUE);
    EXPECT_EQ(put("Font", CComVariant(static_cast<IDispatch*>(nullptr))), S_OK);
    // Window is read as a LONG holding the value of the window handle.
    EXPECT_EQ(get("Window").lVal,
              static_cast<LONG>(reinterpret_cast<std::intptr_t>(control->Window())));
}

TEST_F(ScatterControlTest, JitterCountsRejitterAndJitterZeroClearsBoth) {
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    EXPECT_EQ(put("XJitters", CComVariant(2)), S_OK);
    EXPECT_EQ(getNumber("XJitters"), 2);
    ASSERT_NE(view().Jitters(true), nullptr);
    const std::vector<int> first = xOffsets();
    // Putting the same count again keeps the offsets; only a changed count jitters anew.
    EXPECT_EQ(put("XJitters", CComVariant(2)), S_OK);
    EXPECT_EQ(xOffsets(), first);
    EXPECT_EQ(put("XJitters", CComVariant(3)), S_OK);
    EXPECT_EQ(getNumber("XJitters"), 3);
    EXPECT_EQ(put("YJitters", CComVariant(1)), S_OK);
    // Jitter(0) sets both counts to 0 and drops both offset lists; Jitter(3) then adds one to each
    // count.
    EXPECT_EQ(call("Jitter", DISPATCH_METHOD, {CComVariant(0)}), S_OK);
    EXPECT_EQ(getNumber("XJitters"), 0);
    EXPECT_EQ(getNumber("YJitters"), 0);
    EXPECT_EQ(view().Jitters(true), nullptr);
    EXPECT_EQ(view().Jitters(false), nullptr);
    EXPECT_EQ(call("Jitter", DISPATCH_METHOD, {CComVariant(3)}), S_OK);
    EXPECT_EQ(getNumber("XJitters"), 1);
    EXPECT_EQ(getNumber("YJitters"), 1);
    // A refused put leaves the count it had, here 1.
    EXPECT_EQ(put("XJitters", CComVariant(-2)), E_INVALIDARG);
    EXPECT_EQ(getNumber("XJitters"), 1);
    EXPECT_EQ(call("Jitter", DISPATCH_METHOD, {CComVariant(7)}), E_INVALIDARG);
    EXPECT_EQ(call("Jitter", DISPATCH_METHOD, {CComVariant(-1)}), E_INVALIDARG);
}

TEST_F(ScatterControlTest, JitterPutsAndTheJitterMethodMarkTheControlDirtyAndTellItsSinks) {
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    Sink sink;
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(control->FindConnectionPoint(IID_IPropertyNotifySink, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    struct Case {
        const char* what;
        std::function<HRESULT()> change;
        std::vector<DISPID> heard;
    };
    // Each case lists the ids the sink must hear: Jitter(1) reports the same id as an XJitters
    // put, while Jitter(3) and Jitter(0) report both ids.
    const Case cases[] = {
        {"XJitters = 2", [&] { return put("XJitters", CComVariant(2)); }, {0x4F}},
        {"YJitters = 1", [&] { return put("YJitters", CComVariant(1)); }, {0x50}},
        {"Jitter(1)", [&] { return control->Jitter(1); }, {0x4F}},
        {"Jitter(3)", [&] { return control->Jitter(3); }, {0x4F, 0x50}},
        {"Jitter(0)", [&] { return control->Jitter(0); }, {0x4F, 0x50}},
    };
    for (const Case& c : cases) {
        // The dirty flag and the sink's record are reset for each case, so each case proves its
        // own change.
        control->m_bRequiresSave = false;
        sink.changed.clear();
        ASSERT_EQ(c.change(), S_OK) << c.what;
        EXPECT_TRUE(control->m_bRequiresSave) << c.what;
        for (DISPID id : c.heard) {
            EXPECT_TRUE(sink.Heard(id)) << c.what << " tells of " << id;
        }
    }
    // The last case, Jitter(0), left the X count at zero.
    EXPECT_EQ(getNumber("XJitters"), 0);

    control->m_bRequiresSave = false;
    sink.changed.clear();
    // Zero is put onto a count that is already zero.
    EXPECT_EQ(put("XJitters", CComVariant(0)), S_OK);
    EXPECT_FALSE(control->m_bRequiresSave) << "a count put again changes nothing";
    EXPECT_TRUE(sink.changed.empty());
    point->Unadvise(cookie);
}

TEST_F(ScatterControlTest, JitterWithoutAViewIsKeptForTheNextView) {
    // Without a view the counts are kept on the control. Jitter(1) makes X 1, Jitter(3) makes X 2
    // and Y 1, and the put then sets Y to 3.
    EXPECT_EQ(control->Jitter(1), S_OK) << lastDescription;
    EXPECT_EQ(control->Jitter(3), S_OK);
    EXPECT_EQ(put("YJitters", CComVariant(3)), S_OK);
    EXPECT_EQ(getNumber("XJitters"), 2);
    EXPECT_EQ(getNumber("YJitters"), 3);
    EXPECT_TRUE(control->m_bRequiresSave);
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    EXPECT_EQ(view().XJitters(), 2);
    EXPECT_EQ(view().YJitters(), 3);
    EXPECT_NE(view().Jitters(true), nullptr) << "the new view is jittered";
    EXPECT_NE(view().Jitters(false), nullptr);

    // A second control with no view: after Jitter(2) and then Jitter(0), its Y count must be 0.
    // The count is read through the id the sink hears for YJitters.
    MadeControl<CScatter> other = makeControl<CScatter>(pool);
    EXPECT_EQ(other.control->Jitter(2), S_OK);
    EXPECT_EQ(other.control->Jitter(0), S_OK);
    CComVariant count;
    EXPECT_EQ(other.control->GetProp(0x50, &count.iVal), S_OK);
    EXPECT_EQ(count.iVal, 0);
    other.window->Destroy();
}

TEST_F(ScatterControlTest, AJitterCountIsBounded) {
    const std::string most = std::to_string(Scatter::kMaxJitters);
    // The same refusals are checked first with no view and then with one.
    for (const bool bound : {false, true}) {
        if (bound) {
            ASSERT_EQ(bind("Trips Distance Time"), S_OK);
        }
        // One over the maximum, the largest 16-bit value, and a negative count; each refusal's
        // description must name the maximum.
        for (const int count : {Scatter::kMaxJitters + 1, 32767, -1}) {
            EXPECT_EQ(put("XJitters", CComVariant(count)), E_INVALIDARG) << count;
            EXPECT_NE(lastDescription.find(most), std::string::npos) << lastDescription;
        }
        EXPECT_EQ(getNumber("XJitters"), 0);
    }
    // None of the refused puts reached the view.
    EXPECT_EQ(view().Jitters(true), nullptr);
    ASSERT_EQ(put("XJitters", CComVariant(Scatter::kMaxJitters)), S_OK);
    // At the maximum, Jitter(1) would go one over, so it is refused.
    EXPECT_EQ(call("Jitter", DISPATCH_METHOD, {CComVariant(1)}), E_INVALIDARG);
    EXPECT_NE(lastDescription.find(most), std::string::npos) << lastDescription;
    EXPECT_EQ(call("Jitter", DISPATCH_METHOD, {CComVariant(3)}), E_INVALIDARG);
    EXPECT_EQ(getNumber("YJitters"), 0) << "a refused Jitter(3) jitters neither axis";
    // The view's own command succeeds but does not go past the maximum.
    EXPECT_EQ(control->DoCommand(Scatter::CmdJitterX, "", 0, 0), S_OK);
    EXPECT_EQ(view().XJitters(), Scatter::kMaxJitters) << "the view's command stops there";
    try {
        // The view's parameter checks the range itself and throws a KvError with the code "Parm".
        view().SetParameter(Scatter::Param_XJitters, Scatter::kMaxJitters + 1);
        FAIL() << "the view's parameter takes no more than the most";
    } catch (const KvError& e) {
        EXPECT_EQ(e.Code(), "Parm");
    }
    EXPECT_THROW(view().SetParameter(Scatter::Param_YJitters, -2), KvError);
}

TEST_F(ScatterControlTest, CategoryOrderOfStringAndNumericFields) {
    // X is the text field Kind with three categories; Y is the numeric Time.
    ASSERT_EQ(bind("Trips Kind Time"), S_OK);
    EXPECT_EQ(getText("XCategoryOrdering"), "");
    EXPECT_EQ(getText("YCategoryOrdering"), "");
    // An order put on the numeric axis is accepted but not kept: it reads back empty.
    EXPECT_EQ(put("YCategoryOrdering", CComVariant(u"2 1 0")), S_OK);
    EXPECT_EQ(getText("YCategoryOrdering"), "");
    EXPECT_EQ(put("XCategoryOrdering", CComVariant(u"2 1 0")), S_OK);
    EXPECT_EQ(getText("XCategoryOrdering"), "2 1 0");
    // The view holds the order that was put.
    EXPECT_EQ(view().CategoryOrder(0), (std::vector<int>{2, 1, 0}));
    // A refused order (not every category once, or not numbers) changes nothing.
    EXPECT_EQ(put("XCategoryOrdering", CComVariant(u"0 0 1")), E_INVALIDARG);
    EXPECT_EQ(put("XCategoryOrdering", CComVariant(u"1 x 0")), E_INVALIDARG);
    EXPECT_EQ(getText("XCategoryOrdering"), "2 1 0");
    EXPECT_EQ(put("XCategoryOrdering", CComVariant(u"")), S_OK);
    EXPECT_EQ(getText("XCategoryOrdering"), "");

    CComVariant names;
    EXPECT_EQ(call("CategoryNames", DISPATCH_METHOD, {CComVariant(0), CComVariant()}, &names),
              S_OK);
    CComVariant order;
    // A 3-element array of 32-bit integers holding (i + 1) % 3: i = 0, 1, 2 give 1, 2, 0, which
    // reads back as "1 2 0".
    order.vt = VT_ARRAY | VT_I4;
    order.parray = SafeArrayCreateVector(VT_I4, 0, 3);
    for (LONG i = 0; i < 3; ++i) {
        LONG position = (i + 1) % 3;
        SafeArrayPutElement(order.parray, &i, &position);
    }
    EXPECT_EQ(control->CategoryOrdering(0, &order), S_OK);
    EXPECT_EQ(getText("XCategoryOrdering"), "1 2 0");
    EXPECT_EQ(control->CategoryOrdering(2, &order), E_INVALIDARG);

    // A variant by reference holding an array by reference, as a host passes its variable.
    SAFEARRAY* reversed = SafeArrayCreateVector(VT_I2, 0, 3);
    // 16-bit entries of 2 - i give 2, 1, 0, the reverse order.
    for (LONG i = 0; i < 3; ++i) {
        SHORT position = static_cast<SHORT>(2 - i);
        SafeArrayPutElement(reversed, &i, &position);
    }
    VARIANT inner;
    inner.vt = VT_BYREF | VT_ARRAY | VT_I2;
    inner.pparray = &reversed;
    VARIANT outer;
    outer.vt = VT_BYREF | VT_VARIANT;
    outer.pvarVal = &inner;
    EXPECT_EQ(control->CategoryOrdering(0, &outer), S_OK) << lastDescription;
    EXPECT_EQ(getText("XCategoryOrdering"), "2 1 0");
    EXPECT_EQ(control->CategoryOrdering(0, &inner), S_OK) << "an array by reference";
    // The array belongs to the test, and neither variant clears it, so it is destroyed here.
    SafeArrayDestroy(reversed);
}

TEST_F(ScatterControlTest, CategoryNamesAreTheSortedCategories) {
    ASSERT_EQ(bind("Trips Kind Time"), S_OK);
    CComVariant names;
    // Axis 0 is Kind, and its names come back as an array of BSTRs.
    ASSERT_EQ(control->CategoryNames(0, &names), S_OK);
    ASSERT_EQ(names.vt, VT_ARRAY | VT_BSTR);
    std::vector<std::string> read;
    for (LONG i = 0; i < 3; ++i) {
        BSTR text = nullptr;
        ASSERT_EQ(SafeArrayGetElement(names.parray, &i, &text), S_OK);
        read.push_back(BstrToUtf8(text));
        SysFreeString(text);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"bus", "car", "train"}));
    CComVariant none;
    EXPECT_EQ(control->CategoryNames(1, &none), S_OK);
    // The numeric Y axis has no categories, so the result is left empty.
    EXPECT_EQ(none.vt, VT_EMPTY);
}

TEST_F(ScatterControlTest, OnlyTheSecondFieldOfTableZeroIsOnTheYAxis) {
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    // What a page stored says nothing about a scatter plot's axes.
    EXPECT_EQ(control->VuPutFieldXorY(0, 0, 1), S_OK);
    EXPECT_EQ(control->VuPutFieldXorY(0, 1, 0), S_OK);
    EXPECT_EQ(control->VuPutFieldXorY(0, 2, 1), S_OK);
    // Only field 1 of table 0 is on the Y axis. Every other pair reads 0, including a negative
    // field, another table and a negative table.
    const struct {
        LONG table;
        LONG field;
        LONG xy;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 0}, {0, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    for (const auto& c : cases) {
        LONG xy = -1;
        EXPECT_EQ(control->VuGetFieldXorY(c.table, c.field, &xy), S_OK);
        EXPECT_EQ(xy, c.xy) << "table " << c.table << ", field " << c.field;
    }
    CComVariant byName;
    ASSERT_EQ(call("VuGetFieldXorY", DISPATCH_METHOD, {CComVariant(0), CComVariant(1)}, &byName),
              S_OK)
        << lastDescription;
    // The call does not fix the result's variant type, so it is converted to a 32-bit integer
    // before its value is read.
    EXPECT_EQ(byName.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(byName.lVal, 1);
    // A null out pointer is refused with E_POINTER.
    EXPECT_EQ(control->VuGetFieldXorY(0, 1, nullptr), E_POINTER);
}

TEST_F(ScatterControlTest, DescribesItselfWithTitleUsageAndTransformNames) {
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    ASSERT_EQ(put("XTransform", CComVariant(1)), S_OK);
    std::string title;
    std::string usage;
    // DescribeView fills in both a title and a usage text.
    control->DescribeView(title, usage);
    EXPECT_NE(title.find("Trips"), std::string::npos) << title;
    EXPECT_NE(title.find("Distance"), std::string::npos) << title;
    EXPECT_NE(usage.find("Distance"), std::string::npos) << usage;
    EXPECT_NE(usage.find("Time"), std::string::npos) << usage;
    // An XTransform of 1 is named Square root in the usage, and the untransformed Y axis is named
    // None.
    const bool rootNamed = usage.find("Square root") != std::string::npos;
    EXPECT_TRUE(rootNamed) << usage;
    EXPECT_NE(usage.find("None"), std::string::npos) << usage;
}

TEST_F(ScatterControlTest, TheTitleAndUsageTextsInFull) {
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    struct Case {
        int xTransform;
        int yTransform;
        const char16_t* colorBy;
        const char* transforms;
    };
    // A YTransform of 2 is named Log; ColorBy shows its text, or None when it is empty.
    const Case cases[] = {
        {1, 0, u"",
         "X axis is transformed:\tSquare root\nY axis is transformed:\tNone\n"
         "Colored by:\t\tNone\n"},
        {0, 2, u"Trips Kind",
         "X axis is transformed:\tNone\nY axis is transformed:\tLog\n"
         "Colored by:\t\tTrips Kind\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(put("XTransform", CComVariant(c.xTransform)), S_OK);
        ASSERT_EQ(put("YTransform", CComVariant(c.yTransform)), S_OK);
        ASSERT_EQ(put("ColorBy", CComVariant(c.colorBy)), S_OK) << lastDescription;
        std::string title;
        std::string usage;
        control->DescribeView(title, usage);
        // The title names the table and both fields, and it does not change with the transforms or
        // the colouring.
        EXPECT_EQ(title, "Scatter Plot: Trips.Distance vs Trips.Time");
        EXPECT_EQ(usage, std::string("A Scatter Plot showing interactions of \"Distance\" and "
                                     "\"Time\":\nX axis is:\tValue in \"Distance\"\nY axis "
                                     "is:\tvalue in \"Time\"\n") +
                             c.transforms);
    }
}

TEST_F(ScatterControlTest, ThePersistenceMapListsItsEntriesInLoadOrder) {
    const char* const expected[] = {"_cx",
                                    "_cy",
                                    "Files",
                                    "Data",
                                    "ShowUnselected",
                                    "HighlightedSize",
                                    "TrendLine",
                                    "TrendSmooth",
                                    "XJitters",
                                    "YJitters",
                                    "PointSize",
                                    "XTransform",
                                    "YTransform",
                                    "ColorBy",
                                    "ColorScale",
                                    "ContinuousIndicate",
                                    "BrowserComponent",
                                    "BrowserScript",
                                    "ZoomScale",
                                    "PanX",
                                    "PanY",
                                    "ZoomXScale",
                                    "ZoomYScale",
                                    "LinkedScaling",
                                    "XCategoryOrdering",
                                    "YCategoryOrdering",
                                    "GlyphSizeField",
                                    "GlyphStyleField"};
    std::vector<std::string> names;
    for (const ATL_PROPMAP_ENTRY& entry : CScatter::GetPropertyMap()) {
        // Entries without a name are left out of the comparison.
        if (entry.name != nullptr) {
            names.push_back(Utf16ToUtf8(entry.name));
        }
    }
    EXPECT_EQ(names, std::vector<std::string>(std::begin(expected), std::end(expected)));
}

TEST_F(ScatterControlTest, AControlWithoutFieldsHasNoCategoryOrderAndSavesInEveryForm) {
    // For each save form, a new control with no Data is saved and loaded into another; the load
    // must succeed and still make no view.
    for (const Form form : kForms) {
        MadeControl<CScatter> fresh = makeControl<CScatter>(pool);
        MadeControl<CScatter> loaded = makeControl<CScatter>(pool);
        EXPECT_EQ(transfer(*fresh.control, *loaded.control, form), S_OK) << nameOf(form);
        EXPECT_EQ(loaded.control->View(), nullptr) << nameOf(form);
        fresh.window->Destroy();
        loaded.window->Destroy();
    }
    // The fixture's own control is never bound in this test.
    for (const char* name : {"XCategoryOrdering", "YCategoryOrdering"}) {
        CComVariant order;
        EXPECT_EQ(call(name, DISPATCH_PROPERTYGET, {}, &order), S_OK) << name;
        // A result that is not a BSTR counts as empty.
        EXPECT_EQ(order.vt == VT_BSTR ? BstrToUtf8(order.bstrVal) : "", "") << name;
        EXPECT_EQ(put(name, CComVariant(u"")), S_OK) << "nothing to order";
        EXPECT_EQ(put(name, CComVariant(u"2 1 0")), E_INVALIDARG) << "no field to order";
    }
}

TEST_F(ScatterControlTest, EveryFormRoundTripRestoresBindingAndOptions) {
    // Kind is a text field, so its category order is among the options the load must restore.
    ASSERT_EQ(bind("Trips Kind Time"), S_OK);
    ASSERT_EQ(put("TrendLine", CComVariant(1)), S_OK);
    ASSERT_EQ(put("XTransform", CComVariant(1)), S_OK);
    ASSERT_EQ(put("PointSize", CComVariant(3.0)), S_OK);
    ASSERT_EQ(put("XJitters", CComVariant(2)), S_OK);
    ASSERT_EQ(put("XCategoryOrdering", CComVariant(u"2 0 1")), S_OK);
    ASSERT_EQ(put("ShowUnselected", CComVariant(false)), S_OK);
    ASSERT_EQ(put("GlyphSizeField", CComVariant(u"Distance")), S_OK);

    for (const Form form : kForms) {
        MadeControl<CScatter> loaded = makeControl<CScatter>(pool);
        // The categories go back to their sorted order, so the load has something to restore.
        ASSERT_EQ(transfer(*control, *loaded.control, form,
                           [&] { trips->FindField("Kind")->SetCategoryOrder({}); }),
                  S_OK)
            << nameOf(form);
        // Checked before the dynamic_cast to a reference below, which would throw rather than
        // fail.
        ASSERT_NE(dynamic_cast<Scatter*>(loaded.control->View()), nullptr) << nameOf(form);
        const Scatter& v = dynamic_cast<Scatter&>(*loaded.control->View());
        EXPECT_EQ(v.TrendMethod(), 1) << nameOf(form);
        EXPECT_EQ(v.XTransform(), 1) << nameOf(form);
        EXPECT_EQ(v.PointSize(), 3.0) << nameOf(form);
        EXPECT_EQ(v.XJitters(), 2) << nameOf(form);
        EXPECT_FALSE(v.ShowUnselected()) << nameOf(form);
        EXPECT_EQ(v.GlyphSizeName().View(), "Distance") << nameOf(form);
        EXPECT_EQ(v.CategoryOrder(0), (std::vector<int>{2, 0, 1})) << nameOf(form);
        loaded.window->Destroy();
    }
}

TEST_F(ScatterControlTest, TheParameterMapsRulesAreThoseTheViewDeclares) {
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    // The map ends at the entry whose name is null.
    for (const KvParamMapEntry* e = CScatter::kParamMap; e->name != nullptr; ++e) {
        const KvParamRule& rule = e->rule;
        // Unknown rules have nothing in the view to compare against.
        if (rule.kind == KvParamRule::Kind::Unknown) {
            continue;
        }
        if (rule.kind == KvParamRule::Kind::Slot) {
            // A slot rule must name a slot of the view and allow the same datatypes.
            const int slot = view().FindSlot(e->name);
            ASSERT_GE(slot, 0) << e->name;
            EXPECT_EQ(rule.datatypes, view().SlotTypes(slot)) << e->name;
            continue;
        }
        const KvViewParam* param = view().FindParameter(e->name);
        ASSERT_NE(param, nullptr) << e->name;
        switch (param->GetKind()) {
        case KvViewParam::Kind::Toggle:
            EXPECT_EQ(rule.kind, KvParamRule::Kind::Toggle) << e->name;
            break;
        case KvViewParam::Kind::Choice:
            EXPECT_EQ(rule.kind, KvParamRule::Kind::Choice) << e->name;
            // A choice's maximum is its last index: three options give a maximum of 2.
            EXPECT_EQ(rule.maximum + 1, static_cast<double>(param->Options().size())) << e->name;
            break;
        case KvViewParam::Kind::Int:
        case KvViewParam::Kind::Double:
            EXPECT_EQ(rule.kind, param->GetKind() == KvViewParam::Kind::Int
                                     ? KvParamRule::Kind::Int
                                     : KvParamRule::Kind::Real)
                << e->name;
            // The map's range must lie inside the view's, so every value the map accepts is one
            // the view accepts too.
            EXPECT_GE(rule.minimum, param->Minimum()) << e->name;
            EXPECT_LE(rule.maximum, param->Maximum()) << e->name;
            break;
        case KvViewParam::Kind::IntList:
            EXPECT_EQ(rule.kind, KvParamRule::Kind::IntList) << e->name;
            break;
        }
    }
}

TEST_F(ScatterControlTest, PutsBeforeTheFirstViewAreCheckedAsTheViewChecksThem) {
    struct Case {
        const char* name;
        int value;
        bool accepted;
    };
    // Values are checked before any view exists. The refused ones are never stored, so after
    // binding the view shows only the accepted ones.
    const Case cases[] = {
        {"TrendLine", 7, false},   {"TrendLine", 2, true},        {"XTransform", 3, false},
        {"YTransform", 2, true},   {"HighlightedSize", 4, false}, {"HighlightedSize", 3, true},
        {"XJitters", 1001, false}, {"XJitters", -1, false},       {"YJitters", 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(put(c.name, CComVariant(c.value)), c.accepted ? S_OK : E_INVALIDARG)
            << c.name << " " << c.value;
    }
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    EXPECT_EQ(get("TrendLine").iVal, 2);
    EXPECT_EQ(get("YTransform").iVal, 2);
    EXPECT_EQ(get("HighlightedSize").iVal, 3);
    // Both XJitters puts were refused, so X stays 0.
    EXPECT_EQ(get("XJitters").iVal, 0);
    EXPECT_EQ(get("YJitters").iVal, 1);
}

// A restore that fails part-way puts back everything its puts changed, the side effects of
// a put included: moving Data to another table clears the glyph fields, which a put of the
// old Data alone does not bring back. What the control would save is the same before the
// failed restore and after it.
TEST_F(ScatterControlTest, AFailedRestoreLeavesTheWholeControlAsItWas) {
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    ASSERT_EQ(put("GlyphSizeField", CComVariant(u"Distance")), S_OK);
    ASSERT_EQ(put("GlyphStyleField", CComVariant(u"Kind")), S_OK);
    ASSERT_EQ(put("PointSize", CComVariant(3.0)), S_OK);
    ASSERT_EQ(put("TrendLine", CComVariant(1)), S_OK);
    // Saves the control into a new property bag and returns the bag's text, the full record of
    // what the control would save.
    const auto saved = [&] {
        CComPtr<IPropertyBag> bag;
        KvPropertyBag::Create(&bag);
        EXPECT_EQ(
            face<IPersistPropertyBag>(*control, IID_IPersistPropertyBag)->Save(bag, FALSE, TRUE),
            S_OK);
        return KvPropertyBag::FromInterface(bag)->ToText();
    };
    const std::string before = saved();
    // Each bag holds entries that change the control, and the load of each must fail.
    const char* const bags[] = {
        "Data = \"Others Weight Weight\"\nColorBy = \"NoSuchTable Weight\"\n",
        "Data = \"Others Weight Weight\"\nPointSize = 5.0\nColorScale = 99\n",
        "GlyphSizeField = \"\"\nTrendLine = 2\nGlyphStyleField = \"Time\"\n",
    };
    for (const char* entries : bags) {
        SCOPED_TRACE(entries);
        CComPtr<IPropertyBag> bag;
        // FromText reads a bag from this header line followed by the entries.
        ASSERT_EQ(KvPropertyBag::FromText(std::string("Orrel property bag 1\n") + entries, &bag),
                  S_OK);
        EXPECT_TRUE(FAILED(
            face<IPersistPropertyBag>(*control, IID_IPersistPropertyBag)->Load(bag, nullptr)));
        // After every failed load the control saves exactly as it did before, and the view keeps
        // its glyph field and its point size.
        EXPECT_EQ(saved(), before);
        EXPECT_EQ(view().GlyphSizeName().View(), "Distance");
        EXPECT_EQ(view().PointSize(), 3.0);
    }
}

} // namespace
