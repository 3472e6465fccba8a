/*
 * Queues change notices per thread while any KvNoticeBatch is open, and delivers them in posting
 * order when the outermost batch ends. The queue holds one entry per connection and notice kind. A
 * later post for the same pair only adds its table and source-change bits to that entry.
 */
#include "host/pool/KvNoticeBatch.h"

#include "host/pool/KvConnection.h"

#include <algorithm>
#include <vector>

namespace {

struct Pending {
    KvConnection* connection;
    KvNotice notice;
    KvTableList tables;
    int sourceChange;
};

struct BatchState {
    int depth = 0;
    std::vector<Pending> queue;
};

thread_local BatchState gBatch;

void addTable(KvTableList& tables, KvTable* table) {
    if (std::find(tables.begin(), tables.end(), table) == tables.end()) {
        tables.push_back(table);
    }
}

} // namespace

KvNoticeBatch::KvNoticeBatch() noexcept {
    ++gBatch.depth;
}

KvNoticeBatch::~KvNoticeBatch() {
    if (gBatch.depth > 1) {
        --gBatch.depth;
        return;
    }
    // Handlers may change the pool again; what they post is delivered in this same loop,
    // still as part of the batch, so the depth drops only when the queue is empty.
    while (!gBatch.queue.empty()) {
        // The entry is moved out and erased before delivery, so a handler that posts or forgets
        // works on a queue that no longer holds it.
        Pending next = std::move(gBatch.queue.front());
        gBatch.queue.erase(gBatch.queue.begin());
        next.connection->Deliver(next.notice, next.tables, next.sourceChange);
    }
    --gBatch.depth;
}

bool KvNoticeBatch::IsOpen() noexcept {
    return gBatch.depth > 0;
}

void KvNoticeBatch::Post(KvConnection* connection, KvNotice notice, KvTable* table,
                         int sourceChange) {
    // With no batch open, a batch is opened just for this post, so delivery happens before Post
    // returns.
    if (gBatch.depth == 0) {
        KvNoticeBatch batch;
        Post(connection, notice, table, sourceChange);
        return;
    }
    for (Pending& p : gBatch.queue) {
        if (p.connection == connection && p.notice == notice) {
            addTable(p.tables, table);
            // Source-change bits are combined with OR: posts with 1 and 2 deliver 3.
            p.sourceChange |= sourceChange;
            return;
        }
    }
    gBatch.queue.push_back(Pending{connection, notice, KvTableList{table}, sourceChange});
}

void KvNoticeBatch::Forget(const KvConnection* connection) noexcept {
    std::erase_if(gBatch.queue,
                  [connection](const Pending& p) { return p.connection == connection; });
}
