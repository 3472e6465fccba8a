// Opens a transaction of the default session for its lifetime. Transactions nest: an inner
// one joins the outermost, whose name (null for none) names the undo step.
#pragma once

#include "host/pool/KvNoticeBatch.h"
#include "host/pool/KvSession.h"

class KvTransaction {
public:
    explicit KvTransaction(const char* name, KvSession* session = KvSession::Default())
        : session_(session) {
        session_->Begin(name);
    }
    KvTransaction(const KvTransaction&) = delete;
    KvTransaction& operator=(const KvTransaction&) = delete;
    ~KvTransaction() { session_->End(); }

    // The name of the outermost open transaction, or null.
    const char* Name() const noexcept { return session_->TransactionName(); }

private:
    // Notices of everything changed inside the transaction go out once, at its end.
    KvNoticeBatch batch_;
    KvSession* session_;
};
