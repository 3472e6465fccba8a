// Progress of long work (clustering, for instance): a message and a pass count against a
// maximum. The work reports through ProgressTo and Msg; whoever shows the progress reads it.
// Calls may come from a worker thread while the window thread reads.
#pragma once

#include "host/base/KvCharStar.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class KvProgress {
public:
    explicit KvProgress(int maximum = 100) : max_(maximum) {}
    KvProgress(const KvProgress&) = delete;
    KvProgress& operator=(const KvProgress&) = delete;
    virtual ~KvProgress() = default;

    virtual void Show(bool show) { shown_ = show; }
    // A new progress of the same kind, starting afresh.
    virtual std::unique_ptr<KvProgress> Clone() const { return std::make_unique<KvProgress>(max_); }
    // The work reached pass `pass` (clamped to 0 .. Max()).
    virtual void ProgressTo(int pass);
    virtual void Msg(KvCharStar message);
    virtual int Max() const { return max_; }
    virtual void ReStart();
    // Whether progress is worth showing for work of `passes` passes expected to take
    // `milliseconds`: only work long enough for the user to wonder.
    virtual bool ShouldShow(int passes, int milliseconds) const;

    bool IsShown() const noexcept { return shown_; }
    int Pass() const noexcept { return pass_.load(); }
    std::string Message() const;
    void SetMax(int maximum) noexcept { max_ = maximum > 0 ? maximum : 1; }

private:
    std::atomic<int> pass_{0};
    std::atomic<bool> shown_{false};
    int max_;
    mutable std::mutex lock_;
    std::string message_;
};
