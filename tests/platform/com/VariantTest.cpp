/*
 * Tests VariantCopy, VariantCopyInd and VariantClear, along with CComVariant's constructors, copy,
 * move, Attach and Detach. Strings and arrays are copied deeply, and interface pointers gain a
 * reference with each copy and lose it on clear. By-reference payloads are neither copied nor
 * freed. A call refused for a bad type or a locked array leaves its target as it was.
 */
#include "platform/com/Variant.h"

#include "platform/com/SafeArray.h"
#include "tests/platform/com/CountingObject.h"

#include <gtest/gtest.h>

namespace {

TEST(Variant, CopyTakesReferencesAndClearGivesThemBack) {
    CountingObject object;
    {
        CComVariant a(static_cast<IDispatch*>(&object));
        EXPECT_EQ(object.Count(), 1u);
        // The copy b adds one reference, which makes 2.
        CComVariant b = a;
        EXPECT_EQ(object.Count(), 2u);
        VARIANT raw;
        VariantInit(&raw);
        ASSERT_EQ(VariantCopy(&raw, &b), S_OK);
        EXPECT_EQ(object.Count(), 3u);
        // Copying over a variant that holds a reference releases that one first.
        ASSERT_EQ(VariantCopy(&raw, &a), S_OK);
        // raw held a reference taken through b; copying a over it releases that one and adds a's,
        // so the count stays 3.
        EXPECT_EQ(object.Count(), 3u);
        ASSERT_EQ(VariantClear(&raw), S_OK);
        EXPECT_EQ(raw.vt, VT_EMPTY);
        EXPECT_EQ(object.Count(), 2u);
        // The move hands b's reference to moved without counting and leaves b holding none, so
        // assigning 1.5 to b releases nothing and the count stays 2.
        CComVariant moved = std::move(b);
        EXPECT_EQ(object.Count(), 2u);
        b = CComVariant(1.5);
        EXPECT_EQ(object.Count(), 2u);
    }
    EXPECT_EQ(object.Count(), 0u);
}

TEST(Variant, CopyOfStringIsDeep) {
    CComVariant a(u"text");
    CComVariant b(a);
    EXPECT_NE(a.bstrVal, b.bstrVal);
    EXPECT_TRUE(a == b);
    CComVariant c;
    c.vt = VT_BSTR;
    c.bstrVal = nullptr;
    // A VT_BSTR holding a null string copies as a null string.
    CComVariant d(c);
    EXPECT_EQ(d.vt, VT_BSTR);
    EXPECT_EQ(d.bstrVal, nullptr);
}

TEST(Variant, CopyOntoItselfAndFromInsideTheTarget) {
    CComVariant a(u"same");
    // Copying a variant onto itself keeps its string.
    EXPECT_EQ(VariantCopy(&a, &a), S_OK);
    EXPECT_EQ(BstrView(a.bstrVal), u"same");

    // A by-reference variant inside an array element that the copy replaces.
    CComVariant inner(u"inner");
    CComVariant ref;
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &inner;
    // inner is both the target and, through ref, the source, so the value must be read before the
    // target is cleared.
    EXPECT_EQ(VariantCopyInd(&inner, &ref), S_OK);
    EXPECT_EQ(BstrView(inner.bstrVal), u"inner");
}

TEST(Variant, ByReferenceIsNotOwned) {
    LONG value = 7;
    BSTR text = SysAllocString(u"kept");
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_I4;
    v.plVal = &value;
    // Clearing a by-reference variant leaves the LONG it points to alone.
    EXPECT_EQ(VariantClear(&v), S_OK);
    v.vt = VT_BYREF | VT_BSTR;
    v.pbstrVal = &text;
    // Copying a by-reference variant copies the pointer itself, so both point at text.
    CComVariant copy(v);
    EXPECT_EQ(copy.vt, VT_BYREF | VT_BSTR);
    EXPECT_EQ(copy.pbstrVal, &text);
    CComVariant value2;
    // VariantCopyInd follows the reference and makes an owned copy of the string.
    ASSERT_EQ(VariantCopyInd(&value2, &v), S_OK);
    EXPECT_EQ(value2.vt, VT_BSTR);
    EXPECT_NE(value2.bstrVal, text);
    EXPECT_EQ(BstrView(value2.bstrVal), u"kept");
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(BstrView(text), u"kept") << "clearing a reference leaves the value alone";
    SysFreeString(text);
}

TEST(Variant, UnknownTypeTagsAreRefused) {
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 99;
    CComVariant dest(3);
    EXPECT_EQ(VariantCopy(&dest, &bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(dest.vt, VT_I4) << "the target is untouched";
    // The same unknown tag is refused by clear as by copy.
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    bad.vt = VT_VARIANT; // a variant holds another only by reference
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    bad.vt = VT_ARRAY | VT_EMPTY;
    // An array of VT_EMPTY is refused too.
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST(Variant, ArraysAreCopiedAndDestroyedWithTheVariant) {
    CountingObject object;
    {
        CComVariant v;
        v.vt = VT_ARRAY | VT_VARIANT;
        v.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
        ASSERT_NE(v.parray, nullptr);
        LONG i = 0;
        CComVariant element(static_cast<IDispatch*>(&object));
        ASSERT_EQ(SafeArrayPutElement(v.parray, &i, &element), S_OK);
        i = 1;
        CComVariant text(u"t");
        ASSERT_EQ(SafeArrayPutElement(v.parray, &i, &text), S_OK);
        // The array's element holds one reference beside element's own, which makes 2.
        EXPECT_EQ(object.Count(), 2u);

        CComVariant copy(v);
        ASSERT_NE(copy.parray, v.parray);
        // Copying the variant copies the array and its elements, which takes a third reference.
        EXPECT_EQ(object.Count(), 3u);
        CComVariant back;
        ASSERT_EQ(SafeArrayGetElement(copy.parray, &i, &back), S_OK);
        EXPECT_EQ(BstrView(back.bstrVal), u"t");
    }
    // Both arrays are destroyed with their variants, and element is cleared too, so no references
    // remain.
    EXPECT_EQ(object.Count(), 0u);
}

TEST(Variant, LockedArrayIsNotFreedUnderItsUser) {
    CComVariant v;
    v.vt = VT_ARRAY | VT_I4;
    v.parray = SafeArrayCreateVector(VT_I4, 0, 3);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(v.parray, &data), S_OK);
    // Clearing a variant whose array is locked fails and keeps the type tag and the array in
    // place.
    EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
    ASSERT_EQ(SafeArrayUnaccessData(v.parray), S_OK);
    EXPECT_EQ(VariantClear(&v), S_OK);
}

TEST(CComVariant, ConstructorsSetTheTypes) {
    EXPECT_EQ(CComVariant(true).vt, VT_BOOL);
    EXPECT_EQ(CComVariant(true).boolVal, VARIANT_TRUE);
    EXPECT_EQ(CComVariant(false).boolVal, VARIANT_FALSE);
    EXPECT_EQ(CComVariant(SHORT{2}).vt, VT_I2);
    EXPECT_EQ(CComVariant(2).vt, VT_I4);
    EXPECT_EQ(CComVariant(2u).vt, VT_UI4);
    EXPECT_EQ(CComVariant(LONGLONG{2}).vt, VT_I8);
    EXPECT_EQ(CComVariant(2.0f).vt, VT_R4);
    EXPECT_EQ(CComVariant(2.0).vt, VT_R8);
    // FromUtf8 converts the UTF-8 bytes into the BSTR's UTF-16 text, as the comparison below
    // shows.
    CComVariant text = CComVariant::FromUtf8("\xC3\xA9");
    EXPECT_EQ(text.vt, VT_BSTR);
    EXPECT_EQ(BstrView(text.bstrVal), u"\u00E9");
}

TEST(CComVariant, AttachDetach) {
    VARIANT raw;
    VariantInit(&raw);
    raw.vt = VT_BSTR;
    raw.bstrVal = SysAllocString(u"owned");
    CComVariant v;
    // Attach takes over the BSTR and leaves the source VT_EMPTY so the string is freed only once;
    // Detach hands it back the same way.
    ASSERT_EQ(v.Attach(&raw), S_OK);
    EXPECT_EQ(raw.vt, VT_EMPTY);
    ASSERT_EQ(v.Detach(&raw), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(BstrView(raw.bstrVal), u"owned");
    VariantClear(&raw);
}

} // namespace
