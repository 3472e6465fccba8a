/*
 * Gives registered clipboard formats numbers from 0xC000 on. A process-wide table, guarded by one
 * mutex, keeps each name at the index of its number minus 0xC000. RegisterClipboardFormat looks a
 * name up, ignoring ASCII case, before adding it, and GetClipboardFormatName reads the name back
 * by that index.
 */
#include "platform/com/ClipboardFormat.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

struct Registered {
    std::mutex mutex;
    // The name of format kFirstRegistered + i, as first registered.
    std::vector<std::string> names;
};

Registered& Table() {
    static Registered table;
    return table;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compare without regard to ASCII case.
bool SameName(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

} // namespace

UINT RegisterClipboardFormat(const char* name) {
    if (name == nullptr || *name == '\0') {
        return 0;
    }
    Registered& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found =
        std::find_if(table.names.begin(), table.names.end(),
                     [&](const std::string& known) { return SameName(known, name); });
    if (found != table.names.end()) {
        return kFirstRegistered + static_cast<UINT>(found - table.names.begin());
    }
    // The table holds at most 0x4000 names, for the numbers 0xC000 through 0xFFFF. Once it is
    // full, a new name gets 0, while names already known still resolve.
    if (table.names.size() > kLastRegistered - kFirstRegistered) {
        return 0;
    }
    table.names.emplace_back(name);
    return kFirstRegistered + static_cast<UINT>(table.names.size() - 1);
}

int GetClipboardFormatName(UINT format, char* buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0 || format < kFirstRegistered) {
        return 0;
    }
    Registered& table = Table();
    std::lock_guard lock(table.mutex);
    // Format 0xC002, for example, is index 2; formats past the last registered one fall out below.
    const std::size_t index = format - kFirstRegistered;
    if (index >= table.names.size()) {
        buffer[0] = '\0';
        return 0;
    }
    const std::string& name = table.names[index];
    // Leaves room for the terminator: a 6-byte name with maxCount 4 copies 3 bytes and returns 3.
    const std::size_t copied = std::min(name.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}
