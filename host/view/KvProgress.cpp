/*
 * Keeps the pass in an atomic and the message under a mutex, so a worker thread can report while
 * the window thread reads either one.
 */
#include "host/view/KvProgress.h"

#include <algorithm>

void KvProgress::ProgressTo(int pass) {
    pass_ = std::clamp(pass, 0, max_);
}

void KvProgress::Msg(KvCharStar message) {
    std::lock_guard guard(lock_);
    message_ = std::string(message.View());
}

void KvProgress::ReStart() {
    pass_ = 0;
    std::lock_guard guard(lock_);
    message_.clear();
}

bool KvProgress::ShouldShow(int passes, int milliseconds) const {
    return passes > 1 && milliseconds >= 500;
}

std::string KvProgress::Message() const {
    std::lock_guard guard(lock_);
    return message_;
}
