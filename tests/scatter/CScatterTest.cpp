// The scatter plot control: manufacture and its refusals, the properties through IDispatch
// by name, jitter counts, category order, the texts it describes itself with, and its
// persistence map with a round trip through a property bag.
#include "scatter/CScatter.h"

#include "framework/KvControlWindow.h"
#include "host/CKvDataPoolClient.h"
#include "host/KvPropertyBag.h"
#include "host/KvSession.h"
#include "platform/atl/CComObject.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/SafeArray.h"
#include "platform/typelib/OrrelLib.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Message.h"
#include "scatter/KvScatter.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Scatter = KvScatter<double, double>;

KvLoadedColumn Reals(const char* name, std::vector<double> values) {
    KvLoadedColumn c;
    c.name = name;
    c.type = KvDatatypeReal;
    c.reals = std::move(values);
    return c;
}

KvLoadedColumn Texts(const char* name, const std::vector<std::string>& values) {
    KvLoadedColumn c;
    c.name = name;
    c.type = KvDatatypeString;
    for (const std::string& v : values) {
        c.textOffsets.push_back(static_cast<std::int64_t>(c.text.size()));
        c.text += v;
        c.text += '\0';
    }
    return c;
}

KvLoadedTable Trips() {
    KvLoadedTable t;
    t.name = "Trips";
    t.rows = 6;
    t.columns.push_back(Reals("Distance", {1, 2, 3, 4, 5, 6}));
    t.columns.push_back(Reals("Time", {2, 4, 5, 9, 10, 13}));
    t.columns.push_back(Texts("Kind", {"bus", "car", "train", "car", "bus", "train"}));
    KvLoadedColumn day;
    day.name = "Day";
    day.type = KvDatatypeDate;
    day.days = {19000, 19001, 19002, 19003, 19004, 19005};
    t.columns.push_back(std::move(day));
    return t;
}

KvLoadedTable Others() {
    KvLoadedTable t;
    t.name = "Others";
    t.rows = 2;
    t.columns.push_back(Reals("Weight", {1, 2}));
    return t;
}

class ScatterControlTest : public testing::Test {
protected:
    void SetUp() override {
        KvSession::Default()->ClearHistory();
        HeadlessBackend::Default().ResetProgram();
        CComObject<CScatter>* made = nullptr;
        ASSERT_EQ(CComObject<CScatter>::CreateInstance(&made), S_OK);
        control = made;
        control->SetDataPool(pool);
        window = std::make_unique<KvControlWindow>(*control);
        ASSERT_NE(window->Create(nullptr, RECT{0, 0, 300, 200}), nullptr);
    }
    void TearDown() override {
        window.reset();
        control = nullptr;
        PumpPendingMessages();
        KvSession::Default()->ClearHistory();
    }

    HRESULT call(const char* name, WORD flags, std::vector<CComVariant> args = {},
                 CComVariant* result = nullptr) {
        IDispatch* dispatch = control->ControlDispatch();
        CComBSTR text = CComBSTR::FromUtf8(name);
        LPOLESTR names[] = {text.m_str};
        DISPID id = 0;
        HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        if (FAILED(hr)) {
            return hr;
        }
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        if (flags == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &putId;
            params.cNamedArgs = 1;
        }
        EXCEPINFO exception{};
        CComVariant ignored;
        hr = dispatch->Invoke(id, IID_NULL, 0, flags, &params,
                              result != nullptr ? result : &ignored, &exception, nullptr);
        lastDescription = exception.bstrDescription ? BstrToUtf8(exception.bstrDescription) : "";
        if (hr == DISP_E_EXCEPTION) {
            hr = exception.scode;
        }
        ClearExcepInfo(&exception);
        return hr;
    }
    HRESULT put(const char* name, CComVariant value) {
        return call(name, DISPATCH_PROPERTYPUT, {std::move(value)});
    }
    CComVariant get(const char* name) {
        CComVariant value;
        EXPECT_EQ(call(name, DISPATCH_PROPERTYGET, {}, &value), S_OK) << name;
        return value;
    }
    double getNumber(const char* name) {
        CComVariant value = get(name);
        EXPECT_EQ(value.ChangeType(VT_R8), S_OK);
        return value.dblVal;
    }
    std::string getText(const char* name) {
        CComVariant value = get(name);
        return value.vt == VT_BSTR ? BstrToUtf8(value.bstrVal) : std::string();
    }
    HRESULT bind(const char* data) { return put("Data", CComVariant(CComBSTR::FromUtf8(data))); }
    // The control's view; throws when it has none.
    Scatter& view() const {
        auto* made = dynamic_cast<Scatter*>(control->View());
        if (made == nullptr) {
            throw std::logic_error("the control has no scatter view");
        }
        return *made;
    }
    std::vector<int> xOffsets() const {
        std::vector<int> offsets;
        if (const KvManualVector<int>* jitters = view().Jitters(true)) {
            for (int i = 0; i < jitters->count; ++i) {
                offsets.push_back((*jitters)[i]);
            }
        }
        return offsets;
    }

    CKvDataPoolClient pool;
    KvTable* trips = pool.Adopt(Trips());
    KvTable* others = pool.Adopt(Others());
    CComPtr<CScatter> control;
    std::unique_ptr<KvControlWindow> window;
    std::string lastDescription;
};

TEST(ScatterBindings, EveryMemberOfIKvScatterPlot2IsBoundOnce) {
    const InterfaceDesc* plot = OrrelDispatchInterface("IKvScatterPlot2");
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(MissingBindings(*plot, CScatter::PlotBindings()), std::vector<std::string>());
    const InterfaceDesc* faces[] = {plot};
    EXPECT_EQ(StrayBindings(faces, CScatter::PlotBindings()), std::vector<std::string>());
}

TEST_F(ScatterControlTest, ManufactureRefusesMissingNamesAndFieldsOfTwoTablesAndKeepsNoView) {
    struct Case {
        const char* data;
        const char* message;
    };
    const Case cases[] = {
        {"Trips Distance", "A scatter plot needs a table and two fields"},
        {"Trips Distance Nothing", "The fields must exist and belong to one table"},
        {"Nowhere Distance Time", "The fields must exist and belong to one table"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bind(c.data), E_INVALIDARG) << c.data;
        EXPECT_NE(lastDescription.find(c.message), std::string::npos) << lastDescription;
        EXPECT_EQ(control->View(), nullptr) << c.data;
    }
    // A field of another table, named through the slots of the base: the control checks
    // the owning tables itself.
    control->SetBoundNames({CComBSTR::FromUtf8("Trips"), CComBSTR::FromUtf8("Distance"),
                            CComBSTR::FromUtf8("Weight")});
    EXPECT_EQ(control->ManufactureView(), E_INVALIDARG);
    EXPECT_EQ(control->View(), nullptr);
}

TEST_F(ScatterControlTest, StringAndDateFieldsManufactureADoubleByDoubleView) {
    ASSERT_EQ(bind("Trips Kind Day"), S_OK);
    ASSERT_NE(control->View(), nullptr);
    EXPECT_EQ(view().XField().Name(), "Kind");
    EXPECT_EQ(view().YField().Name(), "Day");
    EXPECT_EQ(getText("Data"), "Trips Kind Day");
}

TEST_F(ScatterControlTest, PropertiesReachTheViewThroughDispatchByName) {
    EXPECT_EQ(get("ShowUnselected").iVal, VARIANT_TRUE);
    EXPECT_EQ(get("LinkedScaling").iVal, VARIANT_TRUE);
    EXPECT_EQ(getNumber("PointSize"), 1.0);
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    EXPECT_EQ(get("ShowUnselected").iVal, VARIANT_TRUE);
    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {{"HighlightedSize", 3}, {"TrendLine", 2},  {"TrendSmooth", 0.5},
                          {"PointSize", 2.5},     {"XTransform", 1}, {"YTransform", 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(put(c.name, CComVariant(c.value)), S_OK) << c.name;
        EXPECT_EQ(getNumber(c.name), c.value) << c.name;
    }
    EXPECT_EQ(view().HighlightedSize(), 3);
    EXPECT_EQ(view().TrendMethod(), 2);
    EXPECT_EQ(view().PointSize(), 2.5);
    EXPECT_EQ(view().XTransform(), 1);
    EXPECT_EQ(view().YTransform(), 2);
    EXPECT_EQ(put("ShowUnselected", CComVariant(false)), S_OK);
    EXPECT_FALSE(view().ShowUnselected());
    EXPECT_EQ(get("ShowUnselected").iVal, VARIANT_FALSE);
    EXPECT_EQ(put("ShowUnselected", CComVariant(1)), S_OK);
    EXPECT_EQ(get("ShowUnselected").iVal, VARIANT_TRUE);
    EXPECT_EQ(put("Font", CComVariant(static_cast<IDispatch*>(nullptr))), S_OK);
    EXPECT_EQ(get("Window").lVal,
              static_cast<LONG>(reinterpret_cast<std::intptr_t>(control->Window())));
}

TEST_F(ScatterControlTest, JitterCountsRejitterAndJitterZeroClearsBoth) {
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    EXPECT_EQ(put("XJitters", CComVariant(2)), S_OK);
    EXPECT_EQ(getNumber("XJitters"), 2);
    ASSERT_NE(view().Jitters(true), nullptr);
    const std::vector<int> first = xOffsets();
    EXPECT_EQ(put("XJitters", CComVariant(2)), S_OK);
    EXPECT_EQ(xOffsets(), first);
    EXPECT_EQ(put("XJitters", CComVariant(3)), S_OK);
    EXPECT_EQ(getNumber("XJitters"), 3);
    EXPECT_EQ(put("YJitters", CComVariant(1)), S_OK);
    EXPECT_EQ(call("Jitter", DISPATCH_METHOD, {CComVariant(0)}), S_OK);
    EXPECT_EQ(getNumber("XJitters"), 0);
    EXPECT_EQ(getNumber("YJitters"), 0);
    EXPECT_EQ(view().Jitters(true), nullptr);
    EXPECT_EQ(view().Jitters(false), nullptr);
    EXPECT_EQ(call("Jitter", DISPATCH_METHOD, {CComVariant(3)}), S_OK);
    EXPECT_EQ(getNumber("XJitters"), 1);
    EXPECT_EQ(getNumber("YJitters"), 1);
    EXPECT_EQ(put("XJitters", CComVariant(-2)), E_INVALIDARG);
    EXPECT_EQ(getNumber("XJitters"), 1);
    EXPECT_EQ(call("Jitter", DISPATCH_METHOD, {CComVariant(7)}), E_INVALIDARG);
    EXPECT_EQ(call("Jitter", DISPATCH_METHOD, {CComVariant(-1)}), E_INVALIDARG);
}

TEST_F(ScatterControlTest, CategoryOrderOfStringAndNumericFields) {
    CComVariant unbound;
    EXPECT_EQ(call("XCategoryOrdering", DISPATCH_PROPERTYGET, {}, &unbound), E_INVALIDARG);
    ASSERT_EQ(bind("Trips Kind Time"), S_OK);
    EXPECT_EQ(getText("XCategoryOrdering"), "");
    EXPECT_EQ(getText("YCategoryOrdering"), "");
    EXPECT_EQ(put("YCategoryOrdering", CComVariant(u"2 1 0")), S_OK);
    EXPECT_EQ(getText("YCategoryOrdering"), "");
    EXPECT_EQ(put("XCategoryOrdering", CComVariant(u"2 1 0")), S_OK);
    EXPECT_EQ(getText("XCategoryOrdering"), "2 1 0");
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
    order.vt = VT_ARRAY | VT_I4;
    order.parray = SafeArrayCreateVector(VT_I4, 0, 3);
    for (LONG i = 0; i < 3; ++i) {
        LONG position = (i + 1) % 3;
        SafeArrayPutElement(order.parray, &i, &position);
    }
    EXPECT_EQ(control->CategoryOrdering(0, &order), S_OK);
    EXPECT_EQ(getText("XCategoryOrdering"), "1 2 0");
    EXPECT_EQ(control->CategoryOrdering(2, &order), E_INVALIDARG);
}

TEST_F(ScatterControlTest, CategoryNamesAreTheSortedCategories) {
    ASSERT_EQ(bind("Trips Kind Time"), S_OK);
    CComVariant names;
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
    EXPECT_EQ(none.vt, VT_EMPTY);
}

TEST_F(ScatterControlTest, DescribesItselfWithTitleUsageAndTransformNames) {
    ASSERT_EQ(bind("Trips Distance Time"), S_OK);
    ASSERT_EQ(put("XTransform", CComVariant(1)), S_OK);
    std::string title;
    std::string usage;
    control->DescribeView(title, usage);
    EXPECT_NE(title.find("Trips"), std::string::npos) << title;
    EXPECT_NE(title.find("Distance"), std::string::npos) << title;
    EXPECT_NE(usage.find("Distance"), std::string::npos) << usage;
    EXPECT_NE(usage.find("Time"), std::string::npos) << usage;
    const bool rootNamed = usage.find("Square root") != std::string::npos;
    EXPECT_TRUE(rootNamed) << usage;
    EXPECT_NE(usage.find("None"), std::string::npos) << usage;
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
        if (entry.name != nullptr) {
            names.push_back(Utf16ToUtf8(entry.name));
        }
    }
    EXPECT_EQ(names, std::vector<std::string>(std::begin(expected), std::end(expected)));
}

TEST_F(ScatterControlTest, APropertyBagRoundTripRestoresBindingAndOptions) {
    ASSERT_EQ(bind("Trips Kind Time"), S_OK);
    ASSERT_EQ(put("TrendLine", CComVariant(1)), S_OK);
    ASSERT_EQ(put("XTransform", CComVariant(1)), S_OK);
    ASSERT_EQ(put("PointSize", CComVariant(3.0)), S_OK);
    ASSERT_EQ(put("XJitters", CComVariant(2)), S_OK);
    ASSERT_EQ(put("XCategoryOrdering", CComVariant(u"2 0 1")), S_OK);
    ASSERT_EQ(put("ShowUnselected", CComVariant(false)), S_OK);

    CComPtr<IPropertyBag> bag;
    ASSERT_EQ(KvPropertyBag::Create(&bag), S_OK);
    CComPtr<IPersistPropertyBag> saving;
    ASSERT_EQ(control->GetUnknown()->QueryInterface(IID_IPersistPropertyBag,
                                                    reinterpret_cast<void**>(&saving)),
              S_OK);
    ASSERT_EQ(saving->Save(bag, TRUE, TRUE), S_OK);

    // The categories go back to their sorted order, so the load has something to restore.
    trips->FindField("Kind")->SetCategoryOrder({});
    CComObject<CScatter>* made = nullptr;
    ASSERT_EQ(CComObject<CScatter>::CreateInstance(&made), S_OK);
    CComPtr<CScatter> loaded = made;
    loaded->SetDataPool(pool);
    KvControlWindow loadedWindow(*loaded);
    ASSERT_NE(loadedWindow.Create(nullptr, RECT{0, 0, 300, 200}), nullptr);
    CComPtr<IPersistPropertyBag> loading;
    ASSERT_EQ(loaded->GetUnknown()->QueryInterface(IID_IPersistPropertyBag,
                                                   reinterpret_cast<void**>(&loading)),
              S_OK);
    ASSERT_EQ(loading->Load(bag, nullptr), S_OK);
    ASSERT_NE(dynamic_cast<Scatter*>(loaded->View()), nullptr);
    const Scatter& v = dynamic_cast<Scatter&>(*loaded->View());
    EXPECT_EQ(v.TrendMethod(), 1);
    EXPECT_EQ(v.XTransform(), 1);
    EXPECT_EQ(v.PointSize(), 3.0);
    EXPECT_EQ(v.XJitters(), 2);
    EXPECT_FALSE(v.ShowUnselected());
    EXPECT_EQ(v.CategoryOrder(0), (std::vector<int>{2, 0, 1}));
    loadedWindow.Destroy();
}

} // namespace
