/*
 * Tests VariantChangeType first through a table of source value, target type, expected HRESULT and
 * result. It then tests special cases: unknown and by-reference sources, text round trips of
 * doubles, conversion in place, and objects that convert through a value they expose. A failed
 * conversion leaves the target unchanged, and a by-reference target type is refused. A narrowed or
 * rounded number must fit the target type or the call fails with DISP_E_OVERFLOW.
 */
#include "platform/com/Variant.h"
#include "tests/platform/com/CountingObject.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Each helper builds a CComVariant of one type, so table rows read as type(value).
CComVariant Text(std::u16string_view s) {
    return CComVariant(s);
}

CComVariant Empty() {
    return CComVariant();
}

// VT_NULL carries no value, so only the tag is set on an empty variant.
CComVariant Null() {
    CComVariant v;
    v.vt = VT_NULL;
    return v;
}

CComVariant Bool(bool b) {
    return CComVariant(b);
}

CComVariant I2(SHORT v) {
    return CComVariant(v);
}

CComVariant I4(LONG v) {
    return CComVariant(v);
}

CComVariant UI4(ULONG v) {
    return CComVariant(v);
}

CComVariant R4(float v) {
    return CComVariant(v);
}

CComVariant R8(double v) {
    return CComVariant(v);
}

// One table row; name appears in the failure trace through SCOPED_TRACE, and rows that expect
// failure leave expected empty.
struct Conversion {
    const char* name;
    CComVariant from;
    VARTYPE to;
    HRESULT hr;
    CComVariant expected; // when hr is S_OK
};

// Halves round to the even integer, so "2.5" and -2.5 give 2 and -2 but "3.5" gives 4. Boolean
// true is -1 as a number, and any nonzero number converts to true. Text must be an ASCII number
// with optional surrounding spaces and one sign; words such as inf or nan and fullwidth digits are
// type mismatches. EMPTY converts to zero, empty text or false, while NULL is a mismatch.
std::vector<Conversion> conversions() {
    return {
        {"I4 to I2", I4(-1234), VT_I2, S_OK, I2(-1234)},
        {"I4 over I2", I4(70000), VT_I2, DISP_E_OVERFLOW, {}},
        {"I4 under I2", I4(-32769), VT_I2, DISP_E_OVERFLOW, {}},
        {"I2 to I4", I2(-5), VT_I4, S_OK, I4(-5)},
        {"negative I4 to UI4", I4(-1), VT_UI4, DISP_E_OVERFLOW, {}},
        {"UI4 over I4", UI4(0x80000000u), VT_I4, DISP_E_OVERFLOW, {}},
        {"UI4 to R8", UI4(4000000000u), VT_R8, S_OK, R8(4000000000.0)},
        {"I4 to BOOL", I4(5), VT_BOOL, S_OK, Bool(true)},
        {"zero to BOOL", I4(0), VT_BOOL, S_OK, Bool(false)},
        {"BOOL to I4", Bool(true), VT_I4, S_OK, I4(-1)},
        {"BOOL to I2", Bool(false), VT_I2, S_OK, I2(0)},
        {"BOOL to text", Bool(true), VT_BSTR, S_OK, Text(u"True")},
        {"false to text", Bool(false), VT_BSTR, S_OK, Text(u"False")},
        {"R8 to text", R8(1.5), VT_BSTR, S_OK, Text(u"1.5")},
        {"R8 to text, negative", R8(-0.1), VT_BSTR, S_OK, Text(u"-0.1")},
        {"R8 to text, large", R8(1e20), VT_BSTR, S_OK, Text(u"1e+20")},
        {"R4 to text, shortest", R4(0.1f), VT_BSTR, S_OK, Text(u"0.1")},
        {"I4 to text", I4(-42), VT_BSTR, S_OK, Text(u"-42")},
        {"text to R8", Text(u"1.5"), VT_R8, S_OK, R8(1.5)},
        {"text to R8, exponent", Text(u" -2.5e3 "), VT_R8, S_OK, R8(-2500.0)},
        {"text to I4, plus sign", Text(u"+17"), VT_I4, S_OK, I4(17)},
        {"text to I4, rounded to even", Text(u"2.5"), VT_I4, S_OK, I4(2)},
        {"text to I4, rounded to even up", Text(u"3.5"), VT_I4, S_OK, I4(4)},
        {"text over I4", Text(u"3000000000"), VT_I4, DISP_E_OVERFLOW, {}},
        {"text over R8", Text(u"1e999"), VT_R8, DISP_E_OVERFLOW, {}},
        {"text over R4", Text(u"1e39"), VT_R4, DISP_E_OVERFLOW, {}},
        {"text that is no number", Text(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"empty text to number", Text(u""), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {"infinity word", Text(u"inf"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {"not a number word", Text(u"nan"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {"double sign", Text(u"+-1"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"non-ASCII digits", Text(u"\uFF11"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"text true", Text(u"TRUE"), VT_BOOL, S_OK, Bool(true)},
        {"text false", Text(u"false"), VT_BOOL, S_OK, Bool(false)},
        {"text -1", Text(u"-1"), VT_BOOL, S_OK, Bool(true)},
        {"text 0", Text(u"0"), VT_BOOL, S_OK, Bool(false)},
        {"text yes", Text(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {"EMPTY to I4", Empty(), VT_I4, S_OK, I4(0)},
        {"EMPTY to text", Empty(), VT_BSTR, S_OK, Text(u"")},
        {"EMPTY to BOOL", Empty(), VT_BOOL, S_OK, Bool(false)},
        {"NULL to I4", Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"R8 to I4, rounded", R8(-2.5), VT_I4, S_OK, I4(-2)},
        {"R8 over I4", R8(2147483648.0), VT_I4, DISP_E_OVERFLOW, {}},
        {"R8 at I4 limit", R8(-2147483648.0), VT_I4, S_OK, I4(std::numeric_limits<LONG>::min())},
        {"NaN to I4", R8(std::numeric_limits<double>::quiet_NaN()), VT_I4, DISP_E_OVERFLOW, {}},
        {"R8 over R4", R8(1e300), VT_R4, DISP_E_OVERFLOW, {}},
        {"text to text", Text(u"same"), VT_BSTR, S_OK, Text(u"same")},
        {"I4 to unknown type", I4(1), 99, DISP_E_BADVARTYPE, {}},
        {"I4 to VARIANT", I4(1), VT_VARIANT, DISP_E_BADVARTYPE, {}},
        {"I4 to EMPTY", I4(1), VT_EMPTY, DISP_E_TYPEMISMATCH, {}},
        {"I4 to object", I4(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
    };
}

TEST(VariantChangeType, ConversionTable) {
    for (const Conversion& c : conversions()) {
        SCOPED_TRACE(c.name);
        // The target starts as I4 12345 so that a failed row can show it was left alone.
        CComVariant dest(LONG{12345});
        const HRESULT hr = VariantChangeType(&dest, &c.from, 0, c.to);
        EXPECT_EQ(hr, c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(dest.vt, c.expected.vt);
            EXPECT_TRUE(dest == c.expected)
                << BstrToUtf8(dest.vt == VT_BSTR ? dest.bstrVal : nullptr);
        } else {
            EXPECT_TRUE(dest == I4(12345)) << "a failed conversion leaves the target alone";
        }
    }
}

TEST(VariantChangeType, UnknownSourceTypeIsRefused) {
    VARIANT bad;
    VariantInit(&bad);
    // A tag that names no known type is refused as a bad variant type.
    bad.vt = 0x0FFF;
    CComVariant dest(LONG{1});
    EXPECT_EQ(VariantChangeType(&dest, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
    bad.vt = VT_BYREF | VT_I4;
    // A by-reference result type is a mismatch even from a by-reference source of the same type,
    // and dest keeps its value.
    EXPECT_EQ(VariantChangeType(&dest, &bad, 0, VT_BYREF | VT_I4), DISP_E_TYPEMISMATCH)
        << "a result is a value, never a reference";
    EXPECT_TRUE(dest == CComVariant(LONG{1}));
}

TEST(VariantChangeType, NumbersSurviveTheRoundTripThroughText) {
    // The values include one third, the smallest subnormal 5e-324 and the largest double, so the
    // text form must carry enough digits to read back exactly.
    for (double d : {0.1, 1.0 / 3, -1e-300, 123456789.125, 5e-324, 1.7976931348623157e308}) {
        CComVariant v(d);
        ASSERT_EQ(v.ChangeType(VT_BSTR), S_OK);
        ASSERT_EQ(v.ChangeType(VT_R8), S_OK);
        EXPECT_EQ(v.dblVal, d);
    }
}

TEST(VariantChangeType, InPlaceReplacesTheValue) {
    CComVariant v(u"250");
    // Source and target are the same variant, so the text is read before the string is replaced;
    // 250 fits in I2.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I2), S_OK);
    EXPECT_EQ(v.vt, VT_I2);
    EXPECT_EQ(v.iVal, 250);
    CComVariant t(u"x");
    // A failed in-place conversion keeps the original string.
    EXPECT_EQ(VariantChangeType(&t, &t, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(BstrView(t.bstrVal), u"x");
}

TEST(VariantChangeType, ByReferenceSourcesAreRead) {
    SHORT shortValue = 300;
    BSTR text = SysAllocString(u"-7");
    VARIANT_BOOL flag = VARIANT_TRUE;
    CComVariant inner(2.5);

    VARIANT ref;
    VariantInit(&ref);
    CComVariant dest;

    ref.vt = VT_BYREF | VT_I2;
    ref.piVal = &shortValue;
    // The short 300 is read through piVal and widened to I4.
    ASSERT_EQ(VariantChangeType(&dest, &ref, 0, VT_I4), S_OK);
    EXPECT_TRUE(dest == I4(300));

    ref.vt = VT_BYREF | VT_BSTR;
    ref.pbstrVal = &text;
    ASSERT_EQ(VariantChangeType(&dest, &ref, 0, VT_I4), S_OK);
    EXPECT_TRUE(dest == I4(-7));
    // A BSTR reference converted to BSTR is still dereferenced and copied.
    ASSERT_EQ(VariantChangeType(&dest, &ref, 0, VT_BSTR), S_OK);
    EXPECT_NE(dest.bstrVal, text) << "the result is a copy the target owns";

    ref.vt = VT_BYREF | VT_BOOL;
    ref.pboolVal = &flag;
    ASSERT_EQ(VariantChangeType(&dest, &ref, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(dest == Text(u"True"));

    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &inner;
    // A reference to a variant is followed to the R8 inside, which then converts to the text
    // "2.5".
    ASSERT_EQ(VariantChangeType(&dest, &ref, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(dest == Text(u"2.5"));

    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = nullptr;
    // A null reference pointer is refused with E_INVALIDARG rather than read.
    EXPECT_EQ(VariantChangeType(&dest, &ref, 0, VT_I4), E_INVALIDARG);
    SysFreeString(text);
}

TEST(VariantChangeType, ObjectsConvertThroughTheirValue) {
    // Built with the text "41" as its value, so converting the object to I4 goes through that
    // text.
    CountingObject object(CComVariant(u"41"));
    {
        CComVariant v(static_cast<IDispatch*>(&object));
        CComVariant dest;
        ASSERT_EQ(VariantChangeType(&dest, &v, 0, VT_I4), S_OK);
        EXPECT_TRUE(dest == I4(41));
        // VARIANT_NOVALUEPROP turns off reading the object's value, so the same conversion becomes
        // a mismatch.
        EXPECT_EQ(VariantChangeType(&dest, &v, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
        ASSERT_EQ(VariantChangeType(&dest, &v, 0, VT_UNKNOWN), S_OK);
        EXPECT_EQ(dest.vt, VT_UNKNOWN);
        // The VT_UNKNOWN result holds its own reference beside v's, which makes 2.
        EXPECT_EQ(object.Count(), 2u);
    }
    EXPECT_EQ(object.Count(), 0u);

    CountingObject valueless;
    CComVariant v(static_cast<IDispatch*>(&valueless));
    CComVariant dest;
    // An object built without a value cannot be converted to text.
    EXPECT_EQ(VariantChangeType(&dest, &v, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
}

} // namespace
