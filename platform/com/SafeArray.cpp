/*
 * Implements one-dimensional SAFEARRAYs whose header and zero-filled data block come from calloc
 * and are released with free. Elements are copied and released by their type: BSTRs are duplicated
 * and freed, interfaces are AddRef'd and Released, variants go through VariantCopy and
 * VariantClear, and everything else is copied as bytes. Every getter and putter looks at dimension
 * 0 only. A lock count raised by SafeArrayLock or SafeArrayAccessData makes SafeArrayDestroy
 * refuse until the matching unlocks bring it back to zero.
 */
#include "platform/com/SafeArray.h"

#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Arrays hold variants and every plain type but currency.
ULONG elementSize(VARTYPE vt) noexcept {
    // A size of 0 marks a type that cannot be stored; SafeArrayCreate returns null for it.
    if (vt == VT_VARIANT) {
        return sizeof(VARIANT);
    }
    return vt == VT_CY ? 0 : VarTypeValueSize(vt);
}

bool holdsInterfaces(const SAFEARRAY& a) noexcept {
    return a.vt == VT_UNKNOWN || a.vt == VT_DISPATCH;
}

ULONG count(const SAFEARRAY& a) noexcept {
    return a.rgsabound[0].cElements;
}

char* element(const SAFEARRAY& a, ULONG i) noexcept {
    return static_cast<char*>(a.pvData) + std::size_t{i} * a.cbElements;
}

// The position of indices[0] in the data, or DISP_E_BADINDEX.
HRESULT position(const SAFEARRAY* a, const LONG* indices, ULONG& pos) noexcept {
    if (a == nullptr || indices == nullptr) {
        return E_INVALIDARG;
    }
    // The subtraction is done in 64 bits, so an extreme index or lower bound cannot wrap around.
    // With lLbound 1 and 3 elements, index 3 gives position 2, and index 4 gives offset 3, which
    // is DISP_E_BADINDEX.
    const std::int64_t offset = std::int64_t{indices[0]} - a->rgsabound[0].lLbound;
    if (offset < 0 || offset >= std::int64_t{count(*a)}) {
        return DISP_E_BADINDEX;
    }
    pos = static_cast<ULONG>(offset);
    return S_OK;
}

// Frees what element i owns and zeroes it.
void clearElement(const SAFEARRAY& a, ULONG i) noexcept {
    char* slot = element(a, i);
    if (a.vt == VT_BSTR) {
        BSTR text = nullptr;
        std::memcpy(&text, slot, sizeof text);
        SysFreeString(text);
    } else if (holdsInterfaces(a)) {
        IUnknown* object = nullptr;
        std::memcpy(&object, slot, sizeof object);
        if (object != nullptr) {
            object->Release();
        }
    } else if (a.vt == VT_VARIANT) {
        VariantClear(reinterpret_cast<VARIANT*>(slot));
    }
    // Zeroing the slot keeps the rule the copying code depends on: a slot that owns nothing is all
    // zero bytes.
    std::memset(slot, 0, a.cbElements);
}

// Copies one element value into the zeroed `slot`, as the element type requires.
HRESULT copyElement(VARTYPE vt, ULONG size, const void* from, void* slot) noexcept {
    if (vt == VT_BSTR) {
        BSTR text = nullptr;
        std::memcpy(&text, from, sizeof text);
        if (text != nullptr) {
            BSTR copy =
                SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
            if (copy == nullptr) {
                return E_OUTOFMEMORY;
            }
            std::memcpy(slot, &copy, sizeof copy);
        }
        return S_OK;
    }
    if (vt == VT_VARIANT) {
        auto* dest = static_cast<VARIANT*>(slot);
        VariantInit(dest);
        return VariantCopy(dest, static_cast<const VARIANT*>(from));
    }
    std::memcpy(slot, from, size);
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        IUnknown* object = nullptr;
        std::memcpy(&object, from, sizeof object);
        if (object != nullptr) {
            object->AddRef();
        }
    }
    return S_OK;
}

} // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) noexcept {
    if (dims != 1 || bounds == nullptr) {
        return nullptr;
    }
    const ULONG size = elementSize(vt);
    const ULONG n = bounds[0].cElements;
    // The last index is computed in 64 bits and must fit in a LONG, so SafeArrayGetUBound's cast
    // never overflows. A lower bound of LONG max with 2 elements is refused.
    const std::int64_t last = std::int64_t{bounds[0].lLbound} + n - 1;
    if (size == 0 || last > std::numeric_limits<LONG>::max() ||
        n > std::numeric_limits<std::size_t>::max() / size) {
        return nullptr;
    }
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (array == nullptr) {
        return nullptr;
    }
    // One byte at least, so an empty array still has data to hand out.
    array->pvData = std::calloc(n == 0 ? 1 : n, size);
    if (array->pvData == nullptr) {
        std::free(array);
        return nullptr;
    }
    array->cDims = 1;
    array->cbElements = size;
    array->rgsabound[0] = bounds[0];
    array->vt = vt;
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) noexcept {
    const SAFEARRAYBOUND bound{count, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) noexcept {
    if (array == nullptr) {
        return S_OK;
    }
    // A locked array is left whole, with nothing freed.
    if (array->cLocks != 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    for (ULONG i = 0; i < count(*array); ++i) {
        clearElement(*array, i);
    }
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out) noexcept {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    if (array == nullptr) {
        return S_OK;
    }
    // The copy gets the same bounds, and its data starts zeroed.
    SAFEARRAY* copy = SafeArrayCreate(array->vt, 1, array->rgsabound);
    if (copy == nullptr) {
        return E_OUTOFMEMORY;
    }
    for (ULONG i = 0; i < count(*array); ++i) {
        const HRESULT hr =
            copyElement(array->vt, array->cbElements, element(*array, i), element(*copy, i));
        if (FAILED(hr)) {
            // Elements not yet copied are still zero, so destroying the copy frees only what was
            // already copied.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *out = copy;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value) noexcept {
    ULONG pos = 0;
    if (const HRESULT hr = position(array, indices, pos); FAILED(hr)) {
        return hr;
    }
    if (value == nullptr) {
        return E_INVALIDARG;
    }
    // The element is zeroed first so that a null BSTR comes out as null. Variants are initialised
    // inside copyElement instead. The caller owns what it receives.
    if (array->vt != VT_VARIANT) {
        std::memset(value, 0, array->cbElements);
    }
    return copyElement(array->vt, array->cbElements, element(*array, pos), value);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, void* value) noexcept {
    ULONG pos = 0;
    if (const HRESULT hr = position(array, indices, pos); FAILED(hr)) {
        return hr;
    }
    // Strings and interfaces come as themselves, other types through a pointer.
    const bool byValue = array->vt == VT_BSTR || holdsInterfaces(*array);
    // A null BSTR or interface is allowed and stores a null element.
    if (value == nullptr && !byValue) {
        return E_INVALIDARG;
    }
    // Copied aside first: `value` may be the element being replaced.
    alignas(VARIANT) unsigned char fresh[sizeof(VARIANT)] = {};
    // For strings and interfaces, `&value` points at the handle itself, which is what copyElement
    // reads from.
    const HRESULT hr = copyElement(array->vt, array->cbElements, byValue ? &value : value, fresh);
    if (FAILED(hr)) {
        return hr;
    }
    // The old element is released only after the copy succeeded, so a failed put leaves the array
    // as it was.
    clearElement(*array, pos);
    std::memcpy(element(*array, pos), fresh, array->cbElements);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) noexcept {
    if (array == nullptr || bound == nullptr) {
        return E_INVALIDARG;
    }
    if (dim != 1) {
        return DISP_E_BADINDEX;
    }
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) noexcept {
    if (array == nullptr || bound == nullptr) {
        return E_INVALIDARG;
    }
    if (dim != 1) {
        return DISP_E_BADINDEX;
    }
    // Creation made sure the last index fits; an empty array ends before it starts.
    *bound = static_cast<LONG>(std::int64_t{array->rgsabound[0].lLbound} + count(*array) - 1);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) noexcept {
    return array == nullptr ? 0 : array->cDims;
}

UINT SafeArrayGetElemsize(SAFEARRAY* array) noexcept {
    return array == nullptr ? 0 : array->cbElements;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) noexcept {
    if (array == nullptr || vt == nullptr) {
        return E_INVALIDARG;
    }
    *vt = array->vt;
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) noexcept {
    if (array == nullptr) {
        return E_INVALIDARG;
    }
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) noexcept {
    if (array == nullptr) {
        return E_INVALIDARG;
    }
    // Unlocking more times than the array was locked is refused, so the count never wraps below
    // zero.
    if (array->cLocks == 0) {
        return E_UNEXPECTED;
    }
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) noexcept {
    if (array == nullptr || data == nullptr) {
        return E_INVALIDARG;
    }
    // Access counts as a lock until SafeArrayUnaccessData, so destroying the array while its data
    // is held fails.
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) noexcept {
    return SafeArrayUnlock(array);
}
