#include "host/pool/KvTableState.h"

#include "host/pool/KvNoticeBatch.h"
#include "host/pool/KvTable.h"

#include <algorithm>

KvTableState::KvTableState(const KvTable& table, unsigned aspects) : aspects_(aspects) {
    const int n = table.length_;
    if (aspects & Rows) {
        high_.assign(table.high_.Data(), table.high_.Data() + n);
        selectedMask_ = table.selectedMask_;
    }
    if (aspects & Colors) {
        colors_.assign(table.colors_.Data(), table.colors_.Data() + n);
        colorScale_ = table.colorScale_;
    }
    if (aspects & FocusCase) {
        focus_ = table.focus_;
    }
}

void KvTableState::Apply(KvTable& table) const {
    KvNoticeBatch batch;
    if (aspects_ & Rows) {
        const unsigned char* now = table.high_.Data();
        const bool visChanged = !std::equal(high_.begin(), high_.end(), now,
                                            [](auto a, auto b) { return (a == 0) == (b == 0); });
        std::copy(high_.begin(), high_.end(), table.high_.Data());
        table.selectedMask_ = selectedMask_;
        table.selectedCount_ = static_cast<int>(std::count(high_.begin(), high_.end(), 2));
        table.deletedCount_ = static_cast<int>(std::count(high_.begin(), high_.end(), 0));
        if (visChanged) {
            table.Publish(KvNotice::Vis);
        }
        table.Publish(KvNotice::High);
    }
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
    if (other.aspects_ & Rows) {
        high_ = other.high_;
        selectedMask_ = other.selectedMask_;
    }
    if (other.aspects_ & Colors) {
        colors_ = other.colors_;
        colorScale_ = other.colorScale_;
    }
    if (other.aspects_ & FocusCase) {
        focus_ = other.focus_;
    }
    aspects_ |= other.aspects_;
}
