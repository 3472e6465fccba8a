#include "host/pool/KvSession.h"

#include "host/pool/KvNoticeBatch.h"

#include <utility>

KvSession* KvSession::Default() {
    static KvSession session;
    return &session;
}

void KvSession::Begin(const char* name) {
    if (depth_++ == 0) {
        name_ = name ? name : "";
        open_ = Step{name_, {}};
    }
}

void KvSession::End() {
    if (--depth_ > 0) {
        return;
    }
    if (!open_.changes.empty()) {
        undo_.push_back(std::move(open_));
        redo_.clear();
    }
    open_ = Step{};
    name_.clear();
}

void KvSession::Record(Change change) {
    if (IsRecording()) {
        open_.changes.push_back(std::move(change));
    }
}

bool KvSession::Undo() {
    if (undo_.empty() || depth_ > 0) {
        return false;
    }
    Step step = std::move(undo_.back());
    undo_.pop_back();
    {
        KvNoticeBatch batch;
        replaying_ = true;
        for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it) {
            it->undo();
        }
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
        for (auto& change : step.changes) {
            change.redo();
        }
        replaying_ = false;
    }
    undo_.push_back(std::move(step));
    return true;
}

void KvSession::ClearHistory() {
    undo_.clear();
    redo_.clear();
}
