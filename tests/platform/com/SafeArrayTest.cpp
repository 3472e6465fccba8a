/*
 * Tests the SAFEARRAY functions on one-dimensional vectors. The tests cover bounds with a nonzero
 * lower bound, rejection of indexes outside them, locking through SafeArrayAccessData, empty
 * arrays and shapes the creator refuses. They also check ownership for element types that hold
 * resources: strings are copied in and out, and variants and interfaces take and give back
 * references, which CountingObject counts. ArrayHolder destroys each array when its test ends and
 * expects S_OK, so a test that leaves an array locked fails there.
 */
#include "platform/com/SafeArray.h"

#include "platform/com/Variant.h"
#include "tests/platform/com/CountingObject.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Owns an array for the length of a test.
struct ArrayHolder {
    // Takes the array as created; copying is deleted so that each array is destroyed exactly once.
    explicit ArrayHolder(SAFEARRAY* a) : array(a) {}
    ~ArrayHolder() { EXPECT_EQ(SafeArrayDestroy(array), S_OK); }
    ArrayHolder(const ArrayHolder&) = delete;
    ArrayHolder& operator=(const ArrayHolder&) = delete;
    SAFEARRAY* array;
};

TEST(SafeArray, BoundsAndBadIndexes) {
    // A lower bound of -2 with 5 elements spans indexes -2 through 2, so the upper bound is -2 + 5
    // - 1 = 2.
    ArrayHolder a(SafeArrayCreateVector(VT_I4, -2, 5));
    ASSERT_NE(a.array, nullptr);
    LONG lower = 0;
    LONG upper = 0;
    ASSERT_EQ(SafeArrayGetLBound(a.array, 1, &lower), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(a.array, 1, &upper), S_OK);
    EXPECT_EQ(lower, -2);
    EXPECT_EQ(upper, 2);
    // The vector has one dimension, so asking for dimension 2 is a bad index.
    EXPECT_EQ(SafeArrayGetLBound(a.array, 2, &lower), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetDim(a.array), 1u);
    VARTYPE vt = VT_EMPTY;
    ASSERT_EQ(SafeArrayGetVartype(a.array, &vt), S_OK);
    EXPECT_EQ(vt, VT_I4);

    for (LONG i = -2; i <= 2; ++i) {
        LONG value = i * 10;
        ASSERT_EQ(SafeArrayPutElement(a.array, &i, &value), S_OK);
    }
    // Each of these lies outside -2..2; the LONG extremes check that index arithmetic near the
    // type's limits still lands outside the bounds.
    for (LONG bad : {-3, 3, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()}) {
        LONG value = 0;
        EXPECT_EQ(SafeArrayGetElement(a.array, &bad, &value), DISP_E_BADINDEX) << bad;
        EXPECT_EQ(SafeArrayPutElement(a.array, &bad, &value), DISP_E_BADINDEX) << bad;
    }
    LONG* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a.array, reinterpret_cast<void**>(&data)), S_OK);
    // The data pointer starts at the lower bound, so data[0] is index -2 (value -20) and data[4]
    // is index 2 (value 20).
    EXPECT_EQ(data[0], -20);
    EXPECT_EQ(data[4], 20);
    // While the data is accessed the array is locked and cannot be destroyed; the unlock after it
    // is what lets ArrayHolder's destroy succeed.
    EXPECT_EQ(SafeArrayDestroy(a.array), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnaccessData(a.array), S_OK);
    // Unlocks must match locks, so a second unlock is E_UNEXPECTED.
    EXPECT_EQ(SafeArrayUnaccessData(a.array), E_UNEXPECTED);
}

TEST(SafeArray, EmptyArrayAndRefusedShapes) {
    ArrayHolder empty(SafeArrayCreateVector(VT_BSTR, 0, 0));
    ASSERT_NE(empty.array, nullptr);
    LONG upper = 0;
    ASSERT_EQ(SafeArrayGetUBound(empty.array, 1, &upper), S_OK);
    // Zero elements from lower bound 0 give an upper bound of 0 + 0 - 1 = -1, so no index is
    // valid.
    EXPECT_EQ(upper, -1);
    LONG zero = 0;
    BSTR out = nullptr;
    EXPECT_EQ(SafeArrayGetElement(empty.array, &zero, &out), DISP_E_BADINDEX);

    const SAFEARRAYBOUND two[2] = {{2, 0}, {2, 0}};
    // Two dimensions are refused, and so is VT_EMPTY as an element type.
    EXPECT_EQ(SafeArrayCreate(VT_I4, 2, two), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    // A lower bound of LONG max with 2 elements would need max + 1 as its upper index, so creation
    // returns null.
    EXPECT_EQ(SafeArrayCreateVector(VT_I4, std::numeric_limits<LONG>::max(), 2), nullptr)
        << "the last index would not fit";
}

TEST(SafeArray, StringsAreCopiedInAndOut) {
    ArrayHolder a(SafeArrayCreateVector(VT_BSTR, 1, 2));
    CComBSTR text(u"first");
    LONG i = 1;
    // Put copies the string into the array, so text keeps its own storage and CComBSTR frees it.
    ASSERT_EQ(SafeArrayPutElement(a.array, &i, text.m_str), S_OK);
    // Replacing frees the old element (checked by the leak sanitizer).
    CComBSTR second(u"second");
    ASSERT_EQ(SafeArrayPutElement(a.array, &i, second.m_str), S_OK);
    CComBSTR out;
    ASSERT_EQ(SafeArrayGetElement(a.array, &i, &out), S_OK);
    EXPECT_EQ(out, u"second");
    // Get returns a fresh copy, not the pointer that was put in.
    EXPECT_NE(out.m_str, second.m_str);

    // Putting an element onto itself reads it before it frees it.
    BSTR* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a.array, reinterpret_cast<void**>(&data)), S_OK);
    // Reads the array's own string pointer, so the next put passes storage that the array already
    // owns.
    BSTR stored = data[0];
    ASSERT_EQ(SafeArrayUnaccessData(a.array), S_OK);
    ASSERT_EQ(SafeArrayPutElement(a.array, &i, stored), S_OK);
    ASSERT_EQ(SafeArrayGetElement(a.array, &i, &out), S_OK);
    EXPECT_EQ(out, u"second");

    i = 2;
    ASSERT_EQ(SafeArrayGetElement(a.array, &i, &out), S_OK);
    EXPECT_EQ(out.m_str, nullptr) << "new elements are null strings";
}

TEST(SafeArray, VariantsAndInterfacesKeepTheirReferencesBalanced) {
    CountingObject object;
    {
        ArrayHolder variants(SafeArrayCreateVector(VT_VARIANT, 0, 3));
        ArrayHolder objects(SafeArrayCreateVector(VT_DISPATCH, 0, 1));
        CComVariant v(static_cast<IDispatch*>(&object));
        LONG i = 0;
        ASSERT_EQ(SafeArrayPutElement(variants.array, &i, &v), S_OK);
        ASSERT_EQ(SafeArrayPutElement(objects.array, &i, static_cast<IDispatch*>(&object)), S_OK);
        // One reference is held by v, one by the variant array's copy of v and one by the dispatch
        // array's element, which makes 3.
        EXPECT_EQ(object.Count(), 3u);

        SAFEARRAY* copy = nullptr;
        ASSERT_EQ(SafeArrayCopy(variants.array, &copy), S_OK);
        // Copying the variant array copies its elements, which takes one more reference;
        // destroying the copy gives it back.
        EXPECT_EQ(object.Count(), 4u);
        ASSERT_EQ(SafeArrayDestroy(copy), S_OK);
        EXPECT_EQ(object.Count(), 3u);

        IDispatch* out = nullptr;
        ASSERT_EQ(SafeArrayGetElement(objects.array, &i, &out), S_OK);
        EXPECT_EQ(out, &object);
        // Get hands out an added reference, which the Release below gives back.
        EXPECT_EQ(object.Count(), 4u);
        out->Release();
    }
    // Once both holders have destroyed their arrays and v has been cleared, no references remain.
    EXPECT_EQ(object.Count(), 0u);
}

TEST(SafeArray, OtherElementTypes) {
    ArrayHolder shorts(SafeArrayCreateVector(VT_I2, 0, 2));
    ArrayHolder doubles(SafeArrayCreateVector(VT_R8, 0, 2));
    ArrayHolder bools(SafeArrayCreateVector(VT_BOOL, 0, 2));
    // Element sizes follow the type: 2 bytes for VT_I2 and 8 for VT_R8.
    EXPECT_EQ(SafeArrayGetElemsize(shorts.array), 2u);
    EXPECT_EQ(SafeArrayGetElemsize(doubles.array), 8u);
    LONG i = 1;
    SHORT s = -3;
    double d = 2.25;
    VARIANT_BOOL b = VARIANT_TRUE;
    ASSERT_EQ(SafeArrayPutElement(shorts.array, &i, &s), S_OK);
    ASSERT_EQ(SafeArrayPutElement(doubles.array, &i, &d), S_OK);
    ASSERT_EQ(SafeArrayPutElement(bools.array, &i, &b), S_OK);
    SHORT s2 = 0;
    double d2 = 0;
    VARIANT_BOOL b2 = 0;
    ASSERT_EQ(SafeArrayGetElement(shorts.array, &i, &s2), S_OK);
    ASSERT_EQ(SafeArrayGetElement(doubles.array, &i, &d2), S_OK);
    ASSERT_EQ(SafeArrayGetElement(bools.array, &i, &b2), S_OK);
    EXPECT_EQ(s2, -3);
    EXPECT_EQ(d2, 2.25);
    EXPECT_EQ(b2, VARIANT_TRUE);
}

} // namespace
