/*
 * Holds the installed backend in an atomic pointer where null stands for the headless default, so
 * neither call ever returns null.
 */
#include "platform/win/WinBackend.h"

#include "platform/win/HeadlessBackend.h"

#include <atomic>

namespace {

std::atomic<WinBackend*> installed{nullptr};

} // namespace

WinBackend& GetWinBackend() {
    WinBackend* backend = installed.load();
    return backend ? *backend : HeadlessBackend::Default();
}

WinBackend* SetWinBackend(WinBackend* backend) {
    WinBackend* previous = installed.exchange(backend);
    return previous ? previous : &HeadlessBackend::Default();
}
