// The undo history of a process. Changes made inside a named transaction (KvTransaction) or
// gesture (KvGesture) form one undo step: selecting by a drag, running a menu command or
// setting a parameter can be undone and redone as a whole. Changes outside any named
// transaction are not recorded.
//
// Steps keep what changed (KvUndoRecord), not copies of the state. The history is bounded:
// at most DepthLimit steps and ByteLimit bytes; the oldest steps go first, and a step larger
// than the whole budget is not kept at all.
#pragma once

#include "host/pool/KvUndoRecord.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KvSession {
public:
    // One recorded change given as two functions: how to take it back and how to make it
    // again. `bytes` is what the functions hold, for the budget.
    struct Change {
        std::function<void()> undo;
        std::function<void()> redo;
        std::size_t bytes = 0;
    };

    static constexpr int kDefaultDepth = 100;
    static constexpr std::size_t kDefaultBytes = std::size_t{256} << 20;

    KvSession() = default;
    KvSession(const KvSession&) = delete;
    KvSession& operator=(const KvSession&) = delete;

    // The process's session.
    static KvSession* Default();

    bool InTransaction() const noexcept { return depth_ > 0; }
    // True inside a named transaction, while not undoing or redoing: changes should record.
    bool IsRecording() const noexcept { return depth_ > 0 && !name_.empty() && !replaying_; }
    // The name of the outermost open transaction; null when it has none or none is open.
    const char* TransactionName() const noexcept {
        return depth_ > 0 && !name_.empty() ? name_.c_str() : nullptr;
    }

    // Adds a change to the open named transaction's step; ignored when not recording. The
    // step's last record may absorb it (KvUndoRecord::Absorb).
    void Record(std::unique_ptr<KvUndoRecord> record);
    void Record(Change change);

    bool CanUndo() const noexcept { return !undo_.empty(); }
    bool CanRedo() const noexcept { return !redo_.empty(); }
    // The name of the step Undo / Redo would take back or make again.
    std::string UndoName() const { return undo_.empty() ? std::string() : undo_.back().name; }
    std::string RedoName() const { return redo_.empty() ? std::string() : redo_.back().name; }
    // Take back the last step, or make the last undone step again; false when there is none
    // or a transaction is open.
    bool Undo();
    bool Redo();
    void ClearHistory();

    // The most steps and bytes the history keeps (at least one step; 0 bytes keeps none).
    void SetLimits(int depth, std::size_t bytes);
    int DepthLimit() const noexcept { return depthLimit_; }
    std::size_t ByteLimit() const noexcept { return byteLimit_; }
    // What the kept steps hold now, undone ones included.
    std::size_t HistoryBytes() const noexcept { return historyBytes_; }
    int UndoDepth() const noexcept { return static_cast<int>(undo_.size()); }

private:
    friend class KvTransaction;
    friend class KvGesture;
    void Begin(const char* name);
    void End();
    // Takes back what the open step recorded and forgets it.
    void Abandon();

    struct Step {
        std::string name;
        std::vector<std::unique_ptr<KvUndoRecord>> records;
        std::size_t bytes = 0;
    };
    static void replay(Step& step, bool forward);
    void trim();

    int depth_ = 0;
    std::string name_;
    Step open_;
    bool replaying_ = false;
    std::deque<Step> undo_;
    std::vector<Step> redo_;
    int depthLimit_ = kDefaultDepth;
    std::size_t byteLimit_ = kDefaultBytes;
    std::size_t historyBytes_ = 0;
};
