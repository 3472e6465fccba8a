// Changes the shared per-case state of one table: selection, deletion, colours and focus.
// The changes take effect at once for readers, and are published to the table's connections
// once, when the modifier commits (Commit, or its end of life): a gesture that selects a
// thousand cases makes every view redraw once. Inside a named transaction the change is
// recorded for undo.
#pragma once

#include "host/pool/KvColor.h"
#include "host/pool/KvRowStateChange.h"
#include "host/pool/KvTableState.h"

#include <optional>
#include <vector>

class KvTable;

class KvModifyTable {
public:
    explicit KvModifyTable(KvTable& table);
    KvModifyTable(const KvModifyTable&) = delete;
    KvModifyTable& operator=(const KvModifyTable&) = delete;
    ~KvModifyTable();

    // Selection, of shown cases only: a deleted case is never selected.
    void Select(int row, bool selected = true);
    void Toggle(int row);
    void SelectAll();
    void SelectNone();
    void ToggleAll();
    // Makes exactly the shown cases among `rows` selected.
    void SelectOnly(const std::vector<int>& rows);

    // The ways a gesture's cases combine with the selection before it.
    enum SelectionOp : int { Replace = 0, ToggleOp = 1, Add = 2, Subtract = 3, Intersect = 4 };
    // Combines the cases marked in `inside` (one entry per case) with the selection by `op`;
    // deleted cases stay unselected. Throws KvError for an unknown op or a mask of another
    // length.
    void ApplySelection(const std::vector<unsigned char>& inside, int op);

    // Deletion hides a case from every view; restoring brings it back with its selection.
    void Delete(int row);
    void Restore(int row);
    void DeleteUnselected();
    void DeleteSelected();
    void RestoreDeleted();

    void Color(int row, KvColor color);
    void ColorAll(KvColor color);
    void SetColorScale(int scale);

    // The focus case, or -1 for none.
    void Focus(int row);

    // Puts a case in the state an undo step found it in (KvRowStateChange::Code).
    void SetRowState(int row, KvRowStateChange::Code code);

    // Publishes what changed so far (each kind once) and starts afresh.
    void Commit();

private:
    void setHigh(int row, unsigned char high);
    KvRowStateChange::Code codeOf(int row) const noexcept;
    void checkRow(int row) const;
    // Snapshots the aspect before its first change, when the session records.
    void aboutToChange(KvTableState::Aspect aspect);
    void recordForUndo();
    void recordRowStates();

    KvTable& table_;
    bool visChanged_ = false;
    bool highChanged_ = false;
    bool colorChanged_ = false;
    bool focusChanged_ = false;
    unsigned captured_ = 0;
    std::vector<KvTableState> before_;
    // Each row state change while the session records: the row and its state before.
    std::vector<std::pair<int, KvRowStateChange::Code>> rowsBefore_;
};
