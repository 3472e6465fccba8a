// What a change did to the row states of one table (selection and deletion), kept as a
// difference: the rows whose state changed, each with its state before and after. Rows are
// stored as gaps between increasing row numbers in a variable-length code, so a brush stroke
// that touched a few thousand rows of ten million keeps a few kilobytes, and a change of
// every row about two bytes a row.
#pragma once

#include "host/pool/KvUndoRecord.h"

#include <cstdint>
#include <vector>

class KvTable;

class KvRowStateChange : public KvUndoRecord {
public:
    // A row's state: its row state "high" (0, 1, 2) and, for a deleted row, whether it was
    // selected (a restore brings that back).
    enum Code : std::uint8_t { Deleted = 0, Shown = 1, Selected = 2, DeletedSelected = 3 };
    struct Entry {
        int row;
        Code before;
        Code after;
    };

    // `entries` in increasing row order, each row once, with before != after.
    KvRowStateChange(KvTable& table, const std::vector<Entry>& entries);

    KvTable& Table() const noexcept { return *table_; }
    // The changed rows, in increasing row order.
    std::vector<Entry> Entries() const;
    bool Empty() const noexcept { return count_ == 0; }
    int Count() const noexcept { return count_; }

    void Undo() override;
    void Redo() override;
    std::size_t Bytes() const override;
    // A later change of the same table's rows: the result takes each row from its state
    // before both to its state after both, and drops the rows that came back.
    bool Absorb(KvUndoRecord& later) override;

    // Composes two changes of one table (`first` then `second`), as Absorb does.
    static std::vector<Entry> Compose(const std::vector<Entry>& first,
                                      const std::vector<Entry>& second);

private:
    void encode(const std::vector<Entry>& entries);
    void apply(bool forward) const;

    KvTable* table_;
    int count_ = 0;
    std::vector<std::uint8_t> gaps_;  // row gaps, 7 bits a byte, high bit: more follows
    std::vector<std::uint8_t> codes_; // before in the low nibble, after in the high one
};
