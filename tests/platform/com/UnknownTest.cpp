/*
 * Tests CComPtr's reference handling against CountingObject. A copy adds a reference, while a move
 * or a self-assignment does not, and assigning null releases. Taking the address releases what was
 * held, and Detach and Attach hand a pointer over without counting. QueryInterface by pointer type
 * fails with E_NOINTERFACE or E_POINTER and leaves the target null.
 */
#include "platform/com/Unknown.h"

#include "platform/com/ErrorInfo.h"
#include "tests/platform/com/CountingObject.h"

#include <gtest/gtest.h>

namespace {

TEST(CComPtr, BalancesReferences) {
    CountingObject object;
    {
        CComPtr<IDispatch> a(&object);
        EXPECT_EQ(object.Count(), 1u);
        CComPtr<IDispatch> b = a;
        EXPECT_EQ(object.Count(), 2u);
        CComPtr<IDispatch> c = std::move(b);
        EXPECT_EQ(b.p, nullptr);
        EXPECT_EQ(object.Count(), 2u);
        c = a;
        c = c;
        EXPECT_EQ(object.Count(), 2u);
        c = nullptr;
        EXPECT_EQ(object.Count(), 1u);

        // An out parameter over a held pointer releases it first.
        c = a;
        // Taking the address for use as an out parameter releases the held reference and nulls the
        // pointer, dropping the count from 2 to 1.
        IDispatch** slot = &c;
        EXPECT_EQ(*slot, nullptr);
        EXPECT_EQ(object.Count(), 1u);
        *slot = &object;
        // Writing through the slot bypasses counting, so the reference that c now owns is added by
        // hand.
        object.AddRef();

        IDispatch* raw = c.Detach();
        EXPECT_EQ(object.Count(), 2u);
        c.Attach(raw);
        EXPECT_EQ(object.Count(), 2u);
    }
    EXPECT_EQ(object.Count(), 0u);
}

TEST(CComPtr, QueryInterfaceByType) {
    CountingObject object;
    CComPtr<IDispatch> dispatch(&object);
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(dispatch.QueryInterface(&unknown), S_OK);
    EXPECT_EQ(object.Count(), 2u);
    CComPtr<ISupportErrorInfo> missing;
    EXPECT_EQ(dispatch.QueryInterface(&missing), E_NOINTERFACE);
    EXPECT_EQ(missing.p, nullptr);
    CComPtr<IDispatch> empty;
    // An empty pointer has no object to ask, so it returns E_POINTER.
    EXPECT_EQ(empty.QueryInterface(&unknown), E_POINTER);
    EXPECT_EQ(unknown.p, nullptr);
}

} // namespace
