/*
 * Base for anything that listens to tables. It keeps the list of its source tables and subscribes
 * or unsubscribes as sources are added or removed. Data changes are posted through KvNoticeBatch,
 * and each delivered notice kind goes to an overridable hook that does nothing by default.
 */
#include "host/pool/KvConnection.h"

#include "host/pool/KvNoticeBatch.h"
#include "host/pool/KvTable.h"

#include <algorithm>

KvConnection::~KvConnection() {
    // Notices still pending for this connection are dropped before it goes away.
    KvNoticeBatch::Forget(this);
    for (KvTable* table : sources_) {
        table->Unsubscribe(this);
    }
}

void KvConnection::AddSource(KvTable* table) {
    // Null and duplicate tables are ignored, so each table is subscribed at most once.
    if (!table || std::find(sources_.begin(), sources_.end(), table) != sources_.end()) {
        return;
    }
    sources_.push_back(table);
    table->Subscribe(this);
    ConnectionChanged(sources_);
}

void KvConnection::RemoveSource(KvTable* table) {
    const auto it = std::find(sources_.begin(), sources_.end(), table);
    if (it == sources_.end()) {
        return;
    }
    sources_.erase(it);
    table->Unsubscribe(this);
    ConnectionChanged(sources_);
}

void KvConnection::TableGone(KvTable* table) noexcept {
    // Only drops the table from the list; it neither unsubscribes nor calls ConnectionChanged.
    std::erase(sources_, table);
}

void KvConnection::ChangeSource(KvTable* table, int what) {
    KvNoticeBatch::Post(this, KvNotice::Data, table, what);
}

void KvConnection::Deliver(KvNotice notice, const KvTableList& tables, int sourceChange) {
    switch (notice) {
    case KvNotice::Data:
        // sourceChange_ holds the change code only while DataChanged runs, and is 0 otherwise.
        sourceChange_ = sourceChange;
        DataChanged(tables);
        sourceChange_ = 0;
        break;
    case KvNotice::Vis:
        VisChanged(tables);
        break;
    case KvNotice::High:
        HighChanged(tables);
        break;
    case KvNotice::Color:
        ColorChanged(tables);
        break;
    case KvNotice::Name:
        NameChanged(tables);
        break;
    case KvNotice::Focus:
        FocusChanged(tables);
        break;
    }
}

void KvConnection::ConnectionChanged(const KvTableList&) {}
void KvConnection::DataChanged(const KvTableList&) {}
void KvConnection::VisChanged(const KvTableList&) {}
void KvConnection::HighChanged(const KvTableList&) {}
void KvConnection::ColorChanged(const KvTableList&) {}
void KvConnection::NameChanged(const KvTableList&) {}
void KvConnection::FocusChanged(const KvTableList&) {}
