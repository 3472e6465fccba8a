/*
 * Routes libgsf's log messages, through a GLib handler installed once per process, into the
 * innermost KvGsfLog alive on the calling thread, or to GLib's default handler when none is. Logs
 * nest as a per-thread stack: each constructor saves the previous current log and its destructor
 * restores it, so they must end in reverse order of creation.
 */
#include "host/persist/KvGsfLog.h"

#include <glib.h>
#include <mutex>

namespace {

thread_local KvGsfLog* tCurrent = nullptr;
thread_local std::string* tMessages = nullptr;

void Route(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (tMessages == nullptr) {
        g_log_default_handler(domain, level, message, nullptr);
        return;
    }
    if (!tMessages->empty()) {
        *tMessages += "; ";
    }
    *tMessages += message != nullptr ? message : "";
}

void InstallOnce() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        const auto levels =
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:utils"}) {
            g_log_set_handler(domain, levels, Route, nullptr);
        }
    });
}

} // namespace

KvGsfLog::KvGsfLog() : outer_(tCurrent) {
    InstallOnce();
    tCurrent = this;
    tMessages = &messages_;
}

KvGsfLog::~KvGsfLog() {
    tCurrent = outer_;
    tMessages = outer_ != nullptr ? &outer_->messages_ : nullptr;
}

std::string KvGsfLog::Suffix() const {
    return messages_.empty() ? std::string() : " (libgsf: " + messages_ + ")";
}
