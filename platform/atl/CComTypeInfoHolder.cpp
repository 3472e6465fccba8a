/*
 * GetTI fetches the type information once and keeps it in info_. GetTypeInfo and GetIDsOfNames
 * both go through GetTI. GetIDsOfNames also keeps a map from each resolved member name, in lower
 * case, to its DISPID.
 */
#include "platform/atl/CComTypeInfoHolder.h"

#include <new>

HRESULT CComTypeInfoHolder::GetTI(ITypeInfo** info) {
    if (info == nullptr) {
        return E_POINTER;
    }
    *info = nullptr;
    // The lock is held while the library loads, so two first callers load only once: the second
    // waits, then finds info_ set.
    std::lock_guard lock(mutex_);
    if (!info_) {
        CComPtr<ITypeLib> library;
        HRESULT hr = loadLibrary_(&library);
        // A loader that reports success but gives no library becomes E_UNEXPECTED, so library is
        // never dereferenced while null.
        if (SUCCEEDED(hr) && !library) {
            hr = E_UNEXPECTED;
        }
        if (FAILED(hr)) {
            return hr;
        }
        if (hr = library->GetTypeInfoOfGuid(guid_, &info_); FAILED(hr)) {
            return hr;
        }
    }
    return info_.CopyTo(info);
}

HRESULT CComTypeInfoHolder::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (info == nullptr) {
        return E_POINTER;
    }
    *info = nullptr;
    if (index != 0) {
        return DISP_E_BADINDEX;
    }
    return GetTI(info);
}

HRESULT CComTypeInfoHolder::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) {
    if (names == nullptr || ids == nullptr) {
        return E_POINTER;
    }
    if (count == 0) {
        return S_OK;
    }
    try {
        // Only a lone name is looked up in the cache, because the cache keeps no ids for
        // parameters.
        if (count == 1) {
            std::lock_guard lock(mutex_);
            if (const auto it = ids_.find(key(names[0])); it != ids_.end()) {
                ids[0] = it->second;
                return S_OK;
            }
        }
        CComPtr<ITypeInfo> info;
        if (const HRESULT hr = GetTI(&info); FAILED(hr)) {
            return hr;
        }
        const HRESULT hr = info->GetIDsOfNames(names, count, ids);
        if (SUCCEEDED(hr)) {
            std::lock_guard lock(mutex_);
            // Only names[0] is stored, even after a call with parameters. Resolving "Width" stores
            // "width", so a later single "WIDTH" is answered from the map. emplace keeps any entry
            // already there.
            ids_.emplace(key(names[0]), ids[0]);
        }
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

std::u16string CComTypeInfoHolder::key(LPCOLESTR name) {
    std::u16string text = name == nullptr ? std::u16string() : std::u16string(name);
    for (char16_t& c : text) {
        // Only A to Z are folded. Other letters must match exactly.
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return text;
}
