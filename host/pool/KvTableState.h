// A snapshot of some of a table's shared case state, for undo: the colours, the focus.
// Applying it puts the table back and publishes the change like any other. (Row states are
// kept as differences: KvRowStateChange.)
#pragma once

#include "host/pool/KvColor.h"

#include <vector>

class KvTable;

class KvTableState {
public:
    enum Aspect : unsigned { Colors = 2, FocusCase = 4 };

    KvTableState(const KvTable& table, unsigned aspects);

    void Apply(KvTable& table) const;
    // Takes over the aspects `other` holds.
    void Merge(const KvTableState& other);
    unsigned Aspects() const noexcept { return aspects_; }

private:
    unsigned aspects_;
    std::vector<KvColor> colors_;
    int colorScale_ = 0;
    int focus_ = -1;
};
