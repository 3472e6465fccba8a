/*
 * Keeps a control's own colours in one optional entry per key and falls back to KvResource for the
 * rest. A thread-local pointer to the innermost open Scope's colours lets Current answer during
 * drawing without the control being passed down.
 */
#include "host/draw/KvViewColors.h"

namespace {

// Null while no scope is open on this thread. Each Scope saves the previous value and restores it,
// so scopes must close in reverse order of opening.
thread_local const KvViewColors* tCurrent = nullptr;

} // namespace

// Set ignores keys outside 0 .. kColorCount-1, and Color reads them as resource colours.
bool KvViewColors::isKey(KvResource::ColorKey key) noexcept {
    return key >= 0 && key < KvResource::kColorCount;
}

KvColor KvViewColors::Color(KvResource::ColorKey key) const {
    if (isKey(key)) {
        if (const auto& own = colors_[static_cast<std::size_t>(key)]) {
            return *own;
        }
    }
    return KvResource::Color(key);
}

bool KvViewColors::IsSet(KvResource::ColorKey key) const {
    return isKey(key) && colors_[static_cast<std::size_t>(key)].has_value();
}

void KvViewColors::Set(KvResource::ColorKey key, KvColor color) {
    if (!isKey(key)) {
        return;
    }
    auto& entry = colors_[static_cast<std::size_t>(key)];
    // No colour removes the control's own entry, so the resource colour shows again.
    if (color.IsNoColor()) {
        entry.reset();
    } else {
        entry = color;
    }
}

KvColor KvViewColors::Current(KvResource::ColorKey key) {
    return tCurrent != nullptr ? tCurrent->Color(key) : KvResource::Color(key);
}

KvViewColors::Scope::Scope(const KvViewColors& colors) noexcept : previous_(tCurrent) {
    tCurrent = &colors;
}

KvViewColors::Scope::~Scope() {
    tCurrent = previous_;
}
