// The type-information holder of a class's IDispatch, and IProvideClassInfo2 on a small
// class, over the process's OrrelLib library.
#include "platform/atl/CComObject.h"
#include "platform/atl/CComObjectRootEx.h"
#include "platform/atl/CComTypeInfoHolder.h"
#include "platform/atl/IProvideClassInfo2Impl.h"
#include "platform/atl/InterfaceMap.h"
#include "platform/typelib/OrrelGuids.h"
#include "platform/typelib/OrrelTypeLib.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Shared by every test in the suite, so SetUp resets both before each test.
int gLoads = 0;
HRESULT gLoadFailure = S_OK;

// OrrelLib, counting the calls, or the failure set in gLoadFailure.
HRESULT CountingLoader(ITypeLib** library) {
    // Failed calls are counted too, which is how a retry after failure shows up as a second load.
    ++gLoads;
    if (FAILED(gLoadFailure)) {
        *library = nullptr;
        return gLoadFailure;
    }
    // Any other time the real library is loaded.
    return OrrelTypeLib(library);
}

// MEMBERID_NIL asks for the type's own name; the other outputs are null because they are not
// needed.
std::string NameOf(ITypeInfo* type) {
    CComBSTR name;
    EXPECT_EQ(type->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    return name.ToUtf8();
}

class TypeInfoHolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLoads = 0;
        gLoadFailure = S_OK;
    }
};

// Index 0 through GetTypeInfo and GetTI must give the same cached pointer from a single load.
TEST_F(TypeInfoHolderTest, TheTypeInformationIsLoadedOnceAndIsIndexZeroOnly) {
    CComTypeInfoHolder holder(IID_IKvView4, &CountingLoader);
    CComPtr<ITypeInfo> first, second;
    ASSERT_EQ(holder.GetTypeInfo(0, 0, &first), S_OK);
    ASSERT_EQ(holder.GetTI(&second), S_OK);
    EXPECT_EQ(first.p, second.p);
    EXPECT_EQ(NameOf(first), "IKvView4");
    EXPECT_EQ(gLoads, 1);

    // A non-null value that is never dereferenced, so the test can see that a bad index clears the
    // output.
    ITypeInfo* none = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(holder.GetTypeInfo(1, 0, &none), DISP_E_BADINDEX);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(holder.GetTypeInfo(0, 0, nullptr), E_POINTER);
    EXPECT_EQ(holder.GetTI(nullptr), E_POINTER);
}

// A failure is not cached: the next call loads again, which makes gLoads 2.
TEST_F(TypeInfoHolderTest, AFailedLoadIsReportedAndTriedAgain) {
    CComTypeInfoHolder holder(IID_IKvView4, &CountingLoader);
    gLoadFailure = E_OUTOFMEMORY;
    CComPtr<ITypeInfo> info;
    EXPECT_EQ(holder.GetTI(&info), E_OUTOFMEMORY);
    EXPECT_FALSE(info);
    gLoadFailure = S_OK;
    EXPECT_EQ(holder.GetTI(&info), S_OK);
    EXPECT_EQ(gLoads, 2);

    // A GUID the library does not hold.
    CComTypeInfoHolder stranger(GUID_NULL, &CountingLoader);
    // The library loads, but the lookup of the GUID fails, and the output stays empty.
    EXPECT_EQ(stranger.GetTI(&info), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_FALSE(info);
}

// The holder's answer, both result code and ids, must match what the type information itself gives
// for the same names.
TEST_F(TypeInfoHolderTest, NamesResolveThroughTheTypeInformationAndTheCache) {
    CComTypeInfoHolder holder(IID_IKvView4, &CountingLoader);
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(holder.GetTI(&info), S_OK);
    struct Case {
        // The first name is a member; any following names are its parameters.
        std::vector<std::u16string> names;
    };
    const Case cases[] = {
        {{u"SelectorShape"}},
        {{u"SELECTORSHAPE"}}, // cached under the first spelling
        {{u"VuGet_FieldName", u"lFieldIdx", u"lTableIdx"}},
        {{u"Command", u"iopt2"}},
        {{u"NoSuchMember"}},
        {{u"Command", u"NoSuchParameter"}},
    };
    for (const Case& c : cases) {
        // Copied so the names are writable as LPOLESTR needs; texts is not resized afterward, so
        // the data() pointers stay valid.
        std::vector<std::u16string> texts = c.names;
        std::vector<LPOLESTR> names;
        for (std::u16string& text : texts) {
            names.push_back(text.data());
        }
        const auto count = static_cast<UINT>(names.size());
        std::vector<DISPID> expected(count), actual(count);
        // Comparing the result codes too means unknown members and parameters must fail the same
        // way through the holder.
        EXPECT_EQ(holder.GetIDsOfNames(names.data(), count, actual.data()),
                  info->GetIDsOfNames(names.data(), count, expected.data()));
        EXPECT_EQ(actual, expected);
    }
    LPOLESTR none[] = {nullptr};
    DISPID id = 0;
    EXPECT_EQ(holder.GetIDsOfNames(nullptr, 1, &id), E_POINTER);
    EXPECT_EQ(holder.GetIDsOfNames(none, 1, nullptr), E_POINTER);
    // Every lookup, cached or not, used the one load made by GetTI above.
    EXPECT_EQ(gLoads, 1);
}

// The smallest class that tells its class and its source interface.
template <const IID* psrcid>
class CInfoWidget : public IProvideClassInfo2Impl<&CLSID_KvScatterPlotTool, psrcid, &OrrelTypeLib>,
                    public CComObjectRootEx<CComSingleThreadModel> {
public:
    // Both entries are answered by the one IProvideClassInfo2Impl base.
    BEGIN_COM_MAP(CInfoWidget)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()
};

// Creates the object through CComObject and returns it as IUnknown, with the CComPtr holding the
// reference the query added.
template <class T>
CComPtr<IUnknown> Make() {
    CComObject<T>* object = nullptr;
    EXPECT_EQ(CComObject<T>::CreateInstance(&object), S_OK);
    CComPtr<IUnknown> unknown;
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    return unknown;
}

TEST(ProvideClassInfo2, AnObjectTellsItsClassAndItsSourceInterface) {
    CComPtr<IUnknown> widget = Make<CInfoWidget<&IID_IKvEventSource>>();
    CComPtr<IProvideClassInfo> info;
    ASSERT_EQ(widget.QueryInterface(&info.p), S_OK);
    CComPtr<ITypeInfo> type;
    ASSERT_EQ(info->GetClassInfo(&type), S_OK);
    EXPECT_EQ(NameOf(type), "KvScatterPlotTool");
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(type->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    EXPECT_EQ(attr->guid, CLSID_KvScatterPlotTool);
    // Each GetTypeAttr must be paired with ReleaseTypeAttr.
    type->ReleaseTypeAttr(attr);
    EXPECT_EQ(info->GetClassInfo(nullptr), E_POINTER);

    CComPtr<IProvideClassInfo2> info2;
    ASSERT_EQ(widget.QueryInterface(&info2.p), S_OK);
    GUID source{};
    EXPECT_EQ(info2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, IID_IKvEventSource);
    // An unknown kind fails and clears the output, which held IID_IKvEventSource from the call
    // before.
    EXPECT_EQ(info2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID + 1, &source), E_INVALIDARG);
    EXPECT_EQ(source, GUID_NULL);
    EXPECT_EQ(info2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, nullptr), E_POINTER);
}

TEST(ProvideClassInfo2, AClassWithoutASourceInterfaceSaysSo) {
    // A null template argument means the class has no source interface.
    CComPtr<IUnknown> widget = Make<CInfoWidget<nullptr>>();
    CComPtr<IProvideClassInfo2> info2;
    ASSERT_EQ(widget.QueryInterface(&info2.p), S_OK);
    // Starts non-null so the test can see it cleared to GUID_NULL.
    GUID source = IID_IKvEventSource;
    EXPECT_EQ(info2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), E_FAIL);
    EXPECT_EQ(source, GUID_NULL);
}

} // namespace
