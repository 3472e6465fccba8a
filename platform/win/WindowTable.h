// Inside the window system: the process's table of live windows, from handle to record.
// Handles come from a counter and are never reused, so a stale handle is simply absent.
#pragma once

#include "platform/win/WindowRecord.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

class WindowTable {
public:
    static WindowTable& Instance();

    // Gives the record a new handle and enters it.
    HWND Add(const std::shared_ptr<WindowRecord>& record);
    void Remove(HWND handle);
    // Null for a handle that is not (or no longer) a window.
    std::shared_ptr<WindowRecord> Find(HWND handle) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<HWND, std::shared_ptr<WindowRecord>> windows_;
    std::uintptr_t lastNumber_ = 0;
};
