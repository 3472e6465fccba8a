/*
 * Variant lifetime, conversion and the CComVariant owner. VariantClear and VariantCopy release and
 * duplicate what a variant owns (arrays, strings, interface references), but never what a
 * by-reference variant points to. VariantChangeType first follows by-reference chains through
 * dereference. It then copies a value already of the target type, sends interface targets to
 * QueryInterface, reads an object's value property, and otherwise reads a Number and writes it
 * into the target field. Each conversion is built in a separate CComVariant and detached into dest
 * only after it succeeds, and CComVariant turns E_OUTOFMEMORY from copies into std::bad_alloc.
 */
#include "platform/com/Variant.h"

#include "platform/com/Dispatch.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Unknown.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <utility>

namespace {

// Variants of variants, and objects whose value is an object, are followed this deep.
constexpr int kMaxIndirection = 8;

VARTYPE baseType(VARTYPE vt) noexcept {
    // Strips VT_ARRAY and VT_BYREF, e.g. VT_BYREF | VT_I4 (0x4003) gives VT_I4.
    return static_cast<VARTYPE>(vt & VT_TYPEMASK);
}

// Bytes of a plain value of type `base` in the union; 0 for types that hold no plain value.
std::size_t scalarSize(VARTYPE base) noexcept {
    return VarTypeValueSize(base);
}

// Whether `vt` is a type tag a variant may carry.
bool isValidTag(VARTYPE vt) noexcept {
    const VARTYPE base = baseType(vt);
    const VARTYPE modifiers = static_cast<VARTYPE>(vt & ~VT_TYPEMASK);
    // Only VT_ARRAY and VT_BYREF may be set above the type mask, so e.g. 0x1003 fails here.
    if (modifiers & ~(VT_ARRAY | VT_BYREF)) {
        return false;
    }
    // VT_EMPTY and VT_NULL carry no value, so neither can be an array or a reference.
    if (base == VT_EMPTY || base == VT_NULL) {
        return modifiers == 0;
    }
    // A bare VT_VARIANT is never a tag; only an array of variants or a reference to one is.
    if (base == VT_VARIANT) {
        return modifiers != 0;
    }
    // Every other base must hold a plain value, so VT_VOID, VT_HRESULT, VT_PTR, VT_SAFEARRAY and
    // VT_USERDEFINED are refused while VT_CY and VT_DATE pass.
    return scalarSize(base) != 0;
}

// The value a by-reference variant points to, as a variant that does not own it.
HRESULT dereference(const VARIANT& src, VARIANT& out) noexcept {
    // Works on shallow copies throughout: `out` shares every string, array and interface with what
    // src points to, so it must not be cleared, and VariantCopy gives an owning copy of it. A src
    // that is not by reference comes back as it is.
    VARIANT current = src;
    for (int depth = 0; current.vt & VT_BYREF; ++depth) {
        // Each level counts one step; a null pointer, or a ninth by-reference level in a row,
        // fails with E_INVALIDARG.
        if (current.byref == nullptr || depth == kMaxIndirection) {
            return E_INVALIDARG;
        }
        const auto target = static_cast<VARTYPE>(current.vt & ~VT_BYREF);
        if (target == VT_VARIANT) {
            // The pointed-to variant may itself be by reference, so the loop goes round again.
            current = *current.pvarVal;
            continue;
        }
        VARIANT value;
        VariantInit(&value);
        value.vt = target;
        if (target & VT_ARRAY) {
            // An array reference points at the SAFEARRAY pointer, which is loaded as is.
            value.parray = *current.pparray;
        } else {
            // Copies the value's size in bytes (4 for VT_I4, pointer size for VT_BSTR) to the
            // start of the union, where every plain field begins.
            std::memcpy(&value.llVal, current.byref, scalarSize(target));
        }
        current = value;
    }
    out = current;
    return S_OK;
}

// A number read from a variant, kept exact for integers.
struct Number {
    // `kind` says which of s, u or d holds the value; `single` marks a value read from VT_R4 so it
    // is written back in float's shortest form.
    enum class Kind { Signed, Unsigned, Real } kind = Kind::Signed;
    std::int64_t s = 0;
    std::uint64_t u = 0;
    double d = 0;
    bool single = false;

    static Number Signed(std::int64_t v) { return {Kind::Signed, v, 0, 0, false}; }
    static Number Unsigned(std::uint64_t v) { return {Kind::Unsigned, 0, v, 0, false}; }
    static Number Real(double v, bool isSingle = false) { return {Kind::Real, 0, 0, v, isSingle}; }

    bool IsZero() const {
        switch (kind) {
        case Kind::Signed:
            return s == 0;
        case Kind::Unsigned:
            return u == 0;
        case Kind::Real:
            return d == 0;
        }
        return true;
    }
};

std::string_view trimmed(std::u16string_view text, std::string& narrow) {
    // Numbers and the boolean words are ASCII; anything else fails the parse below.
    narrow.clear();
    // Each UTF-16 unit becomes one byte; a unit past ASCII becomes 0x7f, which no later check
    // accepts. The returned view points into `narrow`, so `narrow` must outlive it.
    for (char16_t c : text) {
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f');
    }
    std::string_view view = narrow;
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Strips spaces, tabs, CR and LF from both ends, e.g. " 12\r\n" gives "12".
    while (!view.empty() && isBlank(view.front())) {
        view.remove_prefix(1);
    }
    while (!view.empty() && isBlank(view.back())) {
        view.remove_suffix(1);
    }
    return view;
}

template <class T>
bool parseWhole(std::string_view text, T& value, std::errc& error) {
    // Succeeds only when the whole text is consumed, so "12abc" fails even though from_chars reads
    // 12; `error` is set on every attempt for the caller to inspect.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    error = ec;
    return ec == std::errc{} && end == text.data() + text.size();
}

// Reads a number written in the invariant form: an optional sign, digits, an optional
// fraction and exponent. Words such as "inf" or "nan" are not numbers.
HRESULT parseNumber(std::u16string_view text, Number& out) {
    std::string narrow;
    std::string_view view = trimmed(text, narrow);
    // from_chars takes no leading '+', so one is dropped unless a '-' follows: "+5" reads as 5,
    // while "+-5", "++5" and a lone "+" keep a leading '+' and are refused below.
    if (view.size() > 1 && view.front() == '+' && view[1] != '-') {
        view.remove_prefix(1);
    }
    // Only digits, signs, '.', 'e' and 'E' may appear, which keeps from_chars from reading words
    // such as inf or nan as doubles.
    const bool plausible = !view.empty() && std::all_of(view.begin(), view.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    });
    if (!plausible || view.front() == '+') {
        return DISP_E_TYPEMISMATCH;
    }
    std::errc error{};
    std::int64_t s = 0;
    // Tried narrowest first: "-3" is Signed, "18446744073709551615" fits only uint64 and is
    // Unsigned, and "1.5" or "1e3" become Real.
    if (parseWhole(view, s, error)) {
        out = Number::Signed(s);
        return S_OK;
    }
    std::uint64_t u = 0;
    if (parseWhole(view, u, error)) {
        out = Number::Unsigned(u);
        return S_OK;
    }
    double d = 0;
    if (parseWhole(view, d, error)) {
        out = Number::Real(d);
        return S_OK;
    }
    // `error` comes from the double attempt, so only a number past double's range, e.g. "1e999",
    // is an overflow; "99999999999999999999" overflows both integer types but reads as a Real.
    return error == std::errc::result_out_of_range ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
}

bool equalsIgnoringCase(std::string_view text, std::string_view word) {
    return text.size() == word.size() &&
           std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
               // Lowers only `text`, so `word` must be given in lower case.
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

HRESULT readNumber(const VARIANT& v, Number& out) {
    // Matches vt exactly, so a by-reference variant must be dereferenced first; VT_NULL, VT_ERROR,
    // VT_CY, VT_DATE, arrays and interfaces are type mismatches here.
    switch (v.vt) {
    case VT_EMPTY:
        // An empty variant reads as 0, so it converts to 0, 0.0 or False.
        out = Number::Signed(0);
        return S_OK;
    case VT_I1:
        out = Number::Signed(static_cast<signed char>(v.cVal));
        return S_OK;
    case VT_UI1:
        out = Number::Unsigned(v.bVal);
        return S_OK;
    case VT_I2:
        out = Number::Signed(v.iVal);
        return S_OK;
    case VT_UI2:
        out = Number::Unsigned(v.uiVal);
        return S_OK;
    case VT_I4:
        out = Number::Signed(v.lVal);
        return S_OK;
    case VT_UI4:
        out = Number::Unsigned(v.ulVal);
        return S_OK;
    case VT_INT:
        out = Number::Signed(v.intVal);
        return S_OK;
    case VT_UINT:
        out = Number::Unsigned(v.uintVal);
        return S_OK;
    case VT_I8:
        out = Number::Signed(v.llVal);
        return S_OK;
    case VT_UI8:
        out = Number::Unsigned(v.ullVal);
        return S_OK;
    case VT_R4:
        out = Number::Real(static_cast<double>(v.fltVal), true);
        return S_OK;
    case VT_R8:
        out = Number::Real(v.dblVal);
        return S_OK;
    case VT_BOOL:
        // True counts as -1, so True to VT_I4 gives -1 and to VT_UI1 overflows.
        out = Number::Signed(v.boolVal != VARIANT_FALSE ? -1 : 0);
        return S_OK;
    case VT_BSTR:
        return parseNumber(BstrView(v.bstrVal), out);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Gives `n` as the integer type T, or DISP_E_OVERFLOW when T cannot hold it.
template <class T>
HRESULT toInteger(const Number& n, T& out) {
    using Limits = std::numeric_limits<T>;
    switch (n.kind) {
    case Number::Kind::Signed:
        // Integers are range-checked exactly with std::in_range: 300 to std::uint8_t or -1 to
        // std::uint32_t overflows.
        if (!std::in_range<T>(n.s)) {
            return DISP_E_OVERFLOW;
        }
        out = static_cast<T>(n.s);
        return S_OK;
    case Number::Kind::Unsigned:
        if (!std::in_range<T>(n.u)) {
            return DISP_E_OVERFLOW;
        }
        out = static_cast<T>(n.u);
        return S_OK;
    case Number::Kind::Real: {
        // Halves go to the even neighbour, as automation rounds.
        const double r = std::nearbyint(n.d);
        // max() + 1 is a power of two, exact in a double, unlike max() itself.
        const double above = static_cast<double>(Limits::max() / 2 + 1) * 2.0;
        // For std::int32_t, above is 1073741824 * 2.0 = 2147483648.0. So 2147483647.4 rounds to
        // 2147483647 and fits, while 2147483647.5 rounds to the even 2147483648 and overflows.
        // -0.4 rounds to -0.0, which is not below 0 and gives 0 for an unsigned type, and NaN and
        // both infinities fail.
        if (std::isnan(r) || r < static_cast<double>(Limits::lowest()) || r >= above) {
            return DISP_E_OVERFLOW;
        }
        out = static_cast<T>(r);
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// Integers past 2^53 may lose their lowest bits here, e.g. 9007199254740993 becomes
// 9007199254740992.0.
double toDouble(const Number& n) {
    switch (n.kind) {
    case Number::Kind::Signed:
        return static_cast<double>(n.s);
    case Number::Kind::Unsigned:
        return static_cast<double>(n.u);
    case Number::Kind::Real:
        return n.d;
    }
    return 0;
}

std::string formatNumber(const Number& n) {
    // 64 bytes hold any 64-bit integer in decimal and any shortest double form.
    char buf[64];
    std::to_chars_result r{};
    switch (n.kind) {
    case Number::Kind::Signed:
        r = std::to_chars(buf, buf + sizeof buf, n.s);
        break;
    case Number::Kind::Unsigned:
        r = std::to_chars(buf, buf + sizeof buf, n.u);
        break;
    case Number::Kind::Real:
        // The shortest text that reads back as the same value.
        r = n.single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(n.d))
                     : std::to_chars(buf, buf + sizeof buf, n.d);
        break;
    }
    // r.ptr ends the written text; a VT_R4 value goes through float, so 0.1f comes out as "0.1"
    // rather than "0.10000000149011612".
    return std::string(buf, r.ptr);
}

HRESULT toText(const VARIANT& src, VARIANT& out) {
    std::string text;
    // Booleans become the words True and False, an empty variant the empty string, and numbers
    // their formatNumber text, e.g. VT_R8 2.5 gives "2.5" and VT_I4 -7 gives "-7".
    if (src.vt == VT_BOOL) {
        text = src.boolVal != VARIANT_FALSE ? "True" : "False";
    } else if (src.vt != VT_EMPTY) {
        Number n;
        if (const HRESULT hr = readNumber(src, n); FAILED(hr)) {
            return hr;
        }
        text = formatNumber(n);
    }
    // out.vt is set only after the string exists, so on failure `out` is still empty.
    out.bstrVal = BstrFromUtf8(text);
    if (out.bstrVal == nullptr) {
        return E_OUTOFMEMORY;
    }
    out.vt = VT_BSTR;
    return S_OK;
}

HRESULT toBool(const VARIANT& src, VARIANT& out) {
    // Text is first tried as the words true or false in any case and with blanks trimmed, e.g. "
    // TRUE ". Other text must be a number, where "0" is False and "2" or "-0.5" is True.
    if (src.vt == VT_BSTR) {
        std::string narrow;
        const std::string_view word = trimmed(BstrView(src.bstrVal), narrow);
        if (equalsIgnoringCase(word, "true") || equalsIgnoringCase(word, "false")) {
            out.vt = VT_BOOL;
            out.boolVal = equalsIgnoringCase(word, "true") ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
    }
    Number n;
    if (const HRESULT hr = readNumber(src, n); FAILED(hr)) {
        return hr;
    }
    out.vt = VT_BOOL;
    out.boolVal = n.IsZero() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

HRESULT toReal(const VARIANT& src, VARTYPE vt, VARIANT& out) {
    Number n;
    if (const HRESULT hr = readNumber(src, n); FAILED(hr)) {
        return hr;
    }
    const double d = toDouble(n);
    if (vt == VT_R8) {
        out.dblVal = d;
    } else {
        // Only finite doubles beyond float's largest value overflow, e.g. 1e39; infinities and NaN
        // carry over into the float.
        if (std::isfinite(d) &&
            std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
            return DISP_E_OVERFLOW;
        }
        out.fltVal = static_cast<float>(d);
    }
    out.vt = vt;
    return S_OK;
}

// T is the integer type of `vt` (the union's field may be declared as a character type).
template <class T, class Field>
HRESULT toIntegerVariant(const VARIANT& src, VARTYPE vt, Field& field, VARIANT& out) {
    // The range check uses T, not Field, so VT_I1 is checked as std::int8_t whatever cVal is
    // declared as: 200 to VT_I1 overflows while 200 to VT_UI1 fits.
    Number n;
    if (const HRESULT hr = readNumber(src, n); FAILED(hr)) {
        return hr;
    }
    T value{};
    if (const HRESULT hr = toInteger(n, value); FAILED(hr)) {
        return hr;
    }
    field = static_cast<Field>(value);
    out.vt = vt;
    return S_OK;
}

HRESULT toInterface(const VARIANT& src, VARTYPE vt, VARIANT& out) {
    // Only an interface source can become an interface: a number or string to VT_UNKNOWN is a type
    // mismatch.
    if (src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH) {
        return DISP_E_TYPEMISMATCH;
    }
    IUnknown* object = src.punkVal;
    out.vt = vt;
    // A null reference converts to a null of the target type without a call.
    if (object == nullptr) {
        out.punkVal = nullptr;
        return S_OK;
    }
    const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
    // The source keeps its reference; QueryInterface gives `out` one of its own.
    const HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&out.punkVal));
    if (FAILED(hr)) {
        // An object without IDispatch is a type mismatch; a failing IUnknown query passes its own
        // HRESULT on.
        VariantInit(&out);
        return vt == VT_DISPATCH ? DISP_E_TYPEMISMATCH : hr;
    }
    return S_OK;
}

// Converts a value that is neither by reference nor an object into `vt`, in `out` (empty).
HRESULT convertValue(const VARIANT& src, VARTYPE vt, VARIANT& out) {
    // These sources never convert to another type; they only match themselves in changeType's copy
    // step.
    if (src.vt == VT_NULL || src.vt == VT_ERROR || src.vt == VT_CY || src.vt == VT_DATE) {
        return DISP_E_TYPEMISMATCH;
    }
    switch (vt) {
    case VT_BSTR:
        return toText(src, out);
    case VT_BOOL:
        return toBool(src, out);
    case VT_R4:
    case VT_R8:
        return toReal(src, vt, out);
    case VT_I1:
        return toIntegerVariant<std::int8_t>(src, vt, out.cVal, out);
    case VT_UI1:
        return toIntegerVariant<std::uint8_t>(src, vt, out.bVal, out);
    case VT_I2:
        return toIntegerVariant<std::int16_t>(src, vt, out.iVal, out);
    case VT_UI2:
        return toIntegerVariant<std::uint16_t>(src, vt, out.uiVal, out);
    case VT_I4:
        return toIntegerVariant<std::int32_t>(src, vt, out.lVal, out);
    case VT_UI4:
        return toIntegerVariant<std::uint32_t>(src, vt, out.ulVal, out);
    case VT_INT:
        return toIntegerVariant<std::int32_t>(src, vt, out.intVal, out);
    case VT_UINT:
        return toIntegerVariant<std::uint32_t>(src, vt, out.uintVal, out);
    case VT_I8:
        return toIntegerVariant<std::int64_t>(src, vt, out.llVal, out);
    case VT_UI8:
        return toIntegerVariant<std::uint64_t>(src, vt, out.ullVal, out);
    default:
        // VT_CY, VT_DATE and VT_ERROR targets, among others, are type mismatches.
        return DISP_E_TYPEMISMATCH;
    }
}

// The value of an object: its DISPID_VALUE property.
HRESULT valueOf(IDispatch* object, VARIANT& out) {
    if (object == nullptr) {
        return DISP_E_TYPEMISMATCH;
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // A property get of DISPID_VALUE with no arguments; `out` must arrive empty since Invoke
    // writes into it.
    const HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT,
                                      DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr);
    if (FAILED(hr)) {
        // Any failure of the object, whatever its HRESULT, is reported as a type mismatch, and a
        // partial result is released.
        VariantClear(&out);
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

HRESULT changeType(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& out, int depth) {
    VARIANT value;
    // `value` does not own what it holds; each branch below copies or converts from it into `out`.
    if (const HRESULT hr = dereference(src, value); FAILED(hr)) {
        return hr;
    }
    if (value.vt == vt) {
        // Same type, arrays included, is a deep copy, so `out` owns its data even when src was by
        // reference. This is also the only way VT_NULL, VT_ERROR, VT_CY, VT_DATE or an array
        // converts.
        return VariantCopy(&out, &value);
    }
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        // Checked before the array test, so an array source asked for as VT_UNKNOWN fails in
        // toInterface.
        return toInterface(value, vt, out);
    }
    if ((vt & VT_ARRAY) || (value.vt & VT_ARRAY) || vt == VT_EMPTY || vt == VT_NULL) {
        // Array types convert only to themselves, and only an empty or null value becomes VT_EMPTY
        // or VT_NULL.
        return DISP_E_TYPEMISMATCH;
    }
    // An object's value property is read and converted in its place, one level deeper. After
    // kMaxIndirection objects in a row, or with VARIANT_NOVALUEPROP, the object goes to
    // convertValue, which refuses it as a type mismatch.
    if (value.vt == VT_DISPATCH && !(flags & VARIANT_NOVALUEPROP) && depth < kMaxIndirection) {
        // `inner` owns the property value and releases it when the recursion returns; it may
        // itself be by reference or an object.
        CComVariant inner;
        if (const HRESULT hr = valueOf(value.pdispVal, inner); FAILED(hr)) {
            return hr;
        }
        return changeType(inner, flags, vt, out, depth + 1);
    }
    return convertValue(value, vt, out);
}

bool isSupportedTarget(VARTYPE vt) {
    // A by-reference target is a valid tag but is refused with DISP_E_TYPEMISMATCH, not
    // DISP_E_BADVARTYPE.
    if (vt & VT_BYREF) {
        return false;
    }
    return isValidTag(vt);
}

} // namespace

void VariantInit(VARIANT* v) noexcept {
    // Zeroes every byte, so vt is VT_EMPTY; earlier content is dropped, not released, so a variant
    // that owns something needs VariantClear instead.
    std::memset(v, 0, sizeof *v);
}

HRESULT VariantClear(VARIANT* v) noexcept {
    if (v == nullptr) {
        return E_INVALIDARG;
    }
    // An invalid tag is left untouched, since what it owns cannot be known.
    if (!isValidTag(v->vt)) {
        return DISP_E_BADVARTYPE;
    }
    // A by-reference variant owns nothing it points to, so only its tag is reset.
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            // A failure such as DISP_E_ARRAYISLOCKED returns before the reset, so the variant
            // still holds its array.
            if (const HRESULT hr = SafeArrayDestroy(v->parray); FAILED(hr)) {
                return hr;
            }
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal != nullptr) {
            v->punkVal->Release();
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) noexcept {
    if (dest == nullptr || src == nullptr) {
        return E_INVALIDARG;
    }
    if (dest == src) {
        return S_OK;
    }
    if (!isValidTag(src->vt)) {
        return DISP_E_BADVARTYPE;
    }
    // Built aside first: `src` may live inside what `dest` owns.
    VARIANT copy = *src;
    // A by-reference copy shares the pointer only. Owned values are duplicated: arrays by
    // SafeArrayCopy (a null array stays null), strings by byte length so embedded nulls and odd
    // byte counts survive, and interfaces by one more reference.
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            if (src->parray != nullptr) {
                if (const HRESULT hr = SafeArrayCopy(src->parray, &copy.parray); FAILED(hr)) {
                    return hr;
                }
            }
        } else if (src->vt == VT_BSTR && src->bstrVal != nullptr) {
            copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(src->bstrVal),
                                                 SysStringByteLen(src->bstrVal));
            if (copy.bstrVal == nullptr) {
                return E_OUTOFMEMORY;
            }
        } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal != nullptr) {
            src->punkVal->AddRef();
        }
    }
    // `dest` must already hold a valid variant, at least a VariantInit one, because it is cleared
    // here. If clearing fails, the new copy is released and dest is left as it was, and every
    // earlier failure also returns before dest is touched.
    if (const HRESULT hr = VariantClear(dest); FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) noexcept {
    if (dest == nullptr || src == nullptr) {
        return E_INVALIDARG;
    }
    if (!isValidTag(src->vt)) {
        return DISP_E_BADVARTYPE;
    }
    VARIANT value;
    // `value` is a separate shallow view, so when dest is src the deep copy is finished before
    // VariantCopy clears dest. A by-reference source gives dest an owning copy of the value it
    // points to.
    if (const HRESULT hr = dereference(*src, value); FAILED(hr)) {
        return hr;
    }
    return VariantCopy(dest, &value);
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) noexcept {
    if (dest == nullptr || src == nullptr) {
        return E_INVALIDARG;
    }
    if (!isValidTag(src->vt) || !isValidTag(vt) || vt == VT_VARIANT) {
        return DISP_E_BADVARTYPE;
    }
    if (!isSupportedTarget(vt)) {
        return DISP_E_TYPEMISMATCH;
    }
    // The strings used in parsing and formatting may throw std::bad_alloc; it is caught here and
    // reported as E_OUTOFMEMORY.
    try {
        CComVariant result;
        // The result is built aside and dest is cleared only after success, which lets dest and
        // src be the same variant, as ChangeType uses it.
        if (const HRESULT hr = changeType(*src, flags, vt, result, 0); FAILED(hr)) {
            return hr;
        }
        if (const HRESULT hr = VariantClear(dest); FAILED(hr)) {
            return hr;
        }
        return result.Detach(dest);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// CComVariant

CComVariant::CComVariant(const CComVariant& other)
    : CComVariant(static_cast<const VARIANT&>(other)) {}

// Takes the bits as they are and empties `other`, so only one of the two owns them.
CComVariant::CComVariant(CComVariant&& other) noexcept {
    static_cast<VARIANT&>(*this) = other;
    VariantInit(&other);
}

CComVariant::CComVariant(const VARIANT& other) {
    // VariantCopy clears its dest, so this is made empty first. Out of memory throws; any other
    // failure, such as an invalid tag, leaves VT_ERROR with that HRESULT in scode instead of the
    // copy.
    VariantInit(this);
    if (const HRESULT hr = VariantCopy(this, &other); FAILED(hr)) {
        if (hr == E_OUTOFMEMORY) {
            throw std::bad_alloc();
        }
        vt = VT_ERROR;
        scode = hr;
    }
}

CComVariant::CComVariant(bool value) noexcept {
    VariantInit(this);
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

CComVariant::CComVariant(SHORT value) noexcept {
    VariantInit(this);
    vt = VT_I2;
    iVal = value;
}

CComVariant::CComVariant(LONG value) noexcept {
    VariantInit(this);
    vt = VT_I4;
    lVal = value;
}

CComVariant::CComVariant(ULONG value) noexcept {
    VariantInit(this);
    vt = VT_UI4;
    ulVal = value;
}

CComVariant::CComVariant(LONGLONG value) noexcept {
    VariantInit(this);
    vt = VT_I8;
    llVal = value;
}

CComVariant::CComVariant(float value) noexcept {
    VariantInit(this);
    vt = VT_R4;
    fltVal = value;
}

CComVariant::CComVariant(double value) noexcept {
    VariantInit(this);
    vt = VT_R8;
    dblVal = value;
}

CComVariant::CComVariant(LPCOLESTR text) {
    VariantInit(this);
    vt = VT_BSTR;
    bstrVal = SysAllocString(text);
    // A null text is not a failure; only a non-null text that yields no string throws.
    if (text != nullptr && bstrVal == nullptr) {
        throw std::bad_alloc();
    }
}

CComVariant::CComVariant(const CComBSTR& text) {
    VariantInit(this);
    vt = VT_BSTR;
    bstrVal = text.Copy();
    if (text.m_str != nullptr && bstrVal == nullptr) {
        throw std::bad_alloc();
    }
}

CComVariant::CComVariant(std::u16string_view text) : CComVariant(CComBSTR(text)) {}

CComVariant::CComVariant(IDispatch* object) noexcept {
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = object;
    // The variant takes its own reference here, which VariantClear releases; null is allowed.
    if (object != nullptr) {
        object->AddRef();
    }
}

CComVariant::CComVariant(IUnknown* object) noexcept {
    VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = object;
    if (object != nullptr) {
        object->AddRef();
    }
}

CComVariant::~CComVariant() {
    // The clear's result is dropped, since a destructor cannot report it.
    VariantClear(this);
}

CComVariant CComVariant::FromUtf8(std::string_view text) {
    return CComVariant(CComBSTR::FromUtf8(text));
}

CComVariant& CComVariant::operator=(const CComVariant& other) {
    return *this = static_cast<const VARIANT&>(other);
}

CComVariant& CComVariant::operator=(CComVariant&& other) noexcept {
    if (this != &other) {
        Attach(&other);
    }
    return *this;
}

CComVariant& CComVariant::operator=(const VARIANT& other) {
    // Only running out of memory throws; any other failure returns with *this unchanged, as
    // VariantCopy leaves dest on each failure.
    if (const HRESULT hr = VariantCopy(this, &other); hr == E_OUTOFMEMORY) {
        throw std::bad_alloc();
    }
    return *this;
}

HRESULT CComVariant::Attach(VARIANT* src) noexcept {
    if (src == nullptr) {
        return E_INVALIDARG;
    }
    if (src == this) {
        return S_OK;
    }
    // What this held is released before src's contents are taken over; a failed release returns
    // with src untouched.
    if (const HRESULT hr = Clear(); FAILED(hr)) {
        return hr;
    }
    static_cast<VARIANT&>(*this) = *src;
    VariantInit(src);
    return S_OK;
}

HRESULT CComVariant::Detach(VARIANT* dest) noexcept {
    if (dest == nullptr) {
        return E_POINTER;
    }
    if (dest == this) {
        return S_OK;
    }
    // dest must hold a valid variant, since it is cleared; afterwards dest owns the contents and
    // this is empty.
    if (const HRESULT hr = VariantClear(dest); FAILED(hr)) {
        return hr;
    }
    *dest = *this;
    VariantInit(this);
    return S_OK;
}

HRESULT CComVariant::ChangeType(VARTYPE type, const VARIANT* src) noexcept {
    // With no src, this is converted in place; flags 0 means an object's value property is
    // followed.
    return VariantChangeType(this, src != nullptr ? src : this, 0, type);
}

bool operator==(const CComVariant& a, const CComVariant& b) noexcept {
    if (a.vt != b.vt) {
        return false;
    }
    // Arrays and references are equal only when they point to the same place, not when their
    // contents match.
    if (a.vt & (VT_BYREF | VT_ARRAY)) {
        return a.byref == b.byref;
    }
    switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR:
        return BstrView(a.bstrVal) == BstrView(b.bstrVal);
    case VT_R4:
        // Floating comparison: NaN never equals itself and 0.0 equals -0.0, unlike a byte compare.
        return a.fltVal == b.fltVal;
    case VT_R8:
    case VT_DATE:
        // A date is compared as the double in dblVal.
        return a.dblVal == b.dblVal;
    default:
        // The rest compare their value's bytes, so two interfaces are equal only as the same
        // pointer, and VT_ERROR compares its 4 bytes.
        return std::memcmp(&a.llVal, &b.llVal, scalarSize(a.vt)) == 0;
    }
}
