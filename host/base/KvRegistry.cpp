/*
 * Keeps registrants in an intrusive doubly linked list whose head is the newest.
 */
#include "host/base/KvRegistry.h"

// Unlinking clears each registrant's registry pointer, so a later detach does nothing.
KvRegistry::~KvRegistry() {
    while (head_) {
        unlink(head_);
    }
}

void KvRegistry::link(KvRegistrantNode* node) noexcept {
    node->registry_ = this;
    node->prev_ = nullptr;
    // Linking at the head is why ForEach visits the newest registrant first.
    node->next_ = head_;
    if (head_) {
        head_->prev_ = node;
    }
    head_ = node;
    ++count_;
}

void KvRegistry::unlink(KvRegistrantNode* node) noexcept {
    if (node->prev_) {
        node->prev_->next_ = node->next_;
    } else {
        head_ = node->next_;
    }
    if (node->next_) {
        node->next_->prev_ = node->prev_;
    }
    node->registry_ = nullptr;
    node->prev_ = nullptr;
    node->next_ = nullptr;
    --count_;
}
