/*
 * Builds a table from what was read from its file, owns its fields and keeps the connections that
 * notices go to. A new table starts with every case shown and unselected, no colours, drawing
 * order 0 to n-1 and no focus case. When it is destroyed, the fields are detached from it and each
 * connection is told.
 */
#include "host/pool/KvTable.h"

#include "host/pool/KvConnection.h"
#include "host/pool/KvNoticeBatch.h"

#include <algorithm>
#include <numeric>

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

KvTable::KvTable(KvLoadedTable&& loaded)
    : name_(std::move(loaded.name)), path_(std::move(loaded.path)), length_(loaded.rows),
      warnings_(std::move(loaded.warnings)), high_(loaded.rows),
      selectedMask_(static_cast<std::size_t>(loaded.rows)), colors_(loaded.rows),
      order_(loaded.rows) {
    fields_.reserve(loaded.columns.size());
    for (KvLoadedColumn& column : loaded.columns) {
        fields_.emplace_back(new KvVariable(this, std::move(column)));
    }
    high_.Count(length_);
    std::fill_n(high_.Data(), length_, static_cast<unsigned char>(1));
    colors_.Count(length_);
    std::fill_n(colors_.Data(), length_, KvColor::nocolor);
    order_.Count(length_);
    std::iota(order_.Data(), order_.Data() + length_, 0);
}

KvTable::~KvTable() {
    for (auto& field : fields_) {
        // Orphan clears each field's table pointer, so a field still referenced elsewhere reports
        // a null Table().
        field->Orphan();
    }
    for (KvConnection* connection : connections_) {
        connection->TableGone(this);
    }
}

KvVariable* KvTable::Field(int i) const noexcept {
    return i >= 0 && i < FieldCount() ? fields_[static_cast<std::size_t>(i)].get() : nullptr;
}

KvVariable* KvTable::FindField(std::string_view name, bool ignoreCase) const noexcept {
    // An exact match anywhere wins over a match that ignores case. With fields AGE and then age,
    // looking up age returns age even when ignoreCase is set.
    for (const auto& field : fields_) {
        if (field->Name() == name) {
            return field.get();
        }
    }
    if (ignoreCase) {
        for (const auto& field : fields_) {
            if (equalIgnoringCase(field->Name(), name)) {
                return field.get();
            }
        }
    }
    return nullptr;
}

void KvTable::Publish(KvNotice notice) {
    // The posts made while this batch lives go out together when it ends.
    KvNoticeBatch batch;
    for (KvConnection* connection : connections_) {
        KvNoticeBatch::Post(connection, notice, this);
    }
}

void KvTable::Subscribe(KvConnection* connection) {
    // Duplicates are not checked here; Unsubscribe erases every copy.
    connections_.push_back(connection);
}

void KvTable::Unsubscribe(KvConnection* connection) noexcept {
    std::erase(connections_, connection);
}
