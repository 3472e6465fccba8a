// KvGsfLog: what libgsf logs (its warnings and failed checks) while a compound file is
// written on this thread, kept for the error that write reports instead of going to the
// standard error stream. Outside such a write libgsf's messages take GLib's usual way.
#pragma once

#include <string>

class KvGsfLog {
public:
    KvGsfLog();
    KvGsfLog(const KvGsfLog&) = delete;
    KvGsfLog& operator=(const KvGsfLog&) = delete;
    ~KvGsfLog();

    // The messages logged since this object was made, joined by "; ".
    const std::string& Messages() const noexcept { return messages_; }
    // " (libgsf: <messages>)", or nothing when libgsf logged nothing: the end of an error.
    std::string Suffix() const;

private:
    std::string messages_;
    KvGsfLog* outer_;
};
