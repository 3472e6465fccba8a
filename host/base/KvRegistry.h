// A list of registrants (KvRegistrantNode) that knows how many are registered. When the
// registry goes first, its registrants are left unregistered rather than dangling.
#pragma once

#include "host/base/KvRegistrantNode.h"

class KvRegistry {
public:
    KvRegistry() = default;
    KvRegistry(const KvRegistry&) = delete;
    KvRegistry& operator=(const KvRegistry&) = delete;
    virtual ~KvRegistry();

    int count() const noexcept { return count_; }

    // Calls f(KvRegistrantNode&) for each registrant, newest first. f may unregister the
    // registrant it is given, but no other.
    template <typename F>
    void ForEach(F&& f) const {
        for (KvRegistrantNode* node = head_; node;) {
            KvRegistrantNode* next = node->next_;
            f(*node);
            node = next;
        }
    }

private:
    friend class KvRegistrantNode;
    void link(KvRegistrantNode* node) noexcept;
    void unlink(KvRegistrantNode* node) noexcept;

    KvRegistrantNode* head_ = nullptr;
    int count_ = 0;
};
