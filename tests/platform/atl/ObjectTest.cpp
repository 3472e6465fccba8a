/*
 * Checks the object templates against a widget with a chained interface map, a plain class and an
 * outer class that aggregates the widget. The tests query interfaces, follow the COM identity
 * rule, read the counts returned by AddRef and Release, and watch TestCounters and the module lock
 * count to see when objects are built, finalised and deleted. COuter drives the aggregation path:
 * its FinalConstruct creates the inner widget with the outer's IUnknown, its map forwards two
 * interfaces to that inner object, and FinalRelease lets it go.
 */
#include "platform/atl/CComAggObject.h"
#include "platform/atl/CComObject.h"
#include "tests/platform/atl/ModuleFixture.h"

#include <gtest/gtest.h>

namespace {

using ObjectTest = ModuleFixture;

// Uses EXPECT rather than ASSERT because gtest's fatal assertions can only appear in functions
// returning void; on failure the returned pointer is empty.
CComPtr<IUnknown> MakeWidget() {
    CComPtr<IUnknown> widget;
    EXPECT_EQ(CTestWidget::CreateInstance(&widget), S_OK);
    return widget;
}

// Queries object for Q through Q::kIid and records a failure, without aborting the test, if the
// interface is missing.
template <class Q>
CComPtr<Q> Query(IUnknown* object) {
    CComPtr<Q> found;
    EXPECT_EQ(object->QueryInterface(Q::kIid, reinterpret_cast<void**>(&found)), S_OK);
    return found;
}

TEST_F(ObjectTest, EveryMapEntryAnswersAndIdentityIsTheFirst) {
    CComPtr<IUnknown> widget = MakeWidget();
    ASSERT_TRUE(widget);
    const IID* entries[] = {&IID_IShape,        &IID_IShapeAlias,
                            &IID_IColour,       &IID_ISupportErrorInfo,
                            &IID_IObjectSafety, &IID_IConnectionPointContainer,
                            &IID_IBaseThing};
    // For each entry, querying the part back for IUnknown must give the widget's own pointer, so
    // every interface leads to one identity.
    for (const IID* iid : entries) {
        CComPtr<IUnknown> part;
        ASSERT_EQ(widget->QueryInterface(*iid, reinterpret_cast<void**>(&part)), S_OK)
            << iid->ToString();
        CComPtr<IUnknown> identity;
        ASSERT_EQ(part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity.p, widget.p) << "IUnknown through " << iid->ToString();
    }
    EXPECT_EQ(widget.p, static_cast<IUnknown*>(Query<IShape>(widget).p))
        << "IUnknown is the first entry's interface";

    EXPECT_EQ(Query<IShape>(widget)->Sides(), 4);
    EXPECT_EQ(Query<IColour>(widget)->Rgb(), 0xFF8000);
    EXPECT_EQ(Query<IBaseThing>(widget)->Answer(), 42) << "found through the chained map";

    CComPtr<IUnknown> alias;
    ASSERT_EQ(widget->QueryInterface(IID_IShapeAlias, reinterpret_cast<void**>(&alias)), S_OK);
    EXPECT_EQ(alias.p, static_cast<IUnknown*>(Query<IShape>(widget).p))
        << "a second IID on the same part, and the first of two entries for it";
}

TEST_F(ObjectTest, AnInterfaceNotInTheMapIsRefused) {
    CComPtr<IUnknown> widget = MakeWidget();
    for (const IID* iid : {&IID_IDispatch, &IID_IPersist, &IID_IClassFactory}) {
        // The out pointer starts non-null so the check below proves that a refused query clears
        // it.
        void* none = &module;
        EXPECT_EQ(widget->QueryInterface(*iid, &none), E_NOINTERFACE);
        EXPECT_EQ(none, nullptr);
    }
    EXPECT_EQ(widget->QueryInterface(IID_IShape, nullptr), E_POINTER);
}

TEST_F(ObjectTest, CountsAndDeletesAtZero) {
    CComObject<CTestWidget>* raw = nullptr;
    ASSERT_EQ(CComObject<CTestWidget>::CreateInstance(&raw), S_OK);
    EXPECT_EQ(TestCounters::live, 1);
    EXPECT_EQ(module.GetLockCount(), 1) << "a live object holds the server";
    EXPECT_EQ(raw->AddRef(), 1u) << "a new object starts at 0";
    IShape* shape = nullptr;
    // The query adds one reference, taking the count from 1 to 2, so the next AddRef through the
    // interface returns 3.
    ASSERT_EQ(raw->QueryInterface(IID_IShape, reinterpret_cast<void**>(&shape)), S_OK);
    EXPECT_EQ(shape->AddRef(), 3u) << "every interface counts on the one object";
    EXPECT_EQ(shape->Release(), 2u);
    EXPECT_EQ(shape->Release(), 1u);
    EXPECT_EQ(TestCounters::finalReleases, 0);
    // Dropping the last reference deletes the object: FinalRelease runs once, the live count and
    // module lock fall to 0, and the DLL may unload.
    EXPECT_EQ(raw->Release(), 0u);
    EXPECT_EQ(TestCounters::live, 0);
    EXPECT_EQ(TestCounters::finalReleases, 1);
    EXPECT_EQ(module.GetLockCount(), 0);
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
}

TEST_F(ObjectTest, FailedFinalConstructLeavesNothing) {
    // Makes the widget's FinalConstruct fail with this code; both creation routes below must
    // return it and leave nothing behind.
    TestCounters::failConstruct = E_OUTOFMEMORY;
    CComObject<CTestWidget>* raw = nullptr;
    EXPECT_EQ(CComObject<CTestWidget>::CreateInstance(&raw), E_OUTOFMEMORY);
    EXPECT_EQ(raw, nullptr);
    CComPtr<IShape> shape;
    EXPECT_EQ(CTestWidget::CreateInstance(&shape), E_OUTOFMEMORY);
    EXPECT_FALSE(shape);
    EXPECT_EQ(TestCounters::live, 0);
    EXPECT_EQ(TestCounters::finalReleases, 2) << "FinalRelease undoes a partial construction";
    EXPECT_EQ(module.GetLockCount(), 0);
}

// An outer object that aggregates a widget and passes on its shape and colour.
class COuter : public IBaseThing, public CComObjectRootEx<CComSingleThreadModel> {
public:
    // IBaseThing is the outer's own; queries for IShape and IColour are handed to the inner object
    // held in m_inner.
    BEGIN_COM_MAP(COuter)
    COM_INTERFACE_ENTRY(IBaseThing)
    COM_INTERFACE_ENTRY_AGGREGATE(IID_IShape, m_inner)
    COM_INTERFACE_ENTRY_AGGREGATE(IID_IColour, m_inner)
    END_COM_MAP()

    HRESULT FinalConstruct() {
        // The outer passes its own IUnknown, so the inner delegates to it; an aggregated object
        // may only be asked for IUnknown, as AggregatedCreationOnlyGivesIUnknown checks.
        return CTestWidget::_CreatorClass::CreateInstance(GetUnknown(), IID_IUnknown,
                                                          reinterpret_cast<void**>(&m_inner));
    }
    // Releasing the inner when the outer is finalised is what brings TestCounters::live back to 0.
    void FinalRelease() { m_inner.Release(); }

    // Returns 7 so a test can tell the outer's IBaseThing from the widget's, which answers 42.
    int Answer() override { return 7; }

    // Holds the inner object's non-delegating IUnknown; querying it answers from the inner itself,
    // not the outer.
    CComPtr<IUnknown> m_inner;
};

TEST_F(ObjectTest, AggregatedObjectSpeaksForTheOuter) {
    CComObject<COuter>* outer = nullptr;
    ASSERT_EQ(CComObject<COuter>::CreateInstance(&outer), S_OK);
    // The outer was created with a count of 0; this CComPtr takes the first reference, and
    // releasing it last destroys the outer and its inner.
    CComPtr<IUnknown> outerUnknown(outer->GetUnknown());
    EXPECT_EQ(TestCounters::live, 1) << "the inner widget";
    EXPECT_EQ(module.GetLockCount(), 2) << "outer and inner both hold the server";

    CComPtr<IShape> shape = Query<IShape>(outerUnknown);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->Sides(), 4) << "the inner's interface, seen through the outer";
    CComPtr<IColour> colour = Query<IColour>(outerUnknown);
    EXPECT_EQ(colour->Rgb(), 0xFF8000);

    CComPtr<IUnknown> identity = Query<IUnknown>(shape);
    EXPECT_EQ(identity.p, outerUnknown.p) << "the inner's IUnknown is the outer's";
    CComPtr<IBaseThing> thing = Query<IBaseThing>(shape);
    EXPECT_EQ(thing->Answer(), 7) << "asked of the inner, answered by the outer's map";
    CComPtr<IColour> colourFromShape = Query<IColour>(shape);
    EXPECT_EQ(colourFromShape.p, colour.p);

    // The count the outer reports is compared with the count after an AddRef through the inner's
    // IShape: one higher means both reach the same counter.
    const ULONG outerCount = outer->AddRef();
    EXPECT_EQ(shape->AddRef(), outerCount + 1) << "the inner counts on the outer";
    shape->Release();
    outer->Release();

    // Every reference is dropped, the outer's own last; only then does the outer finalise and
    // release its inner.
    shape.Release();
    colour.Release();
    colourFromShape.Release();
    thing.Release();
    identity.Release();
    outerUnknown.Release();
    EXPECT_EQ(TestCounters::live, 0) << "the outer released its inner";
    EXPECT_EQ(TestCounters::finalReleases, 1);
}

TEST_F(ObjectTest, AggregatedCreationOnlyGivesIUnknown) {
    CComObject<COuter>* outer = nullptr;
    ASSERT_EQ(CComObject<COuter>::CreateInstance(&outer), S_OK);
    // Takes the first reference so the Release at the end destroys the outer.
    outer->AddRef();

    // Non-null start value so the test can see each refused creation clear it.
    void* object = &module;
    EXPECT_EQ(CTestWidget::_CreatorClass::CreateInstance(outer->GetUnknown(), IID_IShape, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CTestPlain::_CreatorClass::CreateInstance(outer->GetUnknown(), IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION)
        << "a class declared not aggregatable";
    EXPECT_EQ(module.CreateInstance(CLSID_TestWidget, outer->GetUnknown(), IID_IShape, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(TestCounters::live, 1) << "only the outer's own inner";

    outer->Release();
}

TEST_F(ObjectTest, InnerNonDelegatingUnknownCountsOnlyItself) {
    CComObject<COuter>* outer = nullptr;
    ASSERT_EQ(CComObject<COuter>::CreateInstance(&outer), S_OK);
    outer->AddRef();
    // A raw copy of the inner's non-delegating IUnknown; m_inner keeps the reference, so its count
    // is already 1.
    IUnknown* inner = outer->m_inner;
    EXPECT_EQ(inner->AddRef(), 2u) << "the aggregate's own count";
    EXPECT_EQ(inner->Release(), 1u);
    CComPtr<IUnknown> self;
    ASSERT_EQ(inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&self)), S_OK);
    EXPECT_EQ(self.p, inner) << "the non-delegating IUnknown answers for itself";
    self.Release();
    outer->Release();
}

TEST_F(ObjectTest, SafetyOptionsForInterfacesTheObjectHas) {
    CComPtr<IUnknown> widget = MakeWidget();
    CComPtr<IObjectSafety> safety = Query<IObjectSafety>(widget);
    DWORD supported = 0;
    DWORD enabled = 0;
    ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_IShape, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IShape, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                INTERFACESAFE_FOR_UNTRUSTED_CALLER),
              S_OK);
    // The option enabled for IShape reads back for IColour too, so the enabled options are kept
    // for the whole object rather than per interface.
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IColour, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, INTERFACESAFE_FOR_UNTRUSTED_CALLER);
    EXPECT_EQ(
        safety->SetInterfaceSafetyOptions(IID_IShape, INTERFACE_USES_DISPEX, INTERFACE_USES_DISPEX),
        E_FAIL)
        << "an option it does not support";
    // An interface outside the object's map, as IDispatch is, is refused by both calls.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_DATA,
                                                INTERFACESAFE_FOR_UNTRUSTED_DATA),
              E_NOINTERFACE);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled),
              E_NOINTERFACE);
}

} // namespace
