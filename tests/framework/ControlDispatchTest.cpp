// The dispatch faces of the control base: every member bound once, names resolved and
// cached, and the data items collection with its enumerator.
#include "host/control/KvPictureObject.h"
#include "platform/com/EnumVariant.h"
#include "platform/com/TypeLib.h"
#include "platform/typelib/OrrelLib.h"
#include "tests/framework/ControlFixture.h"

namespace {

// MissingBindings lists the members of an interface that have no binding, so an empty list means
// each member is bound. StrayBindings lists bindings that belong to none of the given interfaces.
// The view faces and the 3D store are each checked both ways.
TEST(BaseBindings, EveryMemberOfTheBaseInterfacesIsBoundOnce) {
    for (const char* name : {"IKvView4", "IKvView3", "IKvPicture", "IKvDataBrowser"}) {
        const InterfaceDesc* iface = OrrelDispatchInterface(name);
        ASSERT_NE(iface, nullptr) << name;
        EXPECT_EQ(MissingBindings(*iface, CKvBaseCOM::View4Bindings()), std::vector<std::string>{})
            << name;
    }
    const InterfaceDesc* faces[] = {OrrelDispatchInterface("IKvView4"),
                                    OrrelDispatchInterface("IKvPicture"),
                                    OrrelDispatchInterface("IKvDataBrowser")};
    EXPECT_EQ(StrayBindings(faces, CKvBaseCOM::View4Bindings()), std::vector<std::string>{});

    const InterfaceDesc* store[] = {OrrelDispatchInterface("IKv3D"),
                                    OrrelDispatchInterface("IKv3DLighting"),
                                    OrrelDispatchInterface("IKvCalculatedMeasure")};
    for (const InterfaceDesc* iface : store) {
        EXPECT_EQ(MissingBindings(*iface, CKvBaseCOM::Store3DBindings()),
                  std::vector<std::string>{})
            << iface->name;
    }
    EXPECT_EQ(StrayBindings(store, CKvBaseCOM::Store3DBindings()), std::vector<std::string>{});
}

// Name lookup ignores case, so both spellings give 257, and a name no member has yields
// DISP_E_UNKNOWNNAME.
TEST_F(ControlTest, NamesResolveWithoutRegardToCaseAndUnknownNamesFail) {
    CComBSTR upper = CComBSTR::FromUtf8("SELECTORSHAPE");
    CComBSTR lower = CComBSTR::FromUtf8("selectorshape");
    CComBSTR unknown = CComBSTR::FromUtf8("NoSuchMember");
    DISPID id = 0;
    LPOLESTR names[] = {upper.m_str};
    EXPECT_EQ(dispatch()->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 257);
    names[0] = lower.m_str;
    id = 0;
    EXPECT_EQ(dispatch()->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 257);
    names[0] = unknown.m_str;
    EXPECT_EQ(dispatch()->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);

    // A member with its parameters, as named arguments are resolved.
    CComBSTR command = CComBSTR::FromUtf8("command");
    CComBSTR option = CComBSTR::FromUtf8("IOPT2");
    LPOLESTR withParameter[] = {command.m_str, option.m_str};
    DISPID ids[2] = {};
    EXPECT_EQ(dispatch()->GetIDsOfNames(IID_NULL, withParameter, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 113);
    EXPECT_EQ(ids[1], 3);
}

// The name of a dispatch object's type information, and its kind.
std::string TypeNameOf(IDispatch* object) {
    // Besides the name, this checks the argument rules: there is one type info, null out-pointers
    // give E_POINTER, and index 1 gives DISP_E_BADINDEX. The name comes from the documentation of
    // MEMBERID_NIL, which is the type's own name.
    UINT count = 9;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(object->GetTypeInfoCount(nullptr), E_POINTER);
    EXPECT_EQ(object->GetTypeInfo(0, 0, nullptr), E_POINTER);
    CComPtr<ITypeInfo> none;
    EXPECT_EQ(object->GetTypeInfo(1, 0, &none), DISP_E_BADINDEX);
    CComPtr<ITypeInfo> info;
    EXPECT_EQ(object->GetTypeInfo(0, 0, &info), S_OK);
    if (!info) {
        return {};
    }
    TYPEATTR* attr = nullptr;
    EXPECT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    info->ReleaseTypeAttr(attr);
    CComBSTR name;
    EXPECT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    return name.ToUtf8();
}

// Reads property `id` of `object` through the object's own type information.
CComVariant GetThroughTypeInfo(IDispatch* object, DISPID id) {
    // ITypeInfo::Invoke calls the property through the object's interface table, so this only
    // works if the type info describes the object's actual layout.
    CComPtr<ITypeInfo> info;
    EXPECT_EQ(object->GetTypeInfo(0, 0, &info), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant value;
    EXPECT_EQ(info->Invoke(static_cast<IUnknown*>(object), id, DISPATCH_PROPERTYGET, &none, &value,
                           nullptr, nullptr),
              S_OK);
    return value;
}

// Each face names its own interface. Reading a property through its type info gives the value that
// was put, and for the 3-by-2 picture, member 1 answers 3.
TEST_F(ControlTest, EveryFaceHandsOutTheTypeInformationOfItsInterface) {
    EXPECT_EQ(TypeNameOf(dispatch()), "IKvView4");
    ASSERT_EQ(put("SelectorShape", CComVariant(LONG{2})), S_OK);
    EXPECT_EQ(GetThroughTypeInfo(dispatch(), 257).lVal, 2);

    CComPtr<IDispatch> items;
    ASSERT_EQ(control->ItemsAt(5, 5, &items), S_OK);
    EXPECT_EQ(TypeNameOf(items), "IKvDataItems");
    EXPECT_EQ(GetThroughTypeInfo(items, 206).lVal, 0);

    CComPtr<IKvPictureDisp> picture;
    ASSERT_EQ(KvPictureObject::Create(KvImage{3, 2, std::vector<std::uint32_t>(6)}, false,
                                      GUID_NULL, &picture),
              S_OK);
    EXPECT_EQ(TypeNameOf(picture), "IKvPictureDisp");
    EXPECT_EQ(GetThroughTypeInfo(picture, 1).lVal, 3);
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(picture->GetTypeInfo(0, 0, &info), S_OK);
    CComPtr<ITypeLib> library;
    ASSERT_EQ(info->GetContainingTypeLib(&library, nullptr), S_OK);
    CComBSTR name;
    ASSERT_EQ(library->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(name.ToUtf8(), "KvPictureLib");
}

TEST_F(ControlTest, TheViewFacesAreOneInterfacePart) {
    // All four view IIDs must give back the same pointer. Each reference is released at once
    // because only the pointer values are compared.
    void* faces[4] = {};
    const IID* iids[] = {&IID_IKvView, &IID_IKvView2, &IID_IKvView3, &IID_IKvView4};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(control->QueryInterface(*iids[i], &faces[i]), S_OK);
        static_cast<IUnknown*>(faces[i])->Release();
        EXPECT_EQ(faces[i], faces[0]);
    }
}

TEST_F(ControlTest, PictureAndBrowserMembersDispatchAsTheirOwnInterfaces) {
    CComBSTR name = CComBSTR::FromUtf8("BrowserComponent");
    LPOLESTR names[] = {name.m_str};
    DISPID id = 0;
    // FaceDispatcher serves one named interface. Its member resolves to 324, and a property put
    // must pass DISPID_PROPERTYPUT as the named argument.
    EXPECT_EQ(control->FaceDispatcher("IKvDataBrowser").GetIDsOfNames(names, 1, &id), S_OK);
    EXPECT_EQ(id, 324);
    CComVariant value(u"Acme.Browser");
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &putId, 1, 1};
    EXPECT_EQ(control->FaceDispatcher("IKvDataBrowser")
                  .Invoke(324, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(getText("BrowserComponent"), "Acme.Browser");

    // Without a view there is no picture, and the picture cannot be set.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // With no view there is no picture, so reading it through the picture face fails with E_FAIL.
    CComVariant picture;
    EXPECT_EQ(control->FaceDispatcher("IKvPicture")
                  .Invoke(DISPID_PICTURE, DISPATCH_PROPERTYGET, &none, &picture, nullptr, nullptr),
              E_FAIL);
}

// Calls a member of a dispatch object by name.
HRESULT callOn(IDispatch* object, const char* member, WORD flags, std::vector<CComVariant> args,
               CComVariant* result) {
    CComBSTR text = CComBSTR::FromUtf8(member);
    LPOLESTR names[] = {text.m_str};
    DISPID id = 0;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(hr)) {
        return hr;
    }
    // DISPPARAMS expects arguments in reverse order, so the list is copied back to front. When
    // Invoke reports DISP_E_EXCEPTION, the code inside the exception info is returned instead.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    EXCEPINFO exception{};
    result->Clear();
    hr = object->Invoke(id, IID_NULL, 0, flags, &params, result, &exception, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        hr = exception.scode;
    }
    ClearExcepInfo(&exception);
    return hr;
}

// The point (25, 5) covers rows 2 and 7 of Cars. Count is 2, FirstIndex is the lowest row, 2, and
// Item counts from 0, so Item(1) is 7 and Item(2) is out of range.
TEST_F(ControlTest, ItemsAtAnswersTheRowsUnderAPointAsACollection) {
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    CComVariant items;
    ASSERT_EQ(
        call("ItemsAt", DISPATCH_METHOD, {CComVariant(LONG{25}), CComVariant(LONG{5})}, &items),
        S_OK);
    ASSERT_EQ(items.vt, VT_DISPATCH);
    IDispatch* collection = items.pdispVal;

    CComVariant value;
    EXPECT_EQ(callOn(collection, "Count", DISPATCH_PROPERTYGET, {}, &value), S_OK);
    EXPECT_EQ(value.lVal, 2);
    EXPECT_EQ(callOn(collection, "TableName", DISPATCH_METHOD, {}, &value), S_OK);
    EXPECT_EQ(BstrToUtf8(value.bstrVal), "Cars");
    EXPECT_EQ(callOn(collection, "FirstIndex", DISPATCH_METHOD, {}, &value), S_OK);
    EXPECT_EQ(value.lVal, 2);
    EXPECT_EQ(callOn(collection, "Item", DISPATCH_PROPERTYGET, {CComVariant(LONG{1})}, &value),
              S_OK);
    EXPECT_EQ(value.lVal, 7);
    EXPECT_EQ(callOn(collection, "Item", DISPATCH_PROPERTYGET, {CComVariant(LONG{2})}, &value),
              E_INVALIDARG);

    // _NewEnum is read as a property and GetEnum is called as a method, and both give an
    // enumerator. Asking for 3 rows fetches only 2 and returns S_FALSE.
    for (const char* member : {"_NewEnum", "GetEnum"}) {
        CComVariant enumerator;
        ASSERT_EQ(
            callOn(collection, member,
                   std::string_view(member) == "_NewEnum" ? DISPATCH_PROPERTYGET : DISPATCH_METHOD,
                   {}, &enumerator),
            S_OK)
            << member;
        CComPtr<IEnumVARIANT> rows;
        ASSERT_EQ(
            enumerator.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&rows)),
            S_OK);
        VARIANT got[3];
        ULONG fetched = 0;
        EXPECT_EQ(rows->Next(3, got, &fetched), S_FALSE);
        ASSERT_EQ(fetched, 2u);
        EXPECT_EQ(got[0].lVal, 2);
        EXPECT_EQ(got[1].lVal, 7);
        VariantClear(&got[0]);
        VariantClear(&got[1]);
    }
}

// With no view the collection is empty: Count answers 0 and FirstIndex answers -1.
TEST_F(ControlTest, ItemsAtWithoutAViewIsAnEmptyCollection) {
    CComPtr<IDispatch> items;
    ASSERT_EQ(control->ItemsAt(5, 5, &items), S_OK);
    CComVariant value;
    EXPECT_EQ(callOn(items, "Count", DISPATCH_PROPERTYGET, {}, &value), S_OK);
    EXPECT_EQ(value.lVal, 0);
    EXPECT_EQ(callOn(items, "FirstIndex", DISPATCH_METHOD, {}, &value), S_OK);
    EXPECT_EQ(value.lVal, -1);
}

} // namespace
