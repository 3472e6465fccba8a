/*
 * Applies selection, deletion, colour and focus changes to one table by writing the table's own
 * fields, and keeps its counts and kept selection mask in step. Each change takes effect at once
 * and sets a flag for the kind of notice it calls for. When the session records, row-state changes
 * note each row's prior code, and other aspects are snapshotted once before their first change.
 * Commit, which the destructor also calls, turns those notes into undo records and then publishes
 * each flagged notice once inside a notice batch.
 */
#include "host/pool/KvModifyTable.h"

#include "host/base/KvError.h"
#include "host/pool/KvNoticeBatch.h"
#include "host/pool/KvSession.h"
#include "host/pool/KvTable.h"

#include <algorithm>
#include <memory>

KvModifyTable::KvModifyTable(KvTable& table) : table_(table) {}

// Committing here means that changes made through a modifier are recorded and published even when
// the caller never calls Commit.
KvModifyTable::~KvModifyTable() {
    Commit();
}

// Valid rows run from 0 to length_ - 1. An out-of-range row throws KvError before anything is
// changed.
void KvModifyTable::checkRow(int row) const {
    if (row < 0 || row >= table_.length_) {
        throw KvError::FromResource(
            8606, "?Case %1% is not in table %2% of %3% cases", "Case",
            {std::int64_t{row}, table_.name_, std::int64_t{table_.length_}});
    }
}

// Keeps the counts and the kept selection mask in step with the row state.
void KvModifyTable::setHigh(int row, unsigned char high) {
    // high_ holds 0 for a deleted row, 1 for a shown row and 2 for a selected row, the same
    // numbers as the Deleted, Shown and Selected codes.
    unsigned char& current = table_.high_.Data()[row];
    if (current == high) {
        return;
    }
    // The code is taken before the write, once per effective call. recordRowStates later keeps the
    // first code for each row.
    if (KvSession::Default()->IsRecording()) {
        rowsBefore_.emplace_back(row, codeOf(row));
    }
    // Example: going from 2 (selected) to 0 (deleted) adds 0 - 1 to selectedCount_ and 1 - 0 to
    // deletedCount_.
    table_.selectedCount_ += (high == 2) - (current == 2);
    table_.deletedCount_ += (high == 0) - (current == 0);
    // Deleting leaves the mask untouched, so it still says whether the row was selected; Restore
    // and codeOf read it.
    if (high != 0) {
        table_.selectedMask_[static_cast<std::size_t>(row)] = high == 2;
    }
    // Only a move across the deleted/not-deleted line changes visibility: going from 1 to 2 sets
    // highChanged_ alone.
    visChanged_ |= (current == 0) != (high == 0);
    highChanged_ = true;
    current = high;
}

// Shown and selected rows map straight to their codes. A deleted row becomes DeletedSelected (3)
// when its mask bit is set, otherwise Deleted (0).
KvRowStateChange::Code KvModifyTable::codeOf(int row) const noexcept {
    const unsigned char high = table_.high_.Data()[row];
    if (high != 0) {
        return static_cast<KvRowStateChange::Code>(high);
    }
    return table_.selectedMask_[static_cast<std::size_t>(row)] ? KvRowStateChange::DeletedSelected
                                                               : KvRowStateChange::Deleted;
}

void KvModifyTable::SetRowState(int row, KvRowStateChange::Code code) {
    checkRow(row);
    if (code == KvRowStateChange::Deleted || code == KvRowStateChange::DeletedSelected) {
        setHigh(row, 0);
        // The mask is written after setHigh has noted the row's prior code, so the composed
        // after-state computed at commit includes it.
        table_.selectedMask_[static_cast<std::size_t>(row)] =
            code == KvRowStateChange::DeletedSelected;
        return;
    }
    setHigh(row, static_cast<unsigned char>(code));
}

void KvModifyTable::Select(int row, bool selected) {
    checkRow(row);
    // A deleted row is left as it is, so it never becomes selected.
    if (table_.high_.Data()[row] != 0) {
        setHigh(row, selected ? 2 : 1);
    }
}

void KvModifyTable::Toggle(int row) {
    checkRow(row);
    const unsigned char high = table_.high_.Data()[row];
    if (high != 0) {
        setHigh(row, high == 2 ? 1 : 2);
    }
}

void KvModifyTable::SelectAll() {
    for (int row = 0; row < table_.length_; ++row) {
        if (table_.high_.Data()[row] != 0) {
            setHigh(row, 2);
        }
    }
}

void KvModifyTable::SelectNone() {
    for (int row = 0; row < table_.length_; ++row) {
        if (table_.high_.Data()[row] == 2) {
            setHigh(row, 1);
        }
    }
}

void KvModifyTable::ToggleAll() {
    for (int row = 0; row < table_.length_; ++row) {
        const unsigned char high = table_.high_.Data()[row];
        if (high != 0) {
            setHigh(row, high == 2 ? 1 : 2);
        }
    }
}

void KvModifyTable::SelectOnly(const std::vector<int>& rows) {
    // Every row is checked before any state changes, so one bad row throws with the selection
    // untouched.
    for (int row : rows) {
        checkRow(row);
    }
    // Duplicate rows simply mark the same entry twice.
    std::vector<unsigned char> wanted(static_cast<std::size_t>(table_.length_));
    for (int row : rows) {
        wanted[static_cast<std::size_t>(row)] = 1;
    }
    for (int row = 0; row < table_.length_; ++row) {
        if (table_.high_.Data()[row] != 0) {
            setHigh(row, wanted[static_cast<std::size_t>(row)] ? 2 : 1);
        }
    }
}

void KvModifyTable::ApplySelection(const std::vector<unsigned char>& inside, int op) {
    if (op < Replace || op > Intersect) {
        throw KvError::FromResource(8607, "?%1% is not a selection operation", "Parm",
                                    {std::int64_t{op}});
    }
    if (inside.size() != static_cast<std::size_t>(table_.length_)) {
        throw KvError(
            "?A selection of %1% cases does not fit table %2% of %3% cases", "Case",
            {static_cast<std::int64_t>(inside.size()), table_.name_, std::int64_t{table_.length_}});
    }
    for (int row = 0; row < table_.length_; ++row) {
        const unsigned char high = table_.high_.Data()[row];
        if (high == 0) {
            continue;
        }
        // Example: a selected row outside the mask stays selected under Add and Subtract, and
        // becomes unselected under Replace and Intersect.
        const bool was = high == 2;
        const bool in = inside[static_cast<std::size_t>(row)] != 0;
        bool now = was;
        switch (op) {
        case Replace:
            now = in;
            break;
        case ToggleOp:
            now = was != in;
            break;
        case Add:
            now = was || in;
            break;
        case Subtract:
            now = was && !in;
            break;
        // The op was range-checked above, so the only case that reaches here is Intersect.
        default:
            now = was && in;
            break;
        }
        if (now != was) {
            setHigh(row, now ? 2 : 1);
        }
    }
}

void KvModifyTable::Delete(int row) {
    checkRow(row);
    setHigh(row, 0);
}

void KvModifyTable::Restore(int row) {
    checkRow(row);
    if (table_.high_.Data()[row] == 0) {
        // The mask keeps the selection the row had before it was deleted.
        setHigh(row, table_.selectedMask_[static_cast<std::size_t>(row)] ? 2 : 1);
    }
}

void KvModifyTable::DeleteUnselected() {
    for (int row = 0; row < table_.length_; ++row) {
        if (table_.high_.Data()[row] == 1) {
            setHigh(row, 0);
        }
    }
}

void KvModifyTable::DeleteSelected() {
    for (int row = 0; row < table_.length_; ++row) {
        if (table_.high_.Data()[row] == 2) {
            setHigh(row, 0);
        }
    }
}

void KvModifyTable::RestoreDeleted() {
    for (int row = 0; row < table_.length_; ++row) {
        if (table_.high_.Data()[row] == 0) {
            Restore(row);
        }
    }
}

void KvModifyTable::Color(int row, KvColor color) {
    checkRow(row);
    KvColor& current = table_.colors_.Data()[row];
    // The snapshot is taken before the write, so it holds the old colour.
    if (!(current == color)) {
        aboutToChange(KvTableState::Colors);
        current = color;
        colorChanged_ = true;
    }
}

void KvModifyTable::ColorAll(KvColor color) {
    for (int row = 0; row < table_.length_; ++row) {
        Color(row, color);
    }
}

void KvModifyTable::SetColorScale(int scale) {
    if (table_.colorScale_ != scale) {
        aboutToChange(KvTableState::Colors);
        table_.colorScale_ = scale;
        colorChanged_ = true;
    }
}

void KvModifyTable::Focus(int row) {
    // -1 clears the focus and skips the row check.
    if (row != -1) {
        checkRow(row);
    }
    if (table_.focus_ != row) {
        aboutToChange(KvTableState::FocusCase);
        table_.focus_ = row;
        focusChanged_ = true;
    }
}

void KvModifyTable::aboutToChange(KvTableState::Aspect aspect) {
    // The captured_ bits make each aspect get one snapshot per commit cycle, however many changes
    // follow.
    if ((captured_ & aspect) == 0 && KvSession::Default()->IsRecording()) {
        before_.emplace_back(table_, aspect);
        captured_ |= aspect;
    }
}

void KvModifyTable::recordRowStates() {
    if (rowsBefore_.empty()) {
        return;
    }
    // Loops change rows in increasing order; a row changed twice keeps its first state.
    const auto byRow = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Loops usually leave the list already sorted, which avoids the sort. A stable sort keeps a
    // row's earliest entry first.
    if (!std::is_sorted(rowsBefore_.begin(), rowsBefore_.end(), byRow)) {
        std::stable_sort(rowsBefore_.begin(), rowsBefore_.end(), byRow);
    }
    std::vector<KvRowStateChange::Entry> entries;
    entries.reserve(rowsBefore_.size());
    for (std::size_t i = 0; i < rowsBefore_.size(); ++i) {
        const auto [row, before] = rowsBefore_[i];
        if (i > 0 && rowsBefore_[i - 1].first == row) {
            continue;
        }
        const KvRowStateChange::Code after = codeOf(row);
        // A row that came back to its first state (for example 1 to 2 to 1) is dropped from the
        // record.
        if (after != before) {
            entries.push_back({row, before, after});
        }
    }
    rowsBefore_.clear();
    if (!entries.empty()) {
        KvSession::Default()->Record(std::make_unique<KvRowStateChange>(table_, entries));
    }
}

void KvModifyTable::recordForUndo() {
    // Row states go into a record of their own, ahead of the function pair for the other aspects.
    recordRowStates();
    if (before_.empty()) {
        return;
    }
    // Merging the snapshots into one gives the first state of every captured aspect.
    KvTableState before = before_.front();
    for (std::size_t i = 1; i < before_.size(); ++i) {
        before.Merge(before_[i]);
    }
    KvTableState after(table_, captured_);
    KvTable* table = &table_;
    // The lambdas hold the table pointer and copies of both states, so the undo step does not
    // depend on this modifier.
    KvSession::Default()->Record(KvSession::Change{[table, before] { before.Apply(*table); },
                                                   [table, after] { after.Apply(*table); }});
    before_.clear();
    captured_ = 0;
}

void KvModifyTable::Commit() {
    recordForUndo();
    // The notices are delivered when this batch ends at the end of the function, after the flags
    // are cleared, unless an outer batch is still open.
    KvNoticeBatch batch;
    if (visChanged_) {
        table_.Publish(KvNotice::Vis);
    }
    if (highChanged_) {
        table_.Publish(KvNotice::High);
    }
    if (colorChanged_) {
        table_.Publish(KvNotice::Color);
    }
    if (focusChanged_) {
        table_.Publish(KvNotice::Focus);
    }
    visChanged_ = highChanged_ = colorChanged_ = focusChanged_ = false;
}
