// The reference count of host objects that views and controls hold through KvRef/KvCRef.
#pragma once

#include <atomic>

class KvRefCounted {
public:
    KvRefCounted() = default;
    KvRefCounted(const KvRefCounted&) = delete;
    KvRefCounted& operator=(const KvRefCounted&) = delete;

    void Ref() const noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    // Drops a reference; the object deletes itself with the last one.
    void Deref() const noexcept {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
    int RefCount() const noexcept { return count_.load(std::memory_order_relaxed); }

protected:
    virtual ~KvRefCounted() = default;

private:
    mutable std::atomic<int> count_{0};
};
