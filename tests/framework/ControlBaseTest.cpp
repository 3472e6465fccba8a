// The control base through a test control: binding names, values kept for the next view
// and checked while there is none, zoom and pan bounds, colours, colouring by a field, the
// 3D store, property notifications, the error convention and its numbered texts, and the
// text of missing values.
#include "host/control/KvPictureObject.h"
#include "host/pool/KvColorScale.h"
#include "host/pool/KvTable.h"
#include "host/text/KvResourceLibrary.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/MemoryStream.h"
#include "tests/framework/ControlFixture.h"
#include "tests/platform/atl/TestContainer.h"

#include <cfloat>
#include <functional>
#include <limits>

namespace {

constexpr DISPID kPointSize = 0x52;
constexpr DISPID kTrend = 0x4D;
constexpr DISPID kGlyphSize = 0x3F3;

// Quotes group words into one field name, so "Miles per gallon" is field 0 and "Weight" is field
// 1. GetPropData answers the binding text with the quotes put back. Only one table is named, so
// asking for the table at index 1 is an argument error.
TEST_F(ControlTest, DataBindsQuotedNamesAndAnswersThemQuoted) {
    ASSERT_EQ(bind("Cars \"Miles per gallon\" Weight"), S_OK);
    ASSERT_NE(control->View(), nullptr);
    EXPECT_EQ(view().fields[0]->Name(), "Miles per gallon");
    CComVariant usage;
    EXPECT_EQ(call("VuUse", DISPATCH_METHOD, {}, &usage), S_OK);
    EXPECT_EQ(BstrToUtf8(usage.bstrVal), "Shows Miles per gallon against Weight");

    CComBSTR data;
    ASSERT_EQ(control->GetPropData(&data), S_OK);
    EXPECT_EQ(data.ToUtf8(), "Cars \"Miles per gallon\" Weight");

    LONG count = 0;
    EXPECT_EQ(control->VuFieldCount(0, &count), S_OK);
    EXPECT_EQ(count, 2);
    CComBSTR field;
    EXPECT_EQ(control->VuGet_FieldName(0, 0, &field), S_OK);
    EXPECT_EQ(field.ToUtf8(), "Miles per gallon");
    EXPECT_EQ(control->VuGet_TableName(1, &field), E_INVALIDARG);
}

// Horsepower is not a field of Cars, so the second binding is refused. The data text and the
// fields stay those of the first binding. The manufacture counter must grow by at least two: one
// for the refused attempt and one for remaking the old view.
TEST_F(ControlTest, ARefusedBindingKeepsTheViewAndNamesFromBefore) {
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    KvBaseView* before = control->View();
    const int made = control->manufactures;

    EXPECT_EQ(bind("Cars Weight Horsepower"), E_INVALIDARG);
    EXPECT_NE(errorText().find("not found"), std::string::npos);
    CComBSTR data;
    control->GetPropData(&data);
    EXPECT_EQ(data.ToUtf8(), "Cars Weight Cylinders");
    ASSERT_NE(control->View(), nullptr);
    EXPECT_EQ(view().fields[1]->Name(), "Cylinders");
    EXPECT_GT(control->manufactures, made + 1) << "the old view is made again";
    (void)before;
}

// VuAllowed, VuTypes and ControlText answer the settings the fixture's control was given.
// ControlText is the resource text for id 185, or its fallback, cut to at most 49 characters.
TEST_F(ControlTest, VuMembersReportTheControlSettings) {
    LONG tables = 0, x = 0, y = 0, types = 0;
    EXPECT_EQ(control->VuAllowed(&tables, &x, &y), S_OK);
    EXPECT_EQ(tables, 2);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(control->FieldSelection(3), 1);
    EXPECT_EQ(control->VuTypes(&types), S_OK);
    EXPECT_EQ(types, 15);
    EXPECT_EQ(control->ControlText(), KvResourceText(185, "?Test control").substr(0, 49));

    CComBSTR table = CComBSTR::FromUtf8("Cars");
    CComBSTR weight = CComBSTR::FromUtf8("Weight");
    CComBSTR cylinders = CComBSTR::FromUtf8("Cylinders");
    // Field names are addressed by index, so putting field 1 before field 0 still leaves Weight as
    // field 0 once VuManufacture builds the view.
    EXPECT_EQ(control->VuPut_TableName(0, table), S_OK);
    EXPECT_EQ(control->VuPut_FieldName(0, 1, cylinders), S_OK);
    EXPECT_EQ(control->VuPut_FieldName(0, 0, weight), S_OK);
    EXPECT_EQ(control->View(), nullptr) << "names alone make no view";
    EXPECT_EQ(control->VuManufacture(), S_OK);
    ASSERT_NE(control->View(), nullptr);
    EXPECT_EQ(view().fields[0]->Name(), "Weight");

    LONG xy = -1;
    // This marks field 1 of table 0 with axis value 1, and the get reads back that same value.
    EXPECT_EQ(control->VuPutFieldXorY(0, 1, 1), S_OK);
    EXPECT_EQ(control->VuGetFieldXorY(0, 1, &xy), S_OK);
    EXPECT_EQ(xy, 1);
}

// With no view yet, every put is kept by the control and handed to the view made by the next bind.
TEST_F(ControlTest, ValuesPutBeforeAViewExistReachTheNextView) {
    EXPECT_EQ(control->PutProp(kPointSize, 2.5), S_OK);
    EXPECT_EQ(control->PutProp(kTrend, SHORT{2}), S_OK);
    CComBSTR weight = CComBSTR::FromUtf8("Weight");
    EXPECT_EQ(control->PutSlot(kGlyphSize, weight, 0), S_OK);
    EXPECT_EQ(control->put_SelOpPrimary(3), S_OK);
    EXPECT_EQ(control->put_ZoomXScale(2.0), S_OK);

    ASSERT_EQ(bind("Cars \"Miles per gallon\" Weight"), S_OK);
    EXPECT_EQ(view().pointSize, 2.5);
    EXPECT_EQ(view().trend, 2);
    EXPECT_EQ(view().SlotField(view().FindSlot(KvTestView::Slot_GlyphSize))->Name(), "Weight");
    EXPECT_EQ(view().selOpPrimary, 3);
    EXPECT_EQ(view().ZoomXScale(), 2.0);

    // A change made in the view itself (a property page) goes on to the view made next.
    view().SetParameter(KvTestView::Param_Trend, 0);
    // The trend the view itself set, 0, goes on to the next view in place of the kept 2. The kept
    // point size and the slot survive as well.
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    EXPECT_EQ(view().trend, 0);
    EXPECT_EQ(view().pointSize, 2.5);
    CComBSTR slot;
    EXPECT_EQ(control->GetSlot(kGlyphSize, &slot), S_OK);
    EXPECT_EQ(slot.ToUtf8(), "Weight");
}

// Without a view, GetProp answers the control's initial value. Once a view exists it answers the
// view's own value, here a trend of 1, until a put changes it.
TEST_F(ControlTest, ANewViewReportsItsInitialValuesUntilAPutChangesThem) {
    double size = 0;
    EXPECT_EQ(control->GetProp(kPointSize, &size), S_OK);
    EXPECT_EQ(size, 1.0) << "the control's initial value while there is no view";
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    SHORT trend = -1;
    EXPECT_EQ(control->GetProp(kTrend, &trend), S_OK);
    EXPECT_EQ(trend, 1);
    EXPECT_EQ(control->PutProp(kTrend, SHORT{2}), S_OK);
    EXPECT_EQ(control->GetProp(kTrend, &trend), S_OK);
    EXPECT_EQ(trend, 2);

    // A value the view refuses is an argument error and changes nothing.
    EXPECT_EQ(control->PutProp(kPointSize, 500.0), E_INVALIDARG);
    // The refused 500 leaves the view at its initial point size of 1.0. A member id that no
    // parameter uses, such as 0x999, is refused for gets as well as puts.
    EXPECT_EQ(view().pointSize, 1.0);
    EXPECT_EQ(control->GetProp(0x999, &size), E_INVALIDARG);
}

TEST_F(ControlTest, PointingAndSelectionOptionsReachTheViewAndTheNextView) {
    // Each case pairs a property name and the value to put with a test that the view holds that
    // value.
    struct Case {
        const char* name;
        CComVariant value;
        std::function<bool(const KvTestView&)> holds;
    };
    const std::vector<Case> cases = {
        {"ContinuousIndicate", CComVariant(true), [](auto& v) { return v.continuousIndicate; }},
        {"HoverIndicate", CComVariant(true), [](auto& v) { return v.hoverIndicate; }},
        {"HoverLocate", CComVariant(true), [](auto& v) { return v.hoverLocate; }},
        {"ContinuousLocate", CComVariant(true), [](auto& v) { return v.continuousLocate; }},
        {"SelOpSecondary", CComVariant(2), [](auto& v) { return v.selOpSecondary == 2; }},
        {"SelectorShape", CComVariant(3), [](auto& v) { return v.selectorShape == 3; }},
        {"GraphicsStyle", CComVariant(1), [](auto& v) { return v.Embossed(); }},
    };
    // All of these puts happen while no view exists, so they can only reach the view through the
    // control's kept values.
    for (const Case& c : cases) {
        ASSERT_EQ(put(c.name, c.value), S_OK) << c.name;
    }
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    for (const Case& c : cases) {
        EXPECT_TRUE(c.holds(view())) << c.name << " reaches the view made after it";
    }
    // A put after binding goes straight to the live view, not only to the next one.
    ASSERT_EQ(put("HoverLocate", CComVariant(false)), S_OK);
    ASSERT_EQ(put("GraphicsStyle", CComVariant(0)), S_OK);
    EXPECT_FALSE(view().hoverLocate) << "and the view that exists";
    EXPECT_FALSE(view().Embossed());
}

// A colour is read back as "0x" followed by six uppercase hex digits. A "#" prefix is also
// accepted on a put and is answered in the 0x form.
TEST_F(ControlTest, ColoursTravelAsHexTextAndAMalformedOneChangesNothing) {
    EXPECT_EQ(getText("BackgroundColor"),
              KvResource::Color(KvResource::KVCOLOR_BACKGROUND).ToString());
    EXPECT_EQ(put("BackgroundColor", CComVariant(u"0x102030")), S_OK);
    EXPECT_EQ(getText("BackgroundColor"), "0x102030");
    EXPECT_EQ(put("GoalLineColor", CComVariant(u"#a0b0c0")), S_OK);
    EXPECT_EQ(getText("GoalLineColor"), "0xA0B0C0");

    // The bad values are a name, five digits, non-hex digits, an empty text and seven digits. Each
    // one is refused with a description that names the 0xRRGGBB form, and the last good colour
    // stays.
    for (const char16_t* bad : {u"red", u"0x12345", u"0xGG0000", u"", u"0x1020304"}) {
        EXPECT_EQ(put("BackgroundColor", CComVariant(bad)), E_INVALIDARG);
        EXPECT_NE(lastDescription.find("0xRRGGBB"), std::string::npos) << lastDescription;
        EXPECT_EQ(getText("BackgroundColor"), "0x102030");
    }
}

// Putting the colour while a view exists makes the rendered picture use it. The 400-wide image has
// the 0x336699 colour, with 0xFF in the top byte, at pixel (1,1), and the view counts at least one
// background drawn.
TEST_F(ControlTest, TheViewDrawsWithTheControlsColours) {
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    EXPECT_EQ(put("BackgroundColor", CComVariant(u"0x336699")), S_OK);
    CComVariant picture = get("Picture");
    ASSERT_EQ(picture.vt, VT_DISPATCH);
    CComPtr<IKvPictureDisp> image;
    ASSERT_EQ(
        picture.pdispVal->QueryInterface(IID_IKvPictureDisp, reinterpret_cast<void**>(&image)),
        S_OK);
    LONG width = 0;
    image->get_Width(&width);
    EXPECT_EQ(width, 400);
    const std::uint32_t corner = static_cast<KvPictureObject&>(*image.p).Image().Pixel(1, 1);
    EXPECT_EQ(corner, 0xFF336699u);
    EXPECT_GE(view().backgrounds, 1);
}

// Colouring by a field writes colours straight into the table, so Cars' rows are coloured with no
// view bound.
TEST_F(ControlTest, ColorByColoursTheCasesByAFieldAlongTheScale) {
    EXPECT_EQ(put("ColorScale", CComVariant(LONG{KvColorScale::Gray})), S_OK);
    EXPECT_EQ(put("ColorBy", CComVariant(u"Cars Weight")), S_OK);
    EXPECT_EQ(getText("ColorBy"), "Cars Weight");
    // Gray runs white to black: the heaviest car is the darkest.
    const KvColor heaviest = cars->Color()[5];
    const KvColor lightest = cars->Color()[2];
    EXPECT_LT(heaviest.Red(), lightest.Red());

    // A field that is not in the table, or a table with no field, is refused, and the earlier
    // ColorBy text is kept.
    EXPECT_EQ(put("ColorBy", CComVariant(u"Cars Horsepower")), E_INVALIDARG);
    EXPECT_EQ(put("ColorBy", CComVariant(u"Cars")), E_INVALIDARG);
    EXPECT_EQ(getText("ColorBy"), "Cars Weight");

    // Each of these scale numbers is refused, and the get still answers Gray.
    for (LONG bad : {LONG{-1}, LONG{256}, LONG{3}}) {
        EXPECT_EQ(put("ColorScale", CComVariant(bad)), E_INVALIDARG) << bad;
    }
    CComVariant scale = get("ColorScale");
    EXPECT_EQ(scale.lVal, KvColorScale::Gray);

    // An empty ColorBy removes the colours again, so row 5 goes back to no colour.
    EXPECT_EQ(put("ColorBy", CComVariant(u"")), S_OK);
    EXPECT_TRUE(cars->Color()[5].IsNoColor());
}

// The selection members act on the bound table's 10 rows. Toggling the full selection leaves none
// selected, so DeleteUnselected deletes all 10 rows and RestoreDeleted brings them all back.
TEST_F(ControlTest, SelectionMethodsWorkOnTheBoundTable) {
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    EXPECT_EQ(call("SelectAll", DISPATCH_METHOD), S_OK);
    EXPECT_EQ(cars->SelectedCount(), 10);
    EXPECT_EQ(call("ToggleSelected", DISPATCH_METHOD), S_OK);
    EXPECT_EQ(cars->SelectedCount(), 0);
    EXPECT_EQ(call("DeleteUnselected", DISPATCH_METHOD), S_OK);
    EXPECT_EQ(cars->DeletedCount(), 10);
    EXPECT_EQ(call("RestoreDeleted", DISPATCH_METHOD), S_OK);
    EXPECT_EQ(cars->DeletedCount(), 0);
    // Command takes four arguments. The test view counts the command it knows, and an unknown
    // command number is an argument error.
    EXPECT_EQ(call("Command", DISPATCH_METHOD,
                   {CComVariant(LONG{KvTestView::kCountCommand}), CComVariant(u""),
                    CComVariant(LONG{0}), CComVariant(LONG{0})}),
              S_OK);
    EXPECT_EQ(view().commands, 1);
    EXPECT_EQ(call("Command", DISPATCH_METHOD,
                   {CComVariant(LONG{12345}), CComVariant(u""), CComVariant(LONG{0}),
                    CComVariant(LONG{0})}),
              E_INVALIDARG);
}

// Each property first takes its good value. The bad value is then refused, and the get still
// answers the good value.
TEST_F(ControlTest, EnumeratedViewPropertiesRefuseValuesOutsideTheirRange) {
    struct Case {
        const char* name;
        LONG good;
        LONG bad;
    };
    for (const Case& c : {Case{"SelOpPrimary", 4, 5}, Case{"SelOpSecondary", 0, -1},
                          Case{"SelectorShape", 2, 9}, Case{"GraphicsStyle", 1, 3}}) {
        EXPECT_EQ(put(c.name, CComVariant(c.good)), S_OK) << c.name;
        EXPECT_EQ(put(c.name, CComVariant(c.bad)), E_INVALIDARG) << c.name;
        EXPECT_EQ(get(c.name).lVal, c.good) << c.name;
    }
    // Asked by name through the dispatch face, ZoomScale is not found at all. Called directly on
    // the control, it reaches the check, and a scale of 0 is refused.
    EXPECT_EQ(put("ZoomScale", CComVariant(0.0)), DISP_E_UNKNOWNNAME)
        << "ZoomScale belongs to the control's own face";
    EXPECT_EQ(control->put_ZoomScale(0.0), E_INVALIDARG);
}

// Each 3D setter refuses a value out of its range and keeps the last value it accepted, as the
// reads of alpha and lightSpecular show.
TEST_F(ControlTest, TheThreeDimensionalStoreChecksWhatItKeeps) {
    EXPECT_EQ(control->put_Alpha(0.25), S_OK);
    EXPECT_EQ(control->put_Alpha(1.5), E_INVALIDARG);
    EXPECT_EQ(control->Settings3D().alpha, 0.25);
    EXPECT_EQ(control->put_Projection(1), S_OK);
    EXPECT_EQ(control->put_Projection(2), E_INVALIDARG);
    EXPECT_EQ(control->put_Precision3D(3), S_OK);
    EXPECT_EQ(control->put_Precision3D(4), E_INVALIDARG);
    EXPECT_EQ(control->put_RangeY(0.0), E_INVALIDARG);
    EXPECT_EQ(control->put_RotateZ(45.0), S_OK);
    EXPECT_EQ(control->put_LightSpecular(0.9), S_OK);
    EXPECT_EQ(control->put_LightSpecular(-0.1), E_INVALIDARG);
    EXPECT_EQ(control->Settings3D().lightSpecular, 0.9);
    EXPECT_EQ(control->put_CalcOption(4), S_OK);
    EXPECT_EQ(control->put_CalcOption(5), E_INVALIDARG);

    CComBSTR triples = CComBSTR::FromUtf8("Weight Count SumSq");
    // Average takes three names. With only two it is refused, and the earlier three-name text is
    // what get_Average answers.
    EXPECT_EQ(control->put_Average(triples), S_OK);
    CComBSTR pair = CComBSTR::FromUtf8("Weight Count");
    EXPECT_EQ(control->put_Average(pair), E_INVALIDARG);
    CComBSTR average;
    control->get_Average(&average);
    EXPECT_EQ(average.ToUtf8(), "Weight Count SumSq");

    LONG function = -1;
    // BindMouse3D takes a mouse key and a function. Key 7 and function 9 are both refused.
    EXPECT_EQ(control->BindMouse3D(6, 3), S_OK);
    EXPECT_EQ(control->BindMouseReport3D(6, &function), S_OK);
    EXPECT_EQ(function, 3);
    EXPECT_EQ(control->BindMouse3D(7, 3), E_INVALIDARG) << "7 is no mouse key";
    EXPECT_EQ(control->BindMouse3D(4, 9), E_INVALIDARG);
    CComBSTR mouse;
    control->get_Mouse3D(&mouse);
    // Mouse3D text is made of key=function pairs. One bad pair, "12=x", refuses the whole text, so
    // even "4=2" is not applied and the mouse bindings read back unchanged.
    CComBSTR bad = CComBSTR::FromUtf8("4=2 12=x");
    EXPECT_EQ(control->put_Mouse3D(bad), E_INVALIDARG);
    CComBSTR after;
    control->get_Mouse3D(&after);
    EXPECT_EQ(after, mouse);
    CComBSTR good = CComBSTR::FromUtf8("4=3");
    EXPECT_EQ(control->put_Mouse3D(good), S_OK);
    EXPECT_EQ(control->BindMouseReport3D(4, &function), S_OK);
    EXPECT_EQ(function, 3);
}

// The recording sink keeps the member ids it is told of, in call order. Three puts give three ids,
// and each put also sets the control's modified and requires-save flags.
TEST_F(ControlTest, APropertyChangeMakesTheControlDirtyAndTellsItsSinks) {
    RecordingPropertySink sink;
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(control->FindConnectionPoint(IID_IPropertyNotifySink, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);

    EXPECT_EQ(put("ShowMissing", CComVariant(false)), S_OK);
    EXPECT_EQ(put("LabelColor", CComVariant(u"0x000080")), S_OK);
    EXPECT_EQ(control->PutProp(kPointSize, 3.0), S_OK);
    EXPECT_EQ(sink.changed, (std::vector<DISPID>{327, 92, kPointSize}));
    EXPECT_TRUE(control->IsModified());
    EXPECT_TRUE(control->m_bRequiresSave);

    // A non-zero number is accepted for the boolean ShowMissing and reads back as VARIANT_TRUE.
    EXPECT_EQ(put("ShowMissing", CComVariant(LONG{7})), S_OK);
    EXPECT_EQ(get("ShowMissing").boolVal, VARIANT_TRUE);
    point->Unadvise(cookie);
}

// A Save with TRUE clears the requires-save flag. The stream then holds the Files, ColorScale,
// ColorBy, colour, selection, hover and missing-label settings put above.
TEST_F(ControlTest, AStreamLoadReplaysTheBaseMembersInMapOrder) {
    const std::string sales = writeFile("sales.csv", "region,amount\nnorth,10\nsouth,40\n");
    EXPECT_EQ(put("Files", CComVariant(CComBSTR::FromUtf8(sales))), S_OK);
    EXPECT_EQ(put("ColorScale", CComVariant(LONG{KvColorScale::Gray})), S_OK);
    EXPECT_EQ(put("ColorBy", CComVariant(u"sales amount")), S_OK);
    EXPECT_EQ(put("BackgroundColor", CComVariant(u"0x204060")), S_OK);
    EXPECT_EQ(put("SelOpPrimary", CComVariant(LONG{2})), S_OK);
    EXPECT_EQ(put("HoverIndicate", CComVariant(true)), S_OK);
    EXPECT_EQ(put("MissingLabel", CComVariant(u"n/a")), S_OK);
    CComPtr<IStream> stream;
    ASSERT_EQ(MemoryStream::Create(&stream), S_OK);
    ASSERT_EQ(control->Save(stream, TRUE), S_OK);
    EXPECT_FALSE(control->m_bRequiresSave);

    // A control of another pool: the load reads the file before colouring by its field.
    CKvDataPoolClient otherPool;
    CComObject<CTestControl>* made = nullptr;
    ASSERT_EQ(CComObject<CTestControl>::CreateInstance(&made), S_OK);
    CComPtr<CTestControl> loaded = made;
    // The loading control uses a different pool, so "sales" exists there only if the load reads
    // Files before it applies ColorBy "sales amount". The coloured row 1 shows that this order
    // holds.
    loaded->SetDataPool(otherPool);
    LARGE_INTEGER start{};
    // The stream is rewound to its start, because Save left its position at the end.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(loaded->Load(stream), S_OK);

    KvTable* table = otherPool.FindTable("sales");
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->Color()[1].IsNoColor());
    CComBSTR text;
    loaded->get_ColorBy(&text);
    EXPECT_EQ(text.ToUtf8(), "sales amount");
    loaded->get_ElemColor(KvResource::KVCOLOR_BACKGROUND, &text);
    EXPECT_EQ(text.ToUtf8(), "0x204060");
    loaded->get_MissingLabel(&text);
    EXPECT_EQ(text.ToUtf8(), "n/a");
    LONG op = 0;
    loaded->get_SelOpPrimary(&op);
    EXPECT_EQ(op, 2);
    VARIANT_BOOL hover = VARIANT_FALSE;
    loaded->get_HoverIndicate(&hover);
    EXPECT_EQ(hover, VARIANT_TRUE);
}

// Each case gives the kind of throw the control makes, the HRESULT expected from the bind, and a
// text that must appear in the error description.
struct ThrowCase {
    CTestControl::Throw kind;
    HRESULT hr;
    const char* text;
};

// For every kind of throw the bind fails with that kind's HRESULT and leaves no view. With
// throwing set back to Nothing, the same bind then succeeds.
TEST_F(ControlTest, EachKindOfExceptionBecomesItsHresultAndDescription) {
    const ThrowCase cases[] = {
        {CTestControl::Throw::HostError, E_FAIL, "No weights in Cars"},
        {CTestControl::Throw::OutOfMemory, E_OUTOFMEMORY, "bad_alloc"},
        {CTestControl::Throw::StdException, E_UNEXPECTED, "the axis broke"},
        {CTestControl::Throw::Structured, E_UNEXPECTED, "0xC0000005"},
        {CTestControl::Throw::Other, E_UNEXPECTED, "unexpected"},
    };
    for (const ThrowCase& c : cases) {
        control->throwing = c.kind;
        EXPECT_EQ(bind("Cars Weight Cylinders"), c.hr) << c.text;
        const std::string text = errorText();
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        EXPECT_EQ(control->View(), nullptr);
    }
    control->throwing = CTestControl::Throw::Nothing;
    EXPECT_EQ(bind("Cars Weight Cylinders"), S_OK);
}

// The error info set for a refused put carries IID_IKvView4 as its GUID and the control's CLSID
// text as its source.
TEST_F(ControlTest, ErrorsNameTheControlsClassAndInterface) {
    EXPECT_EQ(control->put_SelectorShape(7), E_INVALIDARG);
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    GUID iid{};
    info->GetGUID(&iid);
    EXPECT_EQ(iid, IID_IKvView4);
    CComBSTR source;
    info->GetSource(&source);
    EXPECT_EQ(source.ToUtf8(), CLSID_TestControl.ToString());
}

// ---- Zoom and pan, kept values, checks while no view exists ----

TEST_F(ControlTest, ZoomAndPanOutsideTheViewsBoundsAreRefusedWithOrWithoutAView) {
    // Each refused case is a zoom or pan put outside the accepted range: zoom at 2e6 or 1e-7, an
    // infinite, NaN or negative zoom, and pans of 2e9 and -1.5e9.
    struct Case {
        const char* what;
        std::function<HRESULT(CTestControl&)> put;
    };
    const Case refused[] = {
        {"zoom above the bound", [](CTestControl& c) { return c.put_ZoomScale(2e6); }},
        {"X zoom below the bound", [](CTestControl& c) { return c.put_ZoomXScale(1e-7); }},
        {"infinite Y zoom",
         [](CTestControl& c) { return c.put_ZoomYScale(std::numeric_limits<double>::infinity()); }},
        {"zoom not a number",
         [](CTestControl& c) { return c.put_ZoomScale(std::numeric_limits<double>::quiet_NaN()); }},
        {"negative zoom", [](CTestControl& c) { return c.put_ZoomXScale(-2.0); }},
        {"X pan above the bound", [](CTestControl& c) { return c.put_PanX(2'000'000'000); }},
        {"Y pan below the bound", [](CTestControl& c) { return c.put_PanY(-1'500'000'000); }},
    };
    // This checks that zoom and pan still hold their starting values: both zoom scales 1.0 and
    // both pans 0.
    const auto expectUntouched = [&](const char* what) {
        double zoom = 0;
        LONG pan = -1;
        control->get_ZoomXScale(&zoom);
        EXPECT_EQ(zoom, 1.0) << what;
        control->get_ZoomYScale(&zoom);
        EXPECT_EQ(zoom, 1.0) << what;
        control->get_PanX(&pan);
        EXPECT_EQ(pan, 0) << what;
        control->get_PanY(&pan);
        EXPECT_EQ(pan, 0) << what;
    };
    for (const Case& c : refused) {
        EXPECT_EQ(c.put(*control), E_INVALIDARG) << c.what;
        const std::string text = errorText();
        EXPECT_TRUE(text.find("zoom scale") != std::string::npos ||
                    text.find("pan") != std::string::npos)
            << c.what << ": " << text;
        expectUntouched(c.what);
    }
    // The refused puts, made with no view, left nothing kept, so the new view also starts at the
    // defaults.
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK) << "nothing refused reaches the new view";
    ASSERT_NE(control->View(), nullptr);
    expectUntouched("the new view");
    for (const Case& c : refused) {
        EXPECT_EQ(c.put(*control), E_INVALIDARG) << c.what;
        expectUntouched(c.what);
    }

    // The bounds themselves are taken, with a view and without.
    EXPECT_EQ(control->put_ZoomXScale(1e6), S_OK);
    // The exact bounds, 1e6 and -1e9, are accepted while a view exists and reach that view
    // directly.
    EXPECT_EQ(control->put_PanY(-1'000'000'000), S_OK);
    EXPECT_EQ(view().ZoomXScale(), 1e6);
    EXPECT_EQ(view().PanY(), -1'000'000'000);
    // Binding an empty text drops the view. The puts made after it are kept, and the next view
    // gets both those values and the ones carried over from the old view.
    ASSERT_EQ(bind(""), S_OK);
    EXPECT_EQ(control->put_ZoomYScale(1e-6), S_OK);
    EXPECT_EQ(control->put_PanX(1'000'000'000), S_OK);
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    EXPECT_EQ(view().ZoomXScale(), 1e6);
    EXPECT_EQ(view().ZoomYScale(), 1e-6);
    EXPECT_EQ(view().PanX(), 1'000'000'000);
    EXPECT_EQ(view().PanY(), -1'000'000'000);
}

// A control whose hook told of a new view fails once, as a control's own set-up may.
class FailingOnceControl : public CTestControl {
public:
    // The hook throws a KvError while failures is above zero. It counts down before throwing, so
    // the first set-up fails and the next one succeeds.
    void ViewMade() override {
        if (failures > 0) {
            --failures;
            throw KvError("?The view could not be set up", "Test");
        }
    }
    // This is how many more times ViewMade will throw.
    int failures = 1;
};

// A thrown KvError during set-up makes the bind answer E_FAIL and discards the half-made view. The
// values put before it, point size 2.5 and PanX 30, are still kept and reach the view made on the
// second try.
TEST_F(ControlTest, AViewThatFailsToBeSetUpIsNotKeptAndTheKeptValuesStay) {
    CComObject<FailingOnceControl>* made = nullptr;
    ASSERT_EQ(CComObject<FailingOnceControl>::CreateInstance(&made), S_OK);
    CComPtr<FailingOnceControl> failing = made;
    failing->SetDataPool(pool);
    ASSERT_EQ(failing->PutProp(kPointSize, 2.5), S_OK);
    ASSERT_EQ(failing->put_PanX(30), S_OK);

    EXPECT_EQ(failing->PutPropData(CComBSTR::FromUtf8("Cars Weight Cylinders")), E_FAIL);
    EXPECT_NE(errorText().find("could not be set up"), std::string::npos);
    EXPECT_EQ(failing->View(), nullptr);
    double size = 0;
    EXPECT_EQ(failing->GetProp(kPointSize, &size), S_OK);
    EXPECT_EQ(size, 2.5);

    ASSERT_EQ(failing->PutPropData(CComBSTR::FromUtf8("Cars Weight Cylinders")), S_OK);
    ASSERT_NE(failing->View(), nullptr);
    const auto& made2 = dynamic_cast<KvTestView&>(*failing->View());
    EXPECT_EQ(made2.pointSize, 2.5);
    EXPECT_EQ(made2.PanX(), 30);
}

// The trend is put at 2 and then set in the view back to 1, its starting value. The next view gets
// 1, not the kept 2, and it also gets the point size of 4.0 set in the view.
TEST_F(ControlTest, AValueSetBackToItsStartInTheViewIsNotCarriedOver) {
    ASSERT_EQ(control->PutProp(kTrend, SHORT{2}), S_OK);
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    EXPECT_EQ(view().trend, 2);
    view().SetParameter(KvTestView::Param_Trend, 1);
    view().SetParameter(KvTestView::Param_PointSize, 4.0);

    ASSERT_EQ(bind("Cars \"Miles per gallon\" Weight"), S_OK);
    EXPECT_EQ(view().trend, 1) << "the value the view was set back to";
    EXPECT_EQ(view().pointSize, 4.0);
}

// The parameter map of the test control with what each entry accepts.
const KvParamMapEntry kRuledMap[] = {
    {KvTestView::Param_PointSize, kPointSize, KvParamRule::Real(0.1, 50)},
    {KvTestView::Param_Trend, kTrend, KvParamRule::Choice(3)},
    {KvTestView::Slot_GlyphSize, kGlyphSize, KvParamRule::Slot(KvDatatypeReal)},
    {nullptr, 0},
};

// A put test case holds a member id, the value to put, and the HRESULT expected from the put.
struct PutCase {
    DISPID dispid;
    double value;
    HRESULT expected;
};

TEST_F(ControlTest, PutsWithoutAViewAreCheckedByTheRulesTheMapGives) {
    // The control is given kRuledMap, so puts made without a view are checked by its rules. The
    // point size must lie in 0.1 to 50, and the trend must be a whole number accepted by
    // Choice(3), so 2 passes while 3, -1 and 1.5 fail.
    control->SetControlSettings(kRuledMap, 15, {2, 0, 1, 1}, 185, "?Test control", 186);
    const PutCase cases[] = {
        {kPointSize, 25.0, S_OK},         {kPointSize, 500.0, E_INVALIDARG},
        {kPointSize, 0.05, E_INVALIDARG}, {kTrend, 2, S_OK},
        {kTrend, 3, E_INVALIDARG},        {kTrend, -1, E_INVALIDARG},
        {kTrend, 1.5, E_INVALIDARG},
    };
    for (const PutCase& c : cases) {
        double before = 0;
        control->GetProp(c.dispid, &before);
        EXPECT_EQ(control->PutProp(c.dispid, c.value), c.expected) << c.dispid << " " << c.value;
        double after = 0;
        control->GetProp(c.dispid, &after);
        // A refused put leaves the value the control answers exactly as it was before the put.
        EXPECT_EQ(after, c.expected == S_OK ? c.value : before) << c.dispid << " " << c.value;
    }

    // A slot's field must be in the bound table and of a type the slot takes.
    CComBSTR table = CComBSTR::FromUtf8("Cars");
    ASSERT_EQ(control->VuPut_TableName(0, table), S_OK);
    // The slot rule takes only real fields. Horsepower is not in Cars, and Cylinders is refused by
    // the slot rule, so only Weight is taken.
    EXPECT_EQ(control->PutSlot(kGlyphSize, CComBSTR::FromUtf8("Horsepower"), 0), E_INVALIDARG);
    EXPECT_NE(errorText().find("Horsepower"), std::string::npos);
    EXPECT_EQ(control->PutSlot(kGlyphSize, CComBSTR::FromUtf8("Cylinders"), 0), E_INVALIDARG);
    EXPECT_EQ(control->PutSlot(kGlyphSize, CComBSTR::FromUtf8("Weight"), 0), S_OK);
    CComBSTR slot;
    control->GetSlot(kGlyphSize, &slot);
    EXPECT_EQ(slot.ToUtf8(), "Weight");
}

TEST_F(ControlTest, PutsWithoutAViewAreCheckedAsTheLastViewOrTheInitialValueSays) {
    // Before any view, only the kind of the initial value is known: the point size is a
    // number, the trend is not known at all.
    EXPECT_EQ(control->PutProp(kPointSize, std::numeric_limits<double>::quiet_NaN()), E_INVALIDARG);
    EXPECT_EQ(control->PutProp(kTrend, SHORT{7}), S_OK);
    SHORT trend = 0;
    control->GetProp(kTrend, &trend);
    EXPECT_EQ(trend, 7);

    // The view refuses the trend: it keeps its own, and the control no longer answers or
    // keeps the refused value.
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    EXPECT_EQ(view().trend, 1);
    control->GetProp(kTrend, &trend);
    EXPECT_EQ(trend, 1);

    // Once a view was made, its parameters' rules hold while there is none.
    ASSERT_EQ(bind(""), S_OK);
    ASSERT_EQ(control->View(), nullptr);
    control->GetProp(kTrend, &trend);
    EXPECT_NE(trend, 7);
    // With the last view's rules in force, a trend of 7 and a point size of 500 are refused, while
    // 2 and 0.5 pass.
    const PutCase cases[] = {
        {kTrend, 7, E_INVALIDARG},
        {kTrend, 2, S_OK},
        {kPointSize, 500.0, E_INVALIDARG},
        {kPointSize, 0.5, S_OK},
    };
    for (const PutCase& c : cases) {
        EXPECT_EQ(control->PutProp(c.dispid, c.value), c.expected) << c.dispid << " " << c.value;
    }
    control->GetProp(kTrend, &trend);
    EXPECT_EQ(trend, 2);
    CComBSTR table = CComBSTR::FromUtf8("Cars");
    ASSERT_EQ(control->VuPut_TableName(0, table), S_OK);
    EXPECT_EQ(control->PutSlot(kGlyphSize, CComBSTR::FromUtf8("Horsepower"), 0), E_INVALIDARG);
    // Unlike under kRuledMap's real-only slot, the last view's slot takes Cylinders. Horsepower
    // fails because it is not in Cars.
    EXPECT_EQ(control->PutSlot(kGlyphSize, CComBSTR::FromUtf8("Cylinders"), 0), S_OK);
}

// ---- Colouring, texts, missing values ----

TEST_F(ControlTest, ColorByMovingToAnotherTableUncoloursTheFirst) {
    // This builds a three-row Bikes table with a real Price column and gives it to the pool. The
    // pool hands back the table so its colours can be checked.
    KvLoadedTable bikes;
    bikes.name = "Bikes";
    bikes.rows = 3;
    KvLoadedColumn price;
    price.name = "Price";
    price.type = KvDatatypeReal;
    price.reals = {300, 900, 2500};
    bikes.columns.push_back(std::move(price));
    KvTable* bikesTable = pool.Adopt(std::move(bikes));

    EXPECT_EQ(put("ColorBy", CComVariant(u"Cars Weight")), S_OK);
    EXPECT_FALSE(cars->Color()[5].IsNoColor());
    // A ColorBy text can name several table-field pairs. Every table named keeps or gains colours.
    EXPECT_EQ(put("ColorBy", CComVariant(u"Cars Weight Bikes Price")), S_OK);
    EXPECT_FALSE(cars->Color()[5].IsNoColor()) << "a table still named keeps its colours";
    EXPECT_FALSE(bikesTable->Color()[2].IsNoColor());

    // Once Cars is no longer named, every one of its rows loses its colour, while Bikes keeps its
    // colours.
    EXPECT_EQ(put("ColorBy", CComVariant(u"Bikes Price")), S_OK);
    for (int row = 0; row < cars->Length(); ++row) {
        EXPECT_TRUE(cars->Color()[static_cast<std::size_t>(row)].IsNoColor()) << row;
    }
    EXPECT_FALSE(bikesTable->Color()[2].IsNoColor());
}

// Error texts come from the resource library with the values filled in; 2457 is 0x999 written in
// decimal.
TEST_F(ControlTest, TheBasesErrorTextsAreNumberedTextsOfTheResourceLibrary) {
    EXPECT_EQ(control->put_SelectorShape(7), E_INVALIDARG);
    EXPECT_EQ(errorText(), "A selector shape is 0 to 4, not 7");
    EXPECT_EQ(control->PutProp(0x999, 1.0), E_INVALIDARG);
    EXPECT_EQ(errorText(), "No view parameter has the member id 2457");

    // With no library in use, the fallback texts are used and keep their leading "?". The default
    // location is restored afterwards so that other tests get the library texts.
    KvResourceLibrary::UseNone();
    EXPECT_EQ(control->put_SelectorShape(7), E_INVALIDARG);
    EXPECT_EQ(errorText(), "?A selector shape is 0 to 4, not 7");
    EXPECT_EQ(control->put_ZoomScale(0.0), E_INVALIDARG);
    EXPECT_EQ(errorText(), "?A zoom scale must be greater than 0");
    KvResourceLibrary::UseDefaultLocation();
}

TEST_F(ControlTest, TheMissingLabelIsWhatTheViewShowsForAMissingValue) {
    KvLoadedTable gaps;
    gaps.name = "Gaps";
    gaps.rows = 3;
    KvLoadedColumn x;
    x.name = "x";
    x.type = KvDatatypeReal;
    // Row 1 of x holds -DBL_MAX, which the view shows as a missing value. Column y starts as a
    // copy of x and is then given its own name and values.
    x.reals = {1, -DBL_MAX, 3};
    KvLoadedColumn y = x;
    y.name = "y";
    y.reals = {4, 5, 6};
    gaps.columns.push_back(std::move(x));
    gaps.columns.push_back(std::move(y));
    pool.Adopt(std::move(gaps));

    EXPECT_EQ(put("MissingLabel", CComVariant(u"n/a")), S_OK);
    EXPECT_EQ(put("ShowMissing", CComVariant(false)), S_OK);
    ASSERT_EQ(bind("Gaps x y"), S_OK);
    // DetailLines(1) lists row 1 as "name: value" lines, showing the missing x with the control's
    // label.
    EXPECT_EQ(view().DetailLines(1), (std::vector<std::string>{"x: n/a", "y: 5"}));
    EXPECT_FALSE(view().ShowMissing());

    // Changing the label and ShowMissing while a view exists updates that view at once.
    EXPECT_EQ(put("MissingLabel", CComVariant(u"--")), S_OK);
    EXPECT_EQ(put("ShowMissing", CComVariant(true)), S_OK);
    EXPECT_EQ(view().DetailLines(1)[0], "x: --");
    EXPECT_TRUE(view().ShowMissing());

    // Without a label of its own the view shows the resource text.
    EXPECT_EQ(put("MissingLabel", CComVariant(u"")), S_OK);
    EXPECT_EQ(view().DetailLines(1)[0], "x: " + KvResourceText(9020, "?(missing)"));
}

} // namespace
