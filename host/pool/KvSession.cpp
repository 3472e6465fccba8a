/*
 * Keeps the undo and redo history as named steps of records. Nested Begin/End calls share one open
 * step, which is pushed at the outermost End if it holds records. Undo, Redo and Abandon replay
 * steps inside a notice batch. trim holds the history within its depth and byte limits.
 */
#include "host/pool/KvSession.h"

#include "host/pool/KvNoticeBatch.h"

#include <algorithm>
#include <utility>

namespace {

// A change given as two functions.
class KvFunctionRecord : public KvUndoRecord {
public:
    explicit KvFunctionRecord(KvSession::Change change) : change_(std::move(change)) {}
    void Undo() override { change_.undo(); }
    void Redo() override { change_.redo(); }
    std::size_t Bytes() const override { return sizeof(*this) + change_.bytes; }

private:
    KvSession::Change change_;
};

} // namespace

KvSession* KvSession::Default() {
    static KvSession session;
    return &session;
}

void KvSession::Begin(const char* name) {
    // Only the outermost Begin names the step; the names given to nested calls are ignored.
    if (depth_++ == 0) {
        name_ = name ? name : "";
        open_ = Step{name_, {}, 0};
    }
}

void KvSession::End() {
    if (--depth_ > 0) {
        return;
    }
    // A step with no records is dropped, and the redo list stays as it was.
    if (!open_.records.empty()) {
        for (const auto& record : open_.records) {
            open_.bytes += record->Bytes();
        }
        historyBytes_ += open_.bytes;
        undo_.push_back(std::move(open_));
        for (const Step& step : redo_) {
            historyBytes_ -= step.bytes;
        }
        redo_.clear();
        trim();
    }
    open_ = Step{};
    name_.clear();
}

// Depth is left as it is. The matching End then finds no records and adds no step.
void KvSession::Abandon() {
    replaying_ = true;
    {
        KvNoticeBatch batch;
        replay(open_, false);
    }
    replaying_ = false;
    open_.records.clear();
}

void KvSession::Record(std::unique_ptr<KvUndoRecord> record) {
    if (!IsRecording() || !record) {
        return;
    }
    // Merging into the previous record keeps one brush stroke as a single record rather than one
    // record per move.
    if (!open_.records.empty() && open_.records.back()->Absorb(*record)) {
        return;
    }
    open_.records.push_back(std::move(record));
}

void KvSession::Record(Change change) {
    if (IsRecording()) {
        Record(std::make_unique<KvFunctionRecord>(std::move(change)));
    }
}

void KvSession::replay(Step& step, bool forward) {
    if (forward) {
        for (auto& record : step.records) {
            record->Redo();
        }
    } else {
        for (auto it = step.records.rbegin(); it != step.records.rend(); ++it) {
            (*it)->Undo();
        }
    }
}

bool KvSession::Undo() {
    // Undo and Redo refuse while a step is open, so replay never mixes with recording.
    if (undo_.empty() || depth_ > 0) {
        return false;
    }
    Step step = std::move(undo_.back());
    undo_.pop_back();
    {
        KvNoticeBatch batch;
        replaying_ = true;
        replay(step, false);
        replaying_ = false;
    }
    redo_.push_back(std::move(step));
    return true;
}

bool KvSession::Redo() {
    if (redo_.empty() || depth_ > 0) {
        return false;
    }
    Step step = std::move(redo_.back());
    redo_.pop_back();
    {
        KvNoticeBatch batch;
        replaying_ = true;
        replay(step, true);
        replaying_ = false;
    }
    undo_.push_back(std::move(step));
    return true;
}

void KvSession::ClearHistory() {
    undo_.clear();
    redo_.clear();
    historyBytes_ = 0;
}

void KvSession::SetLimits(int depth, std::size_t bytes) {
    // A depth below 1 is raised to 1.
    depthLimit_ = std::max(depth, 1);
    byteLimit_ = bytes;
    trim();
}

void KvSession::trim() {
    // Undone steps go before any step that can still be undone: they are the least likely
    // to be wanted again.
    while (!redo_.empty() && historyBytes_ > byteLimit_) {
        historyBytes_ -= redo_.front().bytes;
        redo_.erase(redo_.begin());
    }
    while (!undo_.empty() &&
           (static_cast<int>(undo_.size()) > depthLimit_ || historyBytes_ > byteLimit_)) {
        historyBytes_ -= undo_.front().bytes;
        undo_.pop_front();
    }
}
