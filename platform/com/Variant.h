// VARIANT, the tagged value that crosses the automation boundary: arguments, results and
// properties of dispatch calls. `vt` says which member of the union holds the value; with
// VT_BYREF the member is a pointer to a value the variant does not own, with VT_ARRAY it is a
// SAFEARRAY of that element type. Also the functions that initialise, free, copy and convert
// variants, and CComVariant, the owning wrapper.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/HResult.h"
#include "platform/com/VarType.h"
#include "platform/com/WinTypes.h"

#include <string>
#include <string_view>

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;

using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

using SCODE = std::int32_t;
using DATE = double;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        void* byref;
        char cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        char* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
    };
};

using VARIANTARG = VARIANT;

// Flag of VariantChangeType: do not read an object's value property.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01;

// Makes `v` VT_EMPTY without looking at what it held.
void VariantInit(VARIANT* v) noexcept;
// Frees what `v` owns (string, interface reference, array) and makes it VT_EMPTY.
// DISP_E_BADVARTYPE for a type tag it does not know, DISP_E_ARRAYISLOCKED for an array whose
// data is being accessed; `v` is left as it was in both cases.
HRESULT VariantClear(VARIANT* v) noexcept;
// Clears `dest`, then makes it a deep copy of `src`: strings and arrays are copied,
// interfaces get a reference; a by-reference variant is copied as the same reference.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) noexcept;
// As VariantCopy, but a by-reference `src` is copied as the value it points to.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) noexcept;

// Converts `src` to type `vt` into `dest` (which may be `src` itself). Between the numeric
// types (I1, UI1, I2, UI2, I4, UI4, INT, UINT, I8, UI8, R4, R8), BOOL, BSTR and EMPTY:
// numbers to integers round half to even; text is read and written in the invariant form
// ("1.5", "-3", "1e+20"); booleans are -1 and 0 as numbers and "True"/"False" as text, and
// "true"/"false" (any case) or any number read from text; EMPTY is 0, "" and False. A
// by-reference source is read through its pointer; an object is converted through its value
// property (DISPID_VALUE) unless VARIANT_NOVALUEPROP is given.
// Errors: DISP_E_TYPEMISMATCH (text that is no number, NULL, a pair that does not convert),
// DISP_E_OVERFLOW (a value outside the target's range), DISP_E_BADVARTYPE (an unknown tag).
// On failure `dest` is left as it was.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) noexcept;

// Owns the value it holds, freed on destruction.
class CComVariant : public VARIANT {
public:
    CComVariant() noexcept { VariantInit(this); }
    CComVariant(const CComVariant& other);
    CComVariant(CComVariant&& other) noexcept;
    CComVariant(const VARIANT& other);
    CComVariant(bool value) noexcept;
    CComVariant(SHORT value) noexcept;
    CComVariant(LONG value) noexcept;
    CComVariant(ULONG value) noexcept;
    CComVariant(LONGLONG value) noexcept;
    CComVariant(float value) noexcept;
    CComVariant(double value) noexcept;
    CComVariant(LPCOLESTR text);
    CComVariant(const CComBSTR& text);
    CComVariant(std::u16string_view text);
    // UTF-8 text goes through FromUtf8; a char pointer must not quietly become a bool.
    CComVariant(const char*) = delete;
    CComVariant(IDispatch* object) noexcept;
    CComVariant(IUnknown* object) noexcept;
    ~CComVariant();

    static CComVariant FromUtf8(std::string_view text);

    CComVariant& operator=(const CComVariant& other);
    CComVariant& operator=(CComVariant&& other) noexcept;
    CComVariant& operator=(const VARIANT& other);

    HRESULT Clear() noexcept { return VariantClear(this); }
    HRESULT Copy(const VARIANT* src) noexcept { return VariantCopy(this, src); }
    // Takes over the value of `src`, which becomes VT_EMPTY.
    HRESULT Attach(VARIANT* src) noexcept;
    // Hands the value over to `dest` (cleared first); this becomes VT_EMPTY.
    HRESULT Detach(VARIANT* dest) noexcept;
    // Converts in place, or from `src` into this when given.
    HRESULT ChangeType(VARTYPE type, const VARIANT* src = nullptr) noexcept;

    // Same type and same value (strings by their characters, interfaces by pointer).
    friend bool operator==(const CComVariant& a, const CComVariant& b) noexcept;
};
