// What the source files of the control base share: answers through out-parameters and the
// DISPIDs of the zoom and pan properties, which both the zoom members and the view's
// parameter notices name.
#pragma once

#include "platform/com/Bstr.h"

#include <string>

namespace kv_base_com_detail {

constexpr DISPID kZoomScale = 39;
constexpr DISPID kPanX = 40;
constexpr DISPID kPanY = 41;
constexpr DISPID kZoomXScale = 252;
constexpr DISPID kZoomYScale = 253;

inline std::string utf8(BSTR text) {
    return BstrToUtf8(text);
}

inline HRESULT answer(const std::string& text, BSTR* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = BstrFromUtf8(text);
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

inline VARIANT_BOOL boolOf(bool on) {
    return on ? VARIANT_TRUE : VARIANT_FALSE;
}

inline HRESULT giveBool(bool on, VARIANT_BOOL* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = boolOf(on);
    return S_OK;
}

} // namespace kv_base_com_detail
