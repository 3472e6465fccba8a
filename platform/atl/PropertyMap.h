// The persistent property map of a control: the properties that saving and loading walk, in
// order, each with the property page that edits it. A class declares it as
//
//     BEGIN_PROP_MAP(CScatter)
//         PROP_ENTRY("Files", 48, CLSID_KvDataPage)
//         PROP_ENTRY_TYPE("Data", 1, CLSID_KvDataPage, VT_BSTR)
//         PROP_PAGE(CLSID_ScatPPg)
//     END_PROP_MAP()
//
// BEGIN_PROP_MAP puts the control's extent first: `_cx` and `_cy`, 32-bit unsigned, read
// from and written to the class's member m_sizeExtent (with members cx and cy). Every other
// entry with a name is read and written through the control's dispatch interface by its
// DISPID; a PROP_DATA_ENTRY is read and written straight from a member instead. PROP_PAGE
// only adds a page. The map comes back from the class's static GetPropertyMap().
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Variant.h"

#include <concepts>
#include <span>
#include <utility>
#include <vector>

// The page of an entry no page edits.
inline constexpr CLSID CLSID_NULL{};

struct ATL_PROPMAP_ENTRY {
    // The name the property is stored under; null for an entry that only names a page.
    const OLECHAR* name;
    DISPID dispid;
    // The page that edits the property; null or CLSID_NULL for none.
    const CLSID* page;
    // The stored type; VT_EMPTY for whatever the property's get answers.
    VARTYPE vt;
    // For a data entry: the member of the map's class `self` as a value of type vt, and back.
    HRESULT (*getData)(void* self, VARIANT* value);
    HRESULT (*putData)(void* self, const VARIANT* value);

    bool IsData() const noexcept { return getData != nullptr; }
    bool IsPageOnly() const noexcept { return name == nullptr; }
};

// The distinct pages of `map`, in order of first appearance (what ISpecifyPropertyPages
// lists).
std::vector<CLSID> AtlPropertyPages(std::span<const ATL_PROPMAP_ENTRY> map);

// A numeric or boolean member as a value of type `vt` in *value (uninitialised on entry).
template <class M>
HRESULT AtlDataToVariant(const M& member, VARTYPE vt, VARIANT* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    VariantInit(value);
    CComVariant held;
    if constexpr (std::same_as<M, bool>) {
        held = CComVariant(member);
    } else if constexpr (std::floating_point<M>) {
        held = CComVariant(static_cast<double>(member));
    } else {
        static_assert(std::integral<M>, "a data entry's member is a number or a bool");
        held = CComVariant(static_cast<LONGLONG>(member));
    }
    return VariantChangeType(value, &held, 0, vt);
}

// Sets a numeric or boolean member from `value`, which must convert to type `vt` and fit the
// member (DISP_E_OVERFLOW otherwise); the member is left alone on failure.
template <class M>
HRESULT AtlVariantToData(const VARIANT* value, VARTYPE vt, M& member) {
    if (value == nullptr) {
        return E_POINTER;
    }
    CComVariant typed;
    HRESULT hr = VariantChangeType(&typed, value, 0, vt);
    if (FAILED(hr)) {
        return hr;
    }
    if constexpr (std::same_as<M, bool>) {
        hr = typed.ChangeType(VT_BOOL);
        if (SUCCEEDED(hr)) {
            member = typed.boolVal != VARIANT_FALSE;
        }
    } else if constexpr (std::floating_point<M>) {
        hr = typed.ChangeType(VT_R8);
        if (SUCCEEDED(hr)) {
            member = static_cast<M>(typed.dblVal);
        }
    } else {
        static_assert(std::integral<M>, "a data entry's member is a number or a bool");
        hr = typed.ChangeType(VT_I8);
        if (SUCCEEDED(hr)) {
            if (!std::in_range<M>(typed.llVal)) {
                return DISP_E_OVERFLOW;
            }
            member = static_cast<M>(typed.llVal);
        }
    }
    return hr;
}

#define BEGIN_PROP_MAP(x)                                                                          \
public:                                                                                            \
    using _PropMapClass = x;                                                                       \
    static std::span<const ATL_PROPMAP_ENTRY> GetPropertyMap() noexcept {                          \
        static constexpr ATL_PROPMAP_ENTRY map[] = {                                               \
            PROP_DATA_ENTRY("_cx", m_sizeExtent.cx, VT_UI4)                                        \
                PROP_DATA_ENTRY("_cy", m_sizeExtent.cy, VT_UI4)

#define PROP_DATA_ENTRY(text, member, vartype)                                                     \
    {u"" text,                                                                                     \
     0,                                                                                            \
     nullptr,                                                                                      \
     vartype,                                                                                      \
     [](void* self, VARIANT* value) -> HRESULT {                                                   \
         return AtlDataToVariant(static_cast<_PropMapClass*>(self)->member, vartype, value);       \
     },                                                                                            \
     [](void* self, const VARIANT* value) -> HRESULT {                                             \
         return AtlVariantToData(value, vartype, static_cast<_PropMapClass*>(self)->member);       \
     }},

#define PROP_ENTRY_TYPE(text, dispid, clsid, vartype)                                              \
    {u"" text, dispid, &(clsid), vartype, nullptr, nullptr},
#define PROP_ENTRY(text, dispid, clsid) PROP_ENTRY_TYPE(text, dispid, clsid, VT_EMPTY)
#define PROP_PAGE(clsid) {nullptr, 0, &(clsid), VT_EMPTY, nullptr, nullptr},

#define END_PROP_MAP()                                                                             \
    }                                                                                              \
    ;                                                                                              \
    return map;                                                                                    \
    }
