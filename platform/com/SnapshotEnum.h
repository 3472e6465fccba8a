// SnapshotEnum<Itf, Item, Held>: an enumerator (IEnumFORMATETC, IEnumSTATDATA) over a list
// taken when it was made, so a caller may walk it while the object it came from changes (a
// sink disconnecting itself while it is being told). Each item is handed out through
// CopyOut(const Held&, Item*), which gives the caller copies of its own. Clones share the
// list and start where the original stands.
#pragma once

#include "platform/com/Unknown.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

template <class Itf, class Item, class Held>
class SnapshotEnum final : public Itf {
public:
    using Items = std::vector<Held>;

    // A new enumerator (one reference) over `items`, standing at `position`.
    static HRESULT Create(std::shared_ptr<const Items> items, std::size_t position, Itf** out) {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = new (std::nothrow) SnapshotEnum(std::move(items), position);
        return *out == nullptr ? E_OUTOFMEMORY : S_OK;
    }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == Itf::kIid) {
            *object = static_cast<Itf*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // S_FALSE when fewer than `count` were left; an item that cannot be copied out stops
    // the walk there with its failure.
    HRESULT Next(ULONG count, Item* items, ULONG* fetched) override {
        if (items == nullptr || (fetched == nullptr && count != 1)) {
            return E_POINTER;
        }
        std::lock_guard lock(mutex_);
        ULONG done = 0;
        HRESULT hr = S_OK;
        while (done < count && position_ < items_->size()) {
            hr = CopyOut((*items_)[position_], &items[done]);
            if (FAILED(hr)) {
                break;
            }
            ++position_;
            ++done;
        }
        if (fetched != nullptr) {
            *fetched = done;
        }
        if (FAILED(hr)) {
            return hr;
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
    SnapshotEnum(std::shared_ptr<const Items> items, std::size_t position) noexcept
        : items_(std::move(items)), position_(position) {}
    ~SnapshotEnum() = default;

    std::atomic<ULONG> refs_{1};
    std::shared_ptr<const Items> items_;
    std::size_t position_;
    std::mutex mutex_;
};
