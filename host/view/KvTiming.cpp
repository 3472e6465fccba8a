#include "host/view/KvTiming.h"

#include <algorithm>
#include <cmath>

KvTiming::KvTiming(int budgetMs, Clock clock)
    : budgetMs_(std::max(1, budgetMs)), clock_(std::move(clock)) {}

double KvTiming::now() const {
    if (clock_) {
        return clock_();
    }
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

int KvTiming::NumberToDraw(int n) {
    total_ = std::max(0, n);
    started_ = now();
    if (!progressive_) {
        asked_ = total_;
        return asked_;
    }
    // Every paint redraws from scratch, so each pass covers what the last one did and more.
    const double more = std::max(1.0, rate_ * budgetMs_);
    const double wanted = std::min<double>(total_, drawn_ + more);
    asked_ = static_cast<int>(std::max<double>(std::min(total_, 1), std::floor(wanted)));
    return asked_;
}

void KvTiming::CompletedDraw() {
    const double spent = now() - started_;
    if (asked_ > 0 && spent > 0) {
        const double measured = asked_ / spent;
        // Follow the machine's speed, but not one odd pass.
        rate_ = std::clamp(0.5 * rate_ + 0.5 * measured, 1.0, 1e9);
    }
    drawn_ = asked_;
}
