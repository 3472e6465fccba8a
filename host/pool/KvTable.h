// A data table of the pool: its fields and the per-case state every view shares — deleted,
// selected (together the row state "high": 0 not shown, 1 shown, 2 shown and selected),
// colour, drawing order and the focus case. The state changes only through KvModifyTable,
// which publishes each change once to the table's connections.
#pragma once

#include "containers/KvManualVector.h"
#include "host/pool/KvColor.h"
#include "host/pool/KvLoadedTable.h"
#include "host/pool/KvNotice.h"
#include "host/pool/KvRef.h"
#include "host/pool/KvVariable.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

class KvConnection;

class KvTable {
public:
    explicit KvTable(KvLoadedTable&& loaded);
    KvTable(const KvTable&) = delete;
    KvTable& operator=(const KvTable&) = delete;
    ~KvTable();

    const std::string& Name() const noexcept { return name_; }
    const std::string& Path() const noexcept { return path_; }
    int Length() const noexcept { return length_; }
    // What reading its file put right (KvLoadedTable::warnings).
    const std::vector<KvError>& Warnings() const noexcept { return warnings_; }

    int FieldCount() const noexcept { return static_cast<int>(fields_.size()); }
    KvVariable* Field(int i) const noexcept;
    // The field of that name (exact, or without regard to ASCII case), or null.
    KvVariable* FindField(std::string_view name, bool ignoreCase = false) const noexcept;

    // Per case: 0 not shown, 1 shown, 2 shown and selected.
    const KvVector<unsigned char>& High() const noexcept { return high_; }
    bool IsSelected(int row) const noexcept { return high_.Data()[row] == 2; }
    bool IsDeleted(int row) const noexcept { return high_.Data()[row] == 0; }
    // The row states, colours and drawing order as raw spans for hot loops.
    std::span<const unsigned char> HighSpan() const noexcept { return {high_.Data(), size()}; }
    std::span<const KvColor> ColorSpan() const noexcept { return {colors_.Data(), size()}; }
    std::span<const int> OrderSpan() const noexcept { return {order_.Data(), size()}; }
    int SelectedCount() const noexcept { return selectedCount_; }
    int DeletedCount() const noexcept { return deletedCount_; }

    // Per case: its colour, or KvColor::nocolor for the view's own colour.
    const KvVector<KvColor>& Color() const noexcept { return colors_; }
    // The drawing order: entry k is the case drawn k-th (the last on top).
    const KvVector<int>& Order() const noexcept { return order_; }
    // The focus case, or -1.
    int Focus() const noexcept { return focus_; }
    // The colour scale (KvColorScaleEnum bits) used to colour cases by a field.
    int ColorScale() const noexcept { return colorScale_; }

    // Queues `notice` for every connection of the table.
    void Publish(KvNotice notice);
    int ConnectionCount() const noexcept { return static_cast<int>(connections_.size()); }

private:
    friend class KvConnection;
    std::size_t size() const noexcept { return static_cast<std::size_t>(length_); }
    friend class KvModifyTable;
    friend class KvTableState;
    void Subscribe(KvConnection* connection);
    void Unsubscribe(KvConnection* connection) noexcept;

    std::string name_;
    std::string path_;
    int length_;
    std::vector<KvError> warnings_;
    std::vector<KvRef<KvVariable>> fields_;

    KvManualVector<unsigned char> high_;
    std::vector<unsigned char> selectedMask_; // kept while deleted, so a restore brings it back
    int selectedCount_ = 0;
    int deletedCount_ = 0;
    KvManualVector<KvColor> colors_;
    KvManualVector<int> order_;
    int focus_ = -1;
    int colorScale_ = 1;

    std::vector<KvConnection*> connections_;
};
