/*
 * Tests the enumerator over a list of variants that EnumVariant::Create builds. The tests cover
 * fetching in order with a count of what came back, skipping past the end, resetting, and cloning
 * at the current position. They also check which interfaces the enumerator answers. Every test
 * builds its enumerator through MakeEnum, so each list ends in a text item after its numbers.
 */
#include "platform/com/EnumVariant.h"

#include "platform/com/Dispatch.h"

#include <gtest/gtest.h>

namespace {

// Builds the integers 0 to n-1 followed by one text item, so MakeEnum(3) yields 0, 1, 2, "last"
// and MakeEnum(0) yields only "last".
CComPtr<IEnumVARIANT> MakeEnum(int n) {
    std::vector<CComVariant> items;
    for (int i = 0; i < n; ++i) {
        items.emplace_back(i);
    }
    items.emplace_back(u"last");
    CComPtr<IEnumVARIANT> e;
    EXPECT_EQ(EnumVariant::Create(std::move(items), &e), S_OK);
    return e;
}

TEST(EnumVariant, NextFetchesInOrderAndReportsTheEnd) {
    CComPtr<IEnumVARIANT> e = MakeEnum(3);
    CComVariant items[3];
    ULONG fetched = 99;
    ASSERT_EQ(e->Next(2, items, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_TRUE(items[0] == CComVariant(0));
    EXPECT_TRUE(items[1] == CComVariant(1));
    // Empties the slots before the next fetch, so a slot that Next leaves unfilled reads as
    // VT_EMPTY, which the check on items[2] relies on.
    for (CComVariant& v : items) {
        v.Clear();
    }
    // Asking for 3 with 2 left returns S_FALSE, reports 2 fetched and leaves the third slot empty.
    ASSERT_EQ(e->Next(3, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_TRUE(items[0] == CComVariant(2));
    EXPECT_TRUE(items[1] == CComVariant(u"last"));
    EXPECT_EQ(items[2].vt, VT_EMPTY);
    for (CComVariant& v : items) {
        v.Clear();
    }
    // At the end, a one-item request with a null count is S_FALSE, but asking for more than one
    // without a count is refused with E_INVALIDARG.
    EXPECT_EQ(e->Next(1, items, nullptr), S_FALSE);
    EXPECT_EQ(e->Next(2, items, nullptr), E_INVALIDARG);
}

TEST(EnumVariant, SkipResetAndClone) {
    CComPtr<IEnumVARIANT> e = MakeEnum(3);
    EXPECT_EQ(e->Skip(2), S_OK);
    CComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    CComVariant v;
    ASSERT_EQ(clone->Next(1, &v, nullptr), S_OK);
    EXPECT_TRUE(v == CComVariant(2)) << "a clone starts where the original stood";
    v.Clear();
    ASSERT_EQ(e->Next(1, &v, nullptr), S_OK);
    EXPECT_TRUE(v == CComVariant(2)) << "and moves on its own";
    v.Clear();
    EXPECT_EQ(e->Skip(5), S_FALSE);
    EXPECT_EQ(e->Next(1, &v, nullptr), S_FALSE);
    ASSERT_EQ(e->Reset(), S_OK);
    ASSERT_EQ(e->Next(1, &v, nullptr), S_OK);
    EXPECT_TRUE(v == CComVariant(0));
    v.Clear();
    e.Release();
    ASSERT_EQ(clone->Next(1, &v, nullptr), S_OK) << "the clone outlives its original";
    EXPECT_TRUE(v == CComVariant(u"last"));
}

TEST(EnumVariant, AnswersItsInterfaces) {
    CComPtr<IEnumVARIANT> e = MakeEnum(0);
    CComPtr<IUnknown> unknown;
    EXPECT_EQ(e.QueryInterface(&unknown), S_OK);
    CComPtr<IDispatch> dispatch;
    EXPECT_EQ(e.QueryInterface(&dispatch), E_NOINTERFACE);
}

} // namespace
