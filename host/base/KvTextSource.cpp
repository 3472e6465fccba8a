/*
 * Holds the installed lookup in an atomic so that any thread may install it or ask for texts.
 */
#include "host/base/KvTextSource.h"

#include <atomic>

namespace {
std::atomic<KvTextSource::Lookup> gLookup{nullptr};
}

void KvTextSource::Install(Lookup lookup) {
    gLookup.store(lookup, std::memory_order_release);
}

std::string KvTextSource::Text(int id, std::string_view fallback) {
    // Acquire pairs with Install's release, so a function installed on one thread is seen whole by
    // another.
    if (Lookup lookup = gLookup.load(std::memory_order_acquire)) {
        std::string text;
        if (lookup(id, text)) {
            return text;
        }
    }
    return std::string(fallback);
}
