/*
 * Runs one job across a fixed pool of worker threads. Each worker owns one slot: SetFunctor fills
 * it and wakes the workers, the worker runs the functor outside the lock and then clears busy, and
 * Finish waits until no slot is busy. One mutex guards the slots, the first failure and the stop
 * flag; wake_ signals new work or shutdown, and done_ signals a finished slot. Enable must come
 * before SetFunctor for each job, and Finish must come after it, before the functors go away.
 */
#include "host/threads/KvThreader.h"

#include "host/base/KvError.h"

#include <algorithm>
#include <utility>

namespace {

// Holds only a pointer to the caller's std::function; this works because Split waits in Finish
// before its `work` argument and the ranges vector go out of scope.
class KvRangeWork : public KvFunctor {
public:
    KvRangeWork(const std::function<void(int, int)>& work, int from, int to)
        : work_(&work), from_(from), to_(to) {}
    void run() override { (*work_)(from_, to_); }

private:
    const std::function<void(int, int)>* work_;
    int from_;
    int to_;
};

} // namespace

void KvThreader::Split(int items, const std::function<void(int from, int to)>& work) {
    if (items < kMinimumItems) {
        work(0, std::max(items, 0));
        return;
    }
    // Each thread that splits work has workers of its own: window threads never wait for
    // each other's jobs.
    thread_local KvThreader threader;
    const int threads = threader.Enable(items);
    // With 100000 items and 3 workers, chunk is 25000: the workers take [0,25000), [25000,50000)
    // and [50000,75000), and the caller takes [75000,100000), including any remainder.
    const int chunk = items / (threads + 1);
    std::vector<KvRangeWork> ranges;
    ranges.reserve(static_cast<std::size_t>(threads));
    for (int k = 0; k < threads; ++k) {
        ranges.emplace_back(work, k * chunk, (k + 1) * chunk);
    }
    for (int k = 0; k < threads; ++k) {
        threader.SetFunctor(k, &ranges[static_cast<std::size_t>(k)]);
    }
    // The caller's failure is held until Finish has run, so no worker is still reading `ranges`
    // when the stack unwinds. A worker's failure, rethrown by Finish, takes precedence over the
    // caller's.
    std::exception_ptr failure;
    try {
        work(threads * chunk, items);
    } catch (...) {
        failure = std::current_exception();
    }
    threader.Finish();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

KvThreader::KvThreader(int workers) {
    if (workers < 0) {
        // On 8 cores this gives 7 workers; if hardware_concurrency reports 0, max keeps it at 1.
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        workers = std::max(1, cores - 1);
    }
    slots_.resize(static_cast<std::size_t>(workers));
    threads_.reserve(slots_.size());
    for (int k = 0; k < workers; ++k) {
        threads_.emplace_back([this, k] { work(k); });
    }
}

KvThreader::~KvThreader() {
    {
        // stopping_ is set under the lock, so a worker checking its wait predicate cannot miss it
        // between the check and the sleep.
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) {
        t.join();
    }
}

int KvThreader::Enable(int items) {
    enabled_ = items < kMinimumItems ? 0 : Workers();
    return enabled_;
}

void KvThreader::SetFunctor(int k, KvFunctor* functor) {
    // Throws resource 8620 for a worker outside the current job (Enable not yet called leaves
    // enabled_ at 0) or for a null functor, and 8621 when the slot still holds a job.
    if (k < 0 || k >= enabled_ || !functor) {
        throw KvError::FromResource(8620, "?Worker %1% is not available for this job", "Thrd",
                                    {std::int64_t{k}});
    }
    {
        std::lock_guard guard(lock_);
        Slot& slot = slots_[static_cast<std::size_t>(k)];
        if (slot.busy) {
            throw KvError::FromResource(8621, "?Worker %1% is still busy", "Thrd",
                                        {std::int64_t{k}});
        }
        slot.functor = functor;
        slot.busy = true;
    }
    // All workers share wake_, so every one wakes; each re-checks only its own slot.
    wake_.notify_all();
}

void KvThreader::Finish() {
    std::unique_lock guard(lock_);
    done_.wait(guard, [this] {
        return std::none_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.busy; });
    });
    if (failure_) {
        // The failure is cleared, so the next job on this threader does not rethrow it. The lock
        // is released before rethrowing.
        std::exception_ptr failure = std::exchange(failure_, nullptr);
        guard.unlock();
        std::rethrow_exception(failure);
    }
}

void KvThreader::work(int k) {
    Slot& slot = slots_[static_cast<std::size_t>(k)];
    std::unique_lock guard(lock_);
    while (true) {
        wake_.wait(guard, [&] { return stopping_ || slot.functor != nullptr; });
        // A worker exits only when stopping with nothing pending, so a functor handed in before
        // destruction still runs.
        if (stopping_ && !slot.functor) {
            return;
        }
        KvFunctor* functor = std::exchange(slot.functor, nullptr);
        guard.unlock();
        std::exception_ptr failure;
        try {
            functor->run();
        } catch (...) {
            failure = std::current_exception();
        }
        guard.lock();
        // Only the first failure across all workers is kept; later ones are dropped.
        if (failure && !failure_) {
            failure_ = failure;
        }
        slot.busy = false;
        done_.notify_all();
    }
}
