// A named property value, the unit the persistence codecs read and write: a property bag
// file holds them by name, a stream in the order of the control's property map.
#pragma once

#include "platform/com/Variant.h"

#include <string>
#include <vector>

struct KvPropertyValue {
    std::u16string name;
    CComVariant value;
};

using KvPropertyValues = std::vector<KvPropertyValue>;

// The value types the codecs store. Objects, arrays and references have no stored form.
inline bool KvIsStorableType(VARTYPE vt) noexcept {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BOOL:
    case VT_BSTR:
        return true;
    default:
        return false;
    }
}

// How an error message names a value type: "a string", "an integer", "a real number"...
inline std::string KvDescribeType(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR:
        return "a string";
    case VT_BOOL:
        return "a boolean";
    case VT_R8:
    case VT_R4:
        return "a real number";
    case VT_EMPTY:
        return "empty";
    case VT_NULL:
        return "null";
    case VT_DATE:
        return "a date";
    default:
        return KvIsStorableType(vt) ? "an integer" : "a value of type " + std::to_string(vt);
    }
}
