// A named undo step that spans a gesture of many messages (a press, the moves, the
// release). Everything changed while it is open joins the one step; unlike KvTransaction it
// holds no notice batch, so each move's changes reach every view when that move's own
// transaction ends. Cancel takes back what the gesture changed and leaves no step.
#pragma once

#include "host/pool/KvSession.h"

class KvGesture {
public:
    explicit KvGesture(const char* name, KvSession* session = KvSession::Default())
        : session_(session) {
        session_->Begin(name);
    }
    KvGesture(const KvGesture&) = delete;
    KvGesture& operator=(const KvGesture&) = delete;
    ~KvGesture() { session_->End(); }

    void Cancel() { session_->Abandon(); }

private:
    KvSession* session_;
};
