// A subscriber to the data pool's change notices: every view is one. A connection names the
// tables it draws from (its sources) and is told, once per change, of every change to them.
#pragma once

#include "host/pool/KvNotice.h"

class KvConnection {
public:
    KvConnection() = default;
    KvConnection(const KvConnection&) = delete;
    KvConnection& operator=(const KvConnection&) = delete;
    virtual ~KvConnection();

    // Subscribes to the notices of `table` (once, however often it is added).
    void AddSource(KvTable* table);
    void RemoveSource(KvTable* table);
    const KvTableList& Sources() const noexcept { return sources_; }

    // Tells this connection that `table` changed as a source (`what` says how, by the
    // caller's convention): a Data notice reaches this connection alone, after the current
    // notice batch (KvNoticeBatch) ends, or at once outside any batch.
    void ChangeSource(KvTable* table, int what);
    // The `what` of the Data notice being delivered (0 for a change of the values themselves).
    int SourceChange() const noexcept { return sourceChange_; }

    // Notifications, each with the tables it concerns. ConnectionChanged follows every
    // change of the sources, with all of them.
    virtual void ConnectionChanged(const KvTableList& tables);
    virtual void DataChanged(const KvTableList& tables);
    virtual void VisChanged(const KvTableList& tables);
    virtual void HighChanged(const KvTableList& tables);
    virtual void ColorChanged(const KvTableList& tables);
    virtual void NameChanged(const KvTableList& tables);
    virtual void FocusChanged(const KvTableList& tables);

    // Delivers one notice to this connection.
    void Deliver(KvNotice notice, const KvTableList& tables, int sourceChange = 0);

private:
    friend class KvTable;
    void TableGone(KvTable* table) noexcept;

    KvTableList sources_;
    int sourceChange_ = 0;
};
