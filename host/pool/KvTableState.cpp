/*
 * Copies the colours with their scale, and the focus case, out of a table as the aspect bits
 * choose. It can write them back with notices, or take over a later snapshot's aspects.
 */
#include "host/pool/KvTableState.h"

#include "host/pool/KvNoticeBatch.h"
#include "host/pool/KvTable.h"

#include <algorithm>

KvTableState::KvTableState(const KvTable& table, unsigned aspects) : aspects_(aspects) {
    const int n = table.length_;
    if (aspects & Colors) {
        colors_.assign(table.colors_.Data(), table.colors_.Data() + n);
        colorScale_ = table.colorScale_;
    }
    if (aspects & FocusCase) {
        focus_ = table.focus_;
    }
}

void KvTableState::Apply(KvTable& table) const {
    // One batch covers both aspects, so restoring colours and focus sends their notices together.
    KvNoticeBatch batch;
    if (aspects_ & Colors) {
        std::copy(colors_.begin(), colors_.end(), table.colors_.Data());
        table.colorScale_ = colorScale_;
        table.Publish(KvNotice::Color);
    }
    if (aspects_ & FocusCase) {
        table.focus_ = focus_;
        table.Publish(KvNotice::Focus);
    }
}

void KvTableState::Merge(const KvTableState& other) {
    if (other.aspects_ & Colors) {
        colors_ = other.colors_;
        colorScale_ = other.colorScale_;
    }
    if (other.aspects_ & FocusCase) {
        focus_ = other.focus_;
    }
    // Aspects only accumulate: each one held keeps the newest snapshot's value.
    aspects_ |= other.aspects_;
}
