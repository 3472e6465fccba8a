// The scatter plot's dispatch faces hand out the type information of their interfaces, and a
// host that reads the control through it reaches the control's members.
#include "platform/atl/CComObject.h"
#include "platform/com/TypeLib.h"
#include "scatter/CScatter.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Creates the scatter control through CComObject and returns it as IUnknown. A failed creation is
// recorded as a test failure and yields an empty pointer, which each test stops on with
// ASSERT_TRUE.
CComPtr<IUnknown> MakeScatter() {
    CComObject<CScatter>* object = nullptr;
    EXPECT_EQ(CComObject<CScatter>::CreateInstance(&object), S_OK);
    CComPtr<IUnknown> unknown;
    if (object != nullptr) {
        // This QueryInterface adds the reference that the returned CComPtr holds, because ATL's
        // CreateInstance hands back an object with no references.
        object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    }
    return unknown;
}

// Asks the control for the given interface as IDispatch, checks that it reports exactly one type
// info, and returns that type info's own name. Any missing pointer gives an empty string, which
// then fails the caller's comparison.
std::string TypeNameThrough(IUnknown* control, const IID& face) {
    CComPtr<IDispatch> dispatch;
    EXPECT_EQ(control->QueryInterface(face, reinterpret_cast<void**>(&dispatch)), S_OK);
    if (!dispatch) {
        return {};
    }
    UINT count = 0;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    CComPtr<ITypeInfo> info;
    EXPECT_EQ(dispatch->GetTypeInfo(0, 0, &info), S_OK);
    if (!info) {
        return {};
    }
    CComBSTR name;
    // MEMBERID_NIL asks for the documentation of the type itself rather than of one of its
    // members.
    EXPECT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    return name.ToUtf8();
}

TEST(ScatterTypeInfo, EachFaceNamesItsInterface) {
    CComPtr<IUnknown> control = MakeScatter();
    ASSERT_TRUE(control);
    // Plain IDispatch and the older scatter interface both hand out the newer scatter interface's
    // type info, and the view face hands out its own newer one.
    EXPECT_EQ(TypeNameThrough(control, IID_IDispatch), "IKvScatterPlot2");
    EXPECT_EQ(TypeNameThrough(control, IID_IKvScatterPlot), "IKvScatterPlot2");
    EXPECT_EQ(TypeNameThrough(control, IID_IKvView3), "IKvView4");
}

TEST(ScatterTypeInfo, MembersAreReachedThroughTheTypeInformation) {
    CComPtr<IUnknown> control = MakeScatter();
    ASSERT_TRUE(control);
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(dispatch->GetTypeInfo(0, 0, &info), S_OK);

    // The control's names and the type information's agree.
    CComBSTR name = CComBSTR::FromUtf8("xjitters");
    LPOLESTR names[] = {name.m_str};
    DISPID fromControl = 0, fromInfo = 0;
    // The type info's GetIDsOfNames takes no IID or locale, unlike the IDispatch form, but both
    // must map the name to one DISPID.
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &fromControl), S_OK);
    ASSERT_EQ(info->GetIDsOfNames(names, 1, &fromInfo), S_OK);
    EXPECT_EQ(fromInfo, fromControl);

    CComVariant jitters(SHORT{2});
    DISPID putId = DISPID_PROPERTYPUT;
    // A property put names its single argument DISPID_PROPERTYPUT, as Automation requires.
    DISPPARAMS put{&jitters, &putId, 1, 1};
    // ITypeInfo::Invoke calls the member on the instance passed first, so this put goes through
    // the type information to the control itself.
    ASSERT_EQ(
        info->Invoke(control.p, fromInfo, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr),
        S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant value;
    // Reading the value back through the control's own Invoke shows that the put reached the same
    // member: the short 2 returns as VT_I2.
    ASSERT_EQ(dispatch->Invoke(fromControl, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value,
                               nullptr, nullptr),
              S_OK);
    EXPECT_EQ(value.vt, VT_I2);
    EXPECT_EQ(value.iVal, 2);
}

} // namespace
