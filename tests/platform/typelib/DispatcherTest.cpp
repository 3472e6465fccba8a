// The dispatcher over OrrelLib's descriptions, driven the way hosts and scripts call a
// control: by name, by id with variants of whatever type the caller had, by reference.
#include "platform/typelib/Dispatcher.h"

#include "platform/com/ErrorInfo.h"
#include "platform/com/SafeArray.h"
#include "platform/typelib/OrrelLib.h"
#include "tests/platform/typelib/TestObject.h"
#include "tests/platform/typelib/TestView.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The FindInterface result is dereferenced without a check, so the name must be one of OrrelLib's
// interfaces.
const InterfaceDesc& Iface(const char* name) {
    return *OrrelLib().FindInterface(name);
}

// A put of PanX declared with the wrong parameter type.
HRESULT PutPanAsDouble(CTestView& self, double x) {
    // The double is truncated on conversion, so 3.9 would set panX to 3.
    self.panX = static_cast<LONG>(x);
    return S_OK;
}

// Holds what one Invoke returned. argError starts at ~0u so a test can tell whether Invoke wrote
// it. The destructor frees whatever the exception record holds.
struct Call {
    HRESULT hr = S_OK;
    CComVariant result;
    // ~0u is the "not written" marker. The `none` constant in the bad-call cases matches it.
    UINT argError = ~0u;
    EXCEPINFO exception{};

    ~Call() { ClearExcepInfo(&exception); }
};

class DispatcherTest : public ::testing::Test {
public:
    // Calls member `id` with `args` in declaration order; a put passes its value as the
    // named argument DISPID_PROPERTYPUT, as hosts do.
    static void Run(const Dispatcher& dispatcher, DISPID id, WORD flags,
                    std::vector<CComVariant> args, Call& call) {
        // DISPPARAMS lists arguments last first, so declaration order is reversed: arguments {mk,
        // fcn} become rgvarg {fcn, mk}.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPID named = DISPID_PROPERTYPUT;
        // A put names exactly one argument as DISPID_PROPERTYPUT. After the reversal that argument
        // is rgvarg[0], the declared last argument, which is the value.
        const bool put = (flags & DISPATCH_PROPERTYPUT) != 0 && !reversed.empty();
        // Gets and method calls pass no named arguments.
        DISPPARAMS params{reversed.data(), put ? &named : nullptr,
                          static_cast<UINT>(reversed.size()), put ? 1u : 0u};
        call.hr =
            dispatcher.Invoke(id, flags, &params, &call.result, &call.exception, &call.argError);
    }

    HRESULT Put(const Dispatcher& dispatcher, DISPID id, CComVariant value) {
        Call call;
        Run(dispatcher, id, DISPATCH_PROPERTYPUT, {value}, call);
        return call.hr;
    }

    // All three dispatchers drive this same view, so a put through any of them shows up in its
    // fields.
    CTestView view;
    Dispatcher items{Iface("IKvDataItems"), CTestView::Bindings(), view};
    // scatter serves IKvScatterPlot, the interface the name-lookup and most bad-call cases use.
    Dispatcher scatter{Iface("IKvScatterPlot"), CTestView::Bindings(), view};
    Dispatcher threeD{Iface("IKv3D"), CTestView::Bindings(), view};
};

TEST_F(DispatcherTest, NamesAreFoundWithoutRegardToCase) {
    struct Case {
        std::vector<std::u16string> names;
        HRESULT hr;
        std::vector<DISPID> ids;
    };
    // With a member name followed by parameter names, an unknown parameter still yields the
    // member's id and DISPID_UNKNOWN in its own slot. An unknown member makes every slot
    // DISPID_UNKNOWN.
    const std::vector<Case> cases = {
        {{u"ColorBy"}, S_OK, {37}},
        {{u"COLORBY"}, S_OK, {37}},
        {{u"data"}, S_OK, {1}},
        {{u"Font"}, S_OK, {DISPID_FONT}},
        {{u"NoSuchMember"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
        {{u"Jitter", u"WHICH"}, S_OK, {81, 0}},
        {{u"Jitter", u"what"}, DISP_E_UNKNOWNNAME, {81, DISPID_UNKNOWN}},
        {{u"Nothing", u"which"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN, DISPID_UNKNOWN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.names[0]));
        // Mutable copies are made because LPOLESTR needs non-const pointers into the strings.
        std::vector<std::u16string> copies = c.names;
        std::vector<LPOLESTR> names;
        for (std::u16string& name : copies) {
            names.push_back(name.data());
        }
        // Every slot starts at 12345, so the comparison proves GetIDsOfNames wrote each one.
        std::vector<DISPID> ids(names.size(), 12345);
        EXPECT_EQ(scatter.GetIDsOfNames(names.data(), static_cast<UINT>(names.size()), ids.data()),
                  c.hr);
        EXPECT_EQ(ids, c.ids);
    }
    std::u16string newEnum = u"_newenum";
    LPOLESTR name = newEnum.data();
    DISPID id = 0;
    // The name "_newenum" is matched without regard to case and maps to DISPID_NEWENUM.
    EXPECT_EQ(items.GetIDsOfNames(&name, 1, &id), S_OK);
    EXPECT_EQ(id, DISPID_NEWENUM);
}

TEST_F(DispatcherTest, BadCallsAreRefusedWithTheirOwnCodes) {
    struct Case {
        const char* what;
        // A pointer to member selects which of the fixture's dispatchers each case calls.
        const Dispatcher DispatcherTest::*dispatcher;
        DISPID id;
        WORD flags;
        std::vector<CComVariant> args;
        HRESULT hr;
        UINT argError;
    };
    const UINT none = ~0u;
    // argError is given only for conversion errors and counts positions in rgvarg. For id 281 with
    // {4, "left"}, "left" becomes rgvarg[0], giving 0. With {"left", 2}, "left" becomes rgvarg[1],
    // giving 1.
    const std::vector<Case> cases = {
        {"unknown id",
         &DispatcherTest::scatter,
         999,
         DISPATCH_METHOD,
         {},
         DISP_E_MEMBERNOTFOUND,
         none},
        {"put of a read-only property",
         &DispatcherTest::scatter,
         DISPID_HWND,
         DISPATCH_PROPERTYPUT,
         {CComVariant(LONG{1})},
         DISP_E_MEMBERNOTFOUND,
         none},
        {"property get called as a method",
         &DispatcherTest::items,
         206,
         DISPATCH_METHOD,
         {},
         DISP_E_MEMBERNOTFOUND,
         none},
        {"method called as a property get",
         &DispatcherTest::items,
         203,
         DISPATCH_PROPERTYGET,
         {},
         DISP_E_MEMBERNOTFOUND,
         none},
        {"member of another interface",
         &DispatcherTest::items,
         37,
         DISPATCH_PROPERTYGET,
         {},
         DISP_E_MEMBERNOTFOUND,
         none},
        {"put by reference of a number",
         &DispatcherTest::scatter,
         40,
         DISPATCH_PROPERTYPUTREF,
         {CComVariant(LONG{1})},
         DISP_E_MEMBERNOTFOUND,
         none},
        {"index missing",
         &DispatcherTest::items,
         DISPID_VALUE,
         DISPATCH_PROPERTYGET,
         {},
         DISP_E_BADPARAMCOUNT,
         none},
        {"argument too many",
         &DispatcherTest::scatter,
         81,
         DISPATCH_METHOD,
         {CComVariant(LONG{1}), CComVariant(LONG{2})},
         DISP_E_BADPARAMCOUNT,
         none},
        {"text that is no number",
         &DispatcherTest::scatter,
         40,
         DISPATCH_PROPERTYPUT,
         {CComVariant(u"abc")},
         DISP_E_TYPEMISMATCH,
         0},
        {"second argument does not convert",
         &DispatcherTest::threeD,
         281,
         DISPATCH_METHOD,
         {CComVariant(LONG{4}), CComVariant(u"left")},
         DISP_E_TYPEMISMATCH,
         0},
        {"first argument does not convert",
         &DispatcherTest::threeD,
         281,
         DISPATCH_METHOD,
         {CComVariant(u"left"), CComVariant(LONG{2})},
         DISP_E_TYPEMISMATCH,
         1},
        {"short out of range",
         &DispatcherTest::scatter,
         76,
         DISPATCH_PROPERTYPUT,
         {CComVariant(LONG{100000})},
         DISP_E_OVERFLOW,
         0},
        {"object that is no dispatch object",
         &DispatcherTest::scatter,
         DISPID_FONT,
         DISPATCH_PROPERTYPUT,
         {CComVariant(LONG{3})},
         DISP_E_TYPEMISMATCH,
         0},
        {"out parameter passed by value",
         &DispatcherTest::threeD,
         282,
         DISPATCH_METHOD,
         {CComVariant(LONG{4}), CComVariant(LONG{0})},
         DISP_E_TYPEMISMATCH,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Call call;
        Run(this->*c.dispatcher, c.id, c.flags, c.args, call);
        EXPECT_EQ(call.hr, c.hr);
        EXPECT_EQ(call.argError, c.argError);
        // No refused call may leave a value in the result.
        EXPECT_EQ(call.result.vt, VT_EMPTY);
    }
    // Neither the rejected short put nor the rejected PanX puts may have reached the view.
    EXPECT_EQ(view.highlightedSize, 0);
    EXPECT_EQ(view.panX, 0);
}

TEST_F(DispatcherTest, NamedArgumentsMustNameAParameterOnce) {
    CComVariant args[2] = {CComVariant(LONG{2}), CComVariant(LONG{4})};
    // Named ids map each argument to a parameter: args[0] = 2 goes to parameter 1 and args[1] = 4
    // goes to parameter 0.
    DISPID named[2] = {1, 0}; // fcn, mk: named arguments in any order
    DISPPARAMS params{args, named, 2, 2};
    EXPECT_EQ(threeD.Invoke(281, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(view.leftButton, MouseFunction::Select);

    // Naming parameter 0 twice is refused. argError points at rgvarg[1], the second entry that
    // repeats it.
    DISPID twice[2] = {0, 0};
    params.rgdispidNamedArgs = twice;
    UINT argError = 99;
    EXPECT_EQ(threeD.Invoke(281, DISPATCH_METHOD, &params, nullptr, nullptr, &argError),
              DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(argError, 1u);

    // A put whose only named argument is not DISPID_PROPERTYPUT is refused, with argError pointing
    // at that argument.
    DISPID unknown[1] = {7};
    CComVariant value(LONG{3});
    DISPPARAMS put{&value, unknown, 1, 1};
    EXPECT_EQ(scatter.Invoke(40, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, &argError),
              DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(argError, 0u);
}

TEST_F(DispatcherTest, ArgumentsConvertToTheDeclaredTypes) {
    EXPECT_EQ(Put(scatter, 76, CComVariant(LONG{7})), S_OK); // short from long
    EXPECT_EQ(view.highlightedSize, 7);
    // A VARIANT_BOOL put stores VARIANT_TRUE for the long 1.
    EXPECT_EQ(Put(threeD, 147, CComVariant(LONG{1})), S_OK); // VARIANT_BOOL from long
    EXPECT_EQ(view.backWalls, VARIANT_TRUE);
    EXPECT_EQ(Put(scatter, 37, CComVariant(1.5)), S_OK); // BSTR from double
    EXPECT_EQ(view.colorBy.ToUtf8(), "1.5");
    EXPECT_EQ(Put(scatter, 40, CComVariant(u"12")), S_OK); // long from BSTR
    EXPECT_EQ(view.panX, 12);
    EXPECT_EQ(Put(scatter, 77, CComVariant(SHORT{2})), S_OK); // enumeration from short
    EXPECT_EQ(view.trendLine, 2);

    // The dispatcher reads through the reference first and then converts the value, so 9 becomes
    // 9.0.
    LONG byReference = 9;
    CComVariant reference;
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &byReference;
    EXPECT_EQ(Put(scatter, 78, reference), S_OK); // double from a long passed by reference
    EXPECT_EQ(view.trendSmooth, 9.0);

    Call item;
    // The index arrives as text "2" and is converted to the declared type before the member runs.
    // The member returns a VT_I4.
    Run(items, DISPID_VALUE, DISPATCH_PROPERTYGET, {CComVariant(u"2")}, item);
    EXPECT_EQ(item.hr, S_OK);
    EXPECT_EQ(item.result.vt, VT_I4);
    EXPECT_EQ(item.result.lVal, 20);
}

TEST_F(DispatcherTest, ValuesComeBackAsTheDeclaredTypes) {
    struct Case {
        const Dispatcher DispatcherTest::*dispatcher;
        DISPID id;
        WORD flags;
        CComVariant expected;
    };
    // colorScale is set here so the get of id 38 can be checked against 64.
    view.colorScale = 64;
    const std::vector<Case> cases = {
        {&DispatcherTest::items, 203, DISPATCH_METHOD, CComVariant(u"Cases")},
        {&DispatcherTest::items, 204, DISPATCH_METHOD | DISPATCH_PROPERTYGET, CComVariant(LONG{3})},
        {&DispatcherTest::items, 206, DISPATCH_METHOD | DISPATCH_PROPERTYGET, CComVariant(LONG{5})},
        {&DispatcherTest::scatter, DISPID_HWND, DISPATCH_PROPERTYGET, CComVariant(LONG{0x1234})},
        {&DispatcherTest::scatter, 38, DISPATCH_PROPERTYGET, CComVariant(LONG{64})},
        {&DispatcherTest::scatter, 78, DISPATCH_PROPERTYGET, CComVariant(0.0)},
        {&DispatcherTest::scatter, 79, DISPATCH_PROPERTYGET, CComVariant(SHORT{0})},
        {&DispatcherTest::threeD, 148, DISPATCH_PROPERTYGET, CComVariant(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Call call;
        Run(this->*c.dispatcher, c.id, c.flags, {}, call);
        EXPECT_EQ(call.hr, S_OK);
        EXPECT_EQ(call.result, c.expected);
    }

    Call newEnum;
    Run(items, DISPID_NEWENUM, DISPATCH_PROPERTYGET, {}, newEnum);
    // DISPID_NEWENUM comes back as a non-null IUnknown.
    ASSERT_EQ(newEnum.result.vt, VT_UNKNOWN);
    EXPECT_NE(newEnum.result.punkVal, nullptr);
}

TEST_F(DispatcherTest, ObjectsKeepTheirReferencesBalanced) {
    TestObject* font = new TestObject();
    EXPECT_EQ(Put(scatter, DISPID_FONT, CComVariant(static_cast<IDispatch*>(font))), S_OK);
    // The put adds the view's reference to the one the test holds from new.
    EXPECT_EQ(font->References(), 2u); // ours and the view's
    {
        Call call;
        Run(scatter, DISPID_FONT, DISPATCH_PROPERTYGET, {}, call);
        ASSERT_EQ(call.result.vt, VT_DISPATCH);
        EXPECT_EQ(call.result.pdispVal, font);
        // The result variant holds a third reference. Destroying the Call at the end of the block
        // drops it, back to 2.
        EXPECT_EQ(font->References(), 3u);
    }
    EXPECT_EQ(font->References(), 2u);

    // An object that answers only IUnknown cannot be a font.
    TestObject* plain = new TestObject(false);
    Call call;
    Run(scatter, DISPID_FONT, DISPATCH_PROPERTYPUT, {CComVariant(static_cast<IUnknown*>(plain))},
        call);
    EXPECT_EQ(call.hr, DISP_E_TYPEMISMATCH);
    // After the refused put, the count is back to 1, so the dispatcher kept no reference to the
    // plain object.
    EXPECT_EQ(plain->References(), 1u);
    plain->Release();

    // Clearing the view's pointer drops its reference, leaving only the test's own.
    view.font = nullptr;
    EXPECT_EQ(font->References(), 1u);
    font->Release();
}

TEST_F(DispatcherTest, OutParametersWriteThroughReferences) {
    view.leftButton = MouseFunction::Pan;

    LONG function = -1;
    CComVariant toLong;
    toLong.vt = VT_BYREF | VT_I4;
    toLong.plVal = &function;
    Call direct;
    // The out parameter sits behind a VT_BYREF | VT_I4 reference, and the member writes 3 through
    // plVal. The method itself returns no value.
    Run(threeD, 282, DISPATCH_METHOD, {CComVariant(LONG{4}), toLong}, direct);
    EXPECT_EQ(direct.hr, S_OK);
    EXPECT_EQ(function, 3);
    EXPECT_EQ(direct.result.vt, VT_EMPTY);

    // Through a VT_BYREF | VT_VARIANT reference, the caller's variant is replaced whole: the old
    // string becomes the VT_I4 value 8.
    CComVariant holder(u"old value");
    CComVariant toVariant;
    toVariant.vt = VT_BYREF | VT_VARIANT;
    toVariant.pvarVal = &holder;
    Call throughVariant;
    Run(threeD, 282, DISPATCH_METHOD, {CComVariant(LONG{0}), toVariant}, throughVariant);
    EXPECT_EQ(throughVariant.hr, S_OK);
    EXPECT_EQ(holder, CComVariant(LONG{8}));

    // A BSTR reference cannot take the long result, so the call fails with argError 0, that
    // argument's position in rgvarg. The test frees the string itself.
    BSTR text = BstrFromUtf8("to be replaced");
    CComVariant toText;
    toText.vt = VT_BYREF | VT_BSTR;
    toText.pbstrVal = &text;
    Call wrongType;
    Run(threeD, 282, DISPATCH_METHOD, {CComVariant(LONG{4}), toText}, wrongType);
    EXPECT_EQ(wrongType.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(wrongType.argError, 0u);
    SysFreeString(text);
}

TEST_F(DispatcherTest, AFailingMemberReportsItsErrorInformation) {
    Call call;
    // A point size of 0 is rejected by the member. With an EXCEPINFO supplied, the result is
    // DISP_E_EXCEPTION and the record's fields come from the member's error.
    Run(scatter, 82, DISPATCH_PROPERTYPUT, {CComVariant(0.0)}, call);
    EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(call.exception.scode, E_INVALIDARG);
    EXPECT_EQ(BstrToUtf8(call.exception.bstrDescription), "Point size must be greater than 0");
    EXPECT_EQ(BstrToUtf8(call.exception.bstrSource), "Orrel.TestView");
    EXPECT_EQ(BstrToUtf8(call.exception.bstrHelpFile), "KvComps.chm");
    EXPECT_EQ(call.exception.dwHelpContext, 42u);
    // The failed put left pointSize at its earlier value.
    EXPECT_EQ(view.pointSize, 1.0);

    CComPtr<IErrorInfo> left;
    // Filling the record took the thread's error object, so none is left to fetch.
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE) << "the record took the thread's error";

    // Without an exception record the caller gets the member's own code, and the error
    // stays on the thread for it.
    CComVariant index(LONG{-1});
    // No exception record or argError pointer is passed here.
    DISPPARAMS params{&index, nullptr, 1, 0};
    CComVariant result;
    EXPECT_EQ(items.Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, &params, &result, nullptr, nullptr),
              E_INVALIDARG);
    // This time the error object stays on the thread for the caller to fetch.
    EXPECT_EQ(GetErrorInfo(0, &left), S_OK);
}

TEST_F(DispatcherTest, TheTestViewBindsEveryMemberOfItsInterfaces) {
    const InterfaceDesc* interfaces[] = {&Iface("IKvDataItems"), &Iface("IKvScatterPlot"),
                                         &Iface("IKvScatterPlot2"), &Iface("IKv3D")};
    // Each of these four interfaces must have a binding for every member, and no binding may be
    // left over.
    for (const InterfaceDesc* iface : interfaces) {
        EXPECT_EQ(MissingBindings(*iface, CTestView::Bindings()), std::vector<std::string>())
            << iface->name;
    }
    EXPECT_EQ(StrayBindings(interfaces, CTestView::Bindings()), std::vector<std::string>());
    // IKvView3 is not covered by the test view's table, so the check reports members for it.
    EXPECT_FALSE(MissingBindings(Iface("IKvView3"), CTestView::Bindings()).empty());
}

TEST_F(DispatcherTest, MissingAndMistypedBindingsAreFound) {
    std::vector<DispatchBinding> table(CTestView::Bindings().begin(), CTestView::Bindings().end());
    // Removing the PropPut binding for id 40 must surface as exactly one missing entry naming
    // PanX.
    std::erase_if(table, [](const DispatchBinding& b) {
        return b.id == 40 && b.kind == MemberKind::PropPut;
    });
    EXPECT_EQ(MissingBindings(Iface("IKvScatterPlot"), table),
              std::vector<std::string>{"IKvScatterPlot::PanX (propput, id 40) has no binding"});

    // A member left unbound fails loudly when called, never quietly.
    Dispatcher partial(Iface("IKvScatterPlot"), table, view);
    Call call;
    Run(partial, 40, DISPATCH_PROPERTYPUT, {CComVariant(LONG{5})}, call);
    EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(call.exception.scode, E_NOTIMPL);
    EXPECT_EQ(BstrToUtf8(call.exception.bstrDescription),
              "IKvScatterPlot::PanX has no implementation");

    // The added binding takes a double where the interface declares another type, so it is
    // reported as mistyped rather than missing.
    table.push_back(BindPut<&PutPanAsDouble>(40));
    EXPECT_EQ(MissingBindings(Iface("IKvScatterPlot"), table),
              std::vector<std::string>{
                  "IKvScatterPlot::PanX (propput, id 40) is bound to a function with other "
                  "parameters"});

    // Id 4242 is declared by no interface. The table already binds 81, so adding it again is
    // reported as a duplicate.
    table.push_back(BindMethod<&CTestView::Jitter>(4242));
    table.push_back(BindMethod<&CTestView::Jitter>(81));
    const InterfaceDesc* scatterOnly[] = {&Iface("IKvScatterPlot")};
    const std::vector<std::string> stray = StrayBindings(scatterOnly, table);
    EXPECT_NE(std::find(stray.begin(), stray.end(),
                        "method id 4242 is bound but no interface declares it"),
              stray.end());
    EXPECT_NE(std::find(stray.begin(), stray.end(), "method id 81 is bound twice"), stray.end());
}

TEST_F(DispatcherTest, InheritedMembersAreServedThroughTheDerivedInterface) {
    // The derived interface serves members it inherits. The name "DATA" resolves through it, and
    // the put reaches view.data.
    Dispatcher scatter2(*OrrelDispatchInterface("IKvScatterPlot2"), CTestView::Bindings(), view);
    std::u16string data = u"DATA";
    LPOLESTR name = data.data();
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(scatter2.GetIDsOfNames(&name, 1, &id), S_OK);
    EXPECT_EQ(Put(scatter2, id, CComVariant(u"Cars Weight MPG")), S_OK);
    EXPECT_EQ(view.data.ToUtf8(), "Cars Weight MPG");
    EXPECT_EQ(MissingBindings(scatter2.Interface(), CTestView::Bindings()),
              std::vector<std::string>());
}

TEST_F(DispatcherTest, AVariantPointerReachesTheCallersVariantWhenPassedByReference) {
    Dispatcher scatter2(*OrrelDispatchInterface("IKvScatterPlot2"), CTestView::Bindings(), view);
    CComVariant names(u"replaced");
    CComVariant reference;
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = &names;
    Call byReference;
    // Member 1013 writes a BSTR array into the caller's variant through the VT_VARIANT reference,
    // with "Volvo" at index 1.
    Run(scatter2, 1013, DISPATCH_METHOD, {CComVariant(LONG{0}), reference}, byReference);
    EXPECT_EQ(byReference.hr, S_OK);
    ASSERT_EQ(names.vt, VT_ARRAY | VT_BSTR);
    LONG index = 1;
    CComBSTR second;
    ASSERT_EQ(SafeArrayGetElement(names.parray, &index, &second), S_OK);
    EXPECT_EQ(second.ToUtf8(), "Volvo");

    // Passed by value, the member works on a copy and the caller's variant stays.
    CComVariant byValueArgument(u"kept");
    Call byValue;
    // Passed by value, the member works on a copy, so the caller's variant must still hold "kept".
    Run(scatter2, 1013, DISPATCH_METHOD, {CComVariant(LONG{1}), byValueArgument}, byValue);
    EXPECT_EQ(byValue.hr, S_OK);
    EXPECT_EQ(byValueArgument, CComVariant(u"kept"));

    // The array goes back in as an ordering.
    Call ordering;
    // Member 1014 takes that array back and stores it in xCategoryOrdering, joined with spaces.
    Run(scatter2, 1014, DISPATCH_METHOD, {CComVariant(LONG{0}), names}, ordering);
    EXPECT_EQ(ordering.hr, S_OK);
    EXPECT_EQ(view.xCategoryOrdering.ToUtf8(), "Ford Volvo");
}

TEST_F(DispatcherTest, ATableOfAnotherClassIsRefused) {
    struct Other {
        HRESULT Count(LONG* n) {
            *n = 0;
            return S_OK;
        }
    };
    // The table binds member functions of Other, not CTestView, so building a dispatcher over a
    // CTestView must throw std::logic_error.
    static constexpr DispatchBinding kOther[] = {BindGet<&Other::Count>(206)};
    EXPECT_THROW(Dispatcher(Iface("IKvDataItems"), kOther, view), std::logic_error);
}

} // namespace
