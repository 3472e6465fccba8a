/*
 * Create moves the values into one immutable shared vector. Every enumerator, whether made by
 * Create or by Clone, holds that vector and its own position, so clones advance independently and
 * the values live until the last enumerator is released. Next hands out copies made by VariantCopy
 * into the caller's variants, while Skip and Reset only move the position.
 */
#include "platform/com/EnumVariant.h"

#include <algorithm>
#include <new>
#include <utility>

EnumVariant::EnumVariant(std::shared_ptr<const Items> items, std::size_t position) noexcept
    : items_(std::move(items)), position_(position) {}

HRESULT EnumVariant::Create(std::vector<CComVariant> items, IEnumVARIANT** out) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    try {
        auto shared = std::make_shared<const Items>(std::move(items));
        *out = new EnumVariant(std::move(shared), 0);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT EnumVariant::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_IEnumVARIANT) {
        *object = static_cast<IEnumVARIANT*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG EnumVariant::AddRef() {
    return ++refs_;
}

ULONG EnumVariant::Release() {
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT EnumVariant::Next(ULONG count, VARIANT* items, ULONG* fetched) {
    if (fetched != nullptr) {
        *fetched = 0;
    }
    if (count == 0) {
        return S_OK;
    }
    if (items == nullptr || (fetched == nullptr && count != 1)) {
        return E_INVALIDARG;
    }
    // Counts the values left after position_; the min keeps the unsigned subtraction from
    // wrapping. With 5 values at position 3, Next(4) copies 2 and answers S_FALSE.
    const std::size_t available = items_->size() - std::min(position_, items_->size());
    const auto n = static_cast<ULONG>(std::min<std::size_t>(count, available));
    for (ULONG i = 0; i < n; ++i) {
        VariantInit(&items[i]);
        if (const HRESULT hr = VariantCopy(&items[i], &(*items_)[position_ + i]); FAILED(hr)) {
            // All or nothing: what was handed out so far is taken back.
            for (ULONG j = 0; j < i; ++j) {
                VariantClear(&items[j]);
            }
            return hr;
        }
    }
    position_ += n;
    if (fetched != nullptr) {
        *fetched = n;
    }
    return n == count ? S_OK : S_FALSE;
}

HRESULT EnumVariant::Skip(ULONG count) {
    const std::size_t available = items_->size() - std::min(position_, items_->size());
    position_ += std::min<std::size_t>(count, available);
    // Skipping exactly the number of values left reaches the end and still answers S_OK. Only
    // asking to skip past the end answers S_FALSE.
    return count <= available ? S_OK : S_FALSE;
}

HRESULT EnumVariant::Reset() {
    position_ = 0;
    return S_OK;
}

HRESULT EnumVariant::Clone(IEnumVARIANT** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = new (std::nothrow) EnumVariant(items_, position_);
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}
