// SAFEARRAY, the automation array: a one-dimensional block of elements of one VARTYPE with a
// lower bound, which frees and copies its elements as their type requires (strings, interface
// references, variants). Element types: I1, UI1, I2, UI2, I4, UI4, INT, UINT, I8, UI8, R4,
// R8, BOOL, ERROR, DATE, BSTR, UNKNOWN, DISPATCH and VARIANT.
#pragma once

#include "platform/com/HResult.h"
#include "platform/com/VarType.h"
#include "platform/com/WinTypes.h"

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    // How many callers are inside the data (AccessData/Lock); a locked array is not destroyed.
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
    VARTYPE vt;
};

// A new array of `bounds[0]`, zero-filled (null strings and interfaces, empty variants).
// Null for more than one dimension, an element type not listed above, a size past memory,
// or bounds whose last index would not fit a LONG.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) noexcept;
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) noexcept;
// Frees the elements and the array; DISP_E_ARRAYISLOCKED (nothing freed) while locked.
HRESULT SafeArrayDestroy(SAFEARRAY* array) noexcept;
// A deep copy of `array` in *out.
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out) noexcept;

// Copies element indices[0] out to `value`: a BSTR is a new copy (value is BSTR*), an
// interface gets a reference, a VARIANT is copied deeply (value is VARIANT*, taken as
// uninitialised), otherwise the plain bytes. DISP_E_BADINDEX for an index outside the
// bounds.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value) noexcept;
// Stores a copy of `value` at indices[0], freeing the old element. As by the platform's
// rule, for BSTR arrays `value` is the BSTR itself, for UNKNOWN and DISPATCH arrays the
// interface pointer itself, and otherwise a pointer to the value.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, void* value) noexcept;

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) noexcept;
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) noexcept;
UINT SafeArrayGetDim(SAFEARRAY* array) noexcept;
UINT SafeArrayGetElemsize(SAFEARRAY* array) noexcept;
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) noexcept;

// Locks the array and hands out its data; every AccessData needs one UnaccessData.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) noexcept;
// E_UNEXPECTED when the array is not locked.
HRESULT SafeArrayUnaccessData(SAFEARRAY* array) noexcept;
HRESULT SafeArrayLock(SAFEARRAY* array) noexcept;
HRESULT SafeArrayUnlock(SAFEARRAY* array) noexcept;
