/*
 * Stores one table's row-state changes as variable-length row gaps plus one byte of codes per row.
 * Entries decodes them, Undo and Redo replay them through a KvModifyTable, and Absorb folds a
 * later change of the same table into this one by composing and re-encoding.
 */
#include "host/pool/KvRowStateChange.h"

#include "host/pool/KvModifyTable.h"

#include <utility>

KvRowStateChange::KvRowStateChange(KvTable& table, const std::vector<Entry>& entries)
    : table_(&table) {
    encode(entries);
}

void KvRowStateChange::encode(const std::vector<Entry>& entries) {
    gaps_.clear();
    codes_.clear();
    gaps_.reserve(entries.size() + entries.size() / 4);
    codes_.reserve(entries.size());
    int previous = -1;
    for (const Entry& e : entries) {
        // Gaps are counted from -1, so row 0 has gap 1. Example: row 300 after row 0 gives gap
        // 300, stored low 7 bits first as 0xAC, 0x02.
        auto gap = static_cast<std::uint32_t>(e.row - previous);
        previous = e.row;
        while (gap >= 0x80) {
            gaps_.push_back(static_cast<std::uint8_t>(gap | 0x80));
            gap >>= 7;
        }
        gaps_.push_back(static_cast<std::uint8_t>(gap));
        // Example: a shown row that becomes selected stores 1 | (2 << 4) = 0x21.
        codes_.push_back(static_cast<std::uint8_t>(e.before | (e.after << 4)));
    }
    gaps_.shrink_to_fit();
    codes_.shrink_to_fit();
    count_ = static_cast<int>(entries.size());
}

std::vector<KvRowStateChange::Entry> KvRowStateChange::Entries() const {
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count_));
    std::size_t at = 0;
    int row = -1;
    for (const std::uint8_t code : codes_) {
        std::uint32_t gap = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = gaps_[at++];
            gap |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                break;
            }
        }
        row += static_cast<int>(gap);
        entries.push_back({row, static_cast<Code>(code & 0x0F), static_cast<Code>(code >> 4)});
    }
    return entries;
}

void KvRowStateChange::apply(bool forward) const {
    // The local modifier commits when it goes out of scope, so replaying thousands of rows
    // publishes each notice once.
    KvModifyTable modify(*table_);
    for (const Entry& e : Entries()) {
        modify.SetRowState(e.row, forward ? e.after : e.before);
    }
}

void KvRowStateChange::Undo() {
    apply(false);
}

void KvRowStateChange::Redo() {
    apply(true);
}

std::size_t KvRowStateChange::Bytes() const {
    return sizeof(*this) + gaps_.capacity() + codes_.capacity();
}

bool KvRowStateChange::Absorb(KvUndoRecord& later) {
    auto* other = dynamic_cast<KvRowStateChange*>(&later);
    // Returning false for another record type or another table makes the session keep both
    // records.
    if (other == nullptr || other->table_ != table_) {
        return false;
    }
    encode(Compose(Entries(), other->Entries()));
    return true;
}

std::vector<KvRowStateChange::Entry> KvRowStateChange::Compose(const std::vector<Entry>& first,
                                                               const std::vector<Entry>& second) {
    std::vector<Entry> result;
    result.reserve(first.size() + second.size());
    auto a = first.begin();
    auto b = second.begin();
    while (a != first.end() || b != second.end()) {
        if (b == second.end() || (a != first.end() && a->row < b->row)) {
            result.push_back(*a++);
        } else if (a == first.end() || b->row < a->row) {
            result.push_back(*b++);
        } else {
            // Changed by both: from the state before the first to the state after the second.
            if (a->before != b->after) {
                result.push_back({a->row, a->before, b->after});
            }
            ++a;
            ++b;
        }
    }
    return result;
}
