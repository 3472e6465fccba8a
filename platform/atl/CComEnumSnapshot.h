// CComEnumSnapshot<Itf, Held, Item>: an enumerator (IEnumConnections, IEnumConnectionPoints)
// over a list taken when it was made. Later changes to the source do not show, so a caller
// may walk it while the object it came from changes (a sink disconnecting itself while it is
// being called). Clones share the list and start where the original stands.
#pragma once

#include "platform/atl/CComObject.h"
#include "platform/atl/CComObjectRootEx.h"
#include "platform/atl/InterfaceMap.h"
#include "platform/com/ConnectionPoint.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// One connection of a connection point, as the point keeps it.
struct AtlConnection {
    CComPtr<IUnknown> sink;
    DWORD cookie = 0;
};

// Copies one held item out to a caller, who gets a reference of its own.
inline void AtlCopyItem(const AtlConnection& from, CONNECTDATA* to) noexcept {
    to->dwCookie = from.cookie;
    to->pUnk = nullptr;
    from.sink.CopyTo(&to->pUnk);
}
inline void AtlCopyItem(const CComPtr<IConnectionPoint>& from, IConnectionPoint** to) noexcept {
    *to = nullptr;
    from.CopyTo(to);
}

template <class Itf, class Held, class Item>
class CComEnumSnapshot : public Itf, public CComObjectRootEx<CComMultiThreadModel> {
public:
    using Items = std::vector<Held>;

    BEGIN_COM_MAP(CComEnumSnapshot)
    COM_INTERFACE_ENTRY(Itf)
    END_COM_MAP()

    // A new enumerator (one reference) over `items`, standing at `position`.
    static HRESULT Create(std::shared_ptr<const Items> items, std::size_t position, Itf** out) {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        CComObject<CComEnumSnapshot>* made = nullptr;
        const HRESULT hr = CComObject<CComEnumSnapshot>::CreateInstance(&made);
        if (FAILED(hr)) {
            return hr;
        }
        made->items_ = std::move(items);
        made->position_ = position;
        made->AddRef();
        *out = made;
        return S_OK;
    }

    HRESULT Next(ULONG count, Item* items, ULONG* fetched) override {
        if (items == nullptr || (fetched == nullptr && count != 1)) {
            return E_POINTER;
        }
        std::lock_guard lock(mutex_);
        ULONG done = 0;
        while (done < count && position_ < items_->size()) {
            AtlCopyItem((*items_)[position_], &items[done]);
            ++position_;
            ++done;
        }
        if (fetched != nullptr) {
            *fetched = done;
        }
        return done == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        std::lock_guard lock(mutex_);
        const std::size_t left = items_->size() - position_;
        const std::size_t step = count < left ? count : left;
        position_ += step;
        return step == count ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        std::lock_guard lock(mutex_);
        position_ = 0;
        return S_OK;
    }
    HRESULT Clone(Itf** out) override {
        std::size_t position = 0;
        {
            std::lock_guard lock(mutex_);
            position = position_;
        }
        return Create(items_, position, out);
    }

private:
    std::shared_ptr<const Items> items_ = std::make_shared<const Items>();
    std::size_t position_ = 0;
    std::mutex mutex_;
};

using CComEnumConnections = CComEnumSnapshot<IEnumConnections, AtlConnection, CONNECTDATA>;
using CComEnumConnectionPoints =
    CComEnumSnapshot<IEnumConnectionPoints, CComPtr<IConnectionPoint>, IConnectionPoint*>;
