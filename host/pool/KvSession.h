// The undo history of a process. Changes made inside a named transaction (KvTransaction)
// form one undo step: selecting by a drag, running a menu command or setting a parameter can
// be undone and redone as a whole. Changes outside any named transaction are not recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

class KvSession {
public:
    // One recorded change: how to take it back and how to make it again.
    struct Change {
        std::function<void()> undo;
        std::function<void()> redo;
    };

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

    // Adds a change to the open named transaction's step; ignored when not recording.
    void Record(Change change);

    bool CanUndo() const noexcept { return !undo_.empty(); }
    bool CanRedo() const noexcept { return !redo_.empty(); }
    // The name of the step Undo / Redo would take back or make again.
    std::string UndoName() const { return undo_.empty() ? std::string() : undo_.back().name; }
    std::string RedoName() const { return redo_.empty() ? std::string() : redo_.back().name; }
    // Take back the last step, or make the last undone step again; false when there is none.
    bool Undo();
    bool Redo();
    void ClearHistory();

private:
    friend class KvTransaction;
    void Begin(const char* name);
    void End();

    struct Step {
        std::string name;
        std::vector<Change> changes;
    };

    int depth_ = 0;
    std::string name_;
    Step open_;
    bool replaying_ = false;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
};
