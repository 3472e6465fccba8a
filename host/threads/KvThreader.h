// Worker threads for splitting one job over the cores: the caller hands each worker a
// functor, does its own share, then waits for all (Finish). The number of workers is fixed
// by the library: one less than the cores, at least one.
#pragma once

#include "host/threads/KvFunctor.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class KvThreader {
public:
    // With `workers` < 0, one less than the machine's cores, at least one.
    explicit KvThreader(int workers = -1);
    KvThreader(const KvThreader&) = delete;
    KvThreader& operator=(const KvThreader&) = delete;
    ~KvThreader();

    // Prepares for a job of `items` items and answers how many workers take part: none for
    // a job too small to be worth splitting, else all of them.
    int Enable(int items);
    // The workers taking part in the current job.
    int Threads() const noexcept { return enabled_; }
    int Workers() const noexcept { return static_cast<int>(slots_.size()); }

    // Hands `functor` to worker k (0 <= k < Threads()), which starts running it at once.
    // The functor must live until Finish returns.
    void SetFunctor(int k, KvFunctor* functor);
    // Waits for every handed functor; rethrows the first exception one of them threw.
    void Finish();

    // Jobs with fewer items run on the calling thread alone.
    static constexpr int kMinimumItems = 20000;

    // Runs `work` over the items [0, items) split into ranges: each worker of the calling
    // thread's own threader takes floor(items / (workers + 1)) items, the calling thread the
    // rest; returns when every range is done (rethrowing the first failure).
    static void Split(int items, const std::function<void(int from, int to)>& work);

private:
    struct Slot {
        KvFunctor* functor = nullptr;
        bool busy = false;
    };
    void work(int k);

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::exception_ptr failure_;
    int enabled_ = 0;
    bool stopping_ = false;
};
