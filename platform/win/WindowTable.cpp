#include "platform/win/WindowTable.h"

WindowTable& WindowTable::Instance() {
    static WindowTable table;
    return table;
}

HWND WindowTable::Add(const std::shared_ptr<WindowRecord>& record) {
    std::lock_guard lock(mutex_);
    // Spaced out and offset so that a small integer or a neighbouring handle never
    // passes for a window.
    auto handle = reinterpret_cast<HWND>(0x10000 + (++lastNumber_) * 16);
    record->handle = handle;
    windows_.emplace(handle, record);
    return handle;
}

void WindowTable::Remove(HWND handle) {
    std::lock_guard lock(mutex_);
    windows_.erase(handle);
}

std::shared_ptr<WindowRecord> WindowTable::Find(HWND handle) const {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(handle);
    return it == windows_.end() ? nullptr : it->second;
}
