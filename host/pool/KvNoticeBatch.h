// Collects the pool's change notices while it lives and delivers them when the outermost
// batch of the thread ends, each (connection, notice) once with all the tables it concerns.
// A change made of many steps (a drag selection, a command) so reaches every view once.
#pragma once

#include "host/pool/KvNotice.h"

class KvConnection;

class KvNoticeBatch {
public:
    KvNoticeBatch() noexcept;
    KvNoticeBatch(const KvNoticeBatch&) = delete;
    KvNoticeBatch& operator=(const KvNoticeBatch&) = delete;
    ~KvNoticeBatch();

    // Queues a notice for `connection` (delivered at once when no batch is open).
    static void Post(KvConnection* connection, KvNotice notice, KvTable* table,
                     int sourceChange = 0);
    // Drops queued notices for a connection that is going away.
    static void Forget(const KvConnection* connection) noexcept;
    static bool IsOpen() noexcept;
};
