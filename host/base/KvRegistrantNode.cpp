/*
 * Keeps a registrant in at most one registry, unlinking it before re-attaching and when destroyed.
 */
#include "host/base/KvRegistrantNode.h"

#include "host/base/KvRegistry.h"

KvRegistrantNode::~KvRegistrantNode() {
    detach();
}

void KvRegistrantNode::attach(KvRegistry* registry) {
    detach();
    if (registry) {
        registry->link(this);
    }
}

void KvRegistrantNode::detach() {
    if (registry_) {
        registry_->unlink(this);
    }
}
