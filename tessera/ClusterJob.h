// The clustering of one axis of a Tessera view, run on a worker thread of its own with a
// progress window. The view copies the profiles in, starts the job and, when the work ends,
// gets PostMessage(view, message, 0, this); from then on it may read Running and Result on
// its own thread. The view cancels a job it no longer wants: with notice the message still
// comes (Running is then false and the order stays empty), without notice it never does.
//
// The job and its progress window belong to the view's thread: make, start, cancel and
// destroy the job there. Destroying a job cancels it without notice, waits for the worker
// and takes back a finished message still waiting in the view's queue, so that a later job
// made at the same address is never mistaken for this one.
#pragma once

#include "platform/win/WinDefs.h"
#include "tessera/ClusterProgress.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class ClusterJob {
public:
    // `profiles` holds items * dimensions values, one profile after the other (a size that
    // does not match throws std::invalid_argument).
    ClusterJob(bool isColumns, int items, int dimensions, std::vector<double> profiles, HWND view,
               UINT message);
    ClusterJob(const ClusterJob&) = delete;
    ClusterJob& operator=(const ClusterJob&) = delete;
    ~ClusterJob();

    // Makes and shows the progress window, then starts the worker; once only
    // (std::logic_error after that).
    void Start();
    // Asks the worker to stop at its next look (after each pass and each merge). Without
    // notice wins over with notice.
    void Cancel(bool notify);
    // Waits for the worker to end.
    void Wait();

    bool IsColumns() const noexcept { return isColumns_; }
    int Items() const noexcept { return items_; }
    int Dimensions() const noexcept { return dimensions_; }
    // True from the start of the work until it is cancelled (or fails); read it after the
    // finished message.
    bool Running() const noexcept { return running_.load(); }
    // True from Start until the worker is done.
    bool Busy() const noexcept { return busy_.load(); }
    // The work could not be done (memory ran out for the distances, for instance); Running
    // is then false, as for a cancelled job.
    bool Failed() const noexcept { return failed_.load(); }
    // The display order of the items; empty when cancelled. Read it after the message.
    const std::vector<int>& Result() const noexcept { return result_; }
    // Null before Start.
    ClusterProgress* Progress() const noexcept { return progress_.get(); }

private:
    enum Notice : int { NotCancelled = 0, CancelledWithNotice = 1, CancelledQuietly = 2 };

    void Work();
    void TakeBackMessage();

    const bool isColumns_;
    const int items_;
    const int dimensions_;
    std::vector<double> profiles_;
    std::vector<int> result_;
    const HWND view_;
    const UINT message_;
    std::unique_ptr<ClusterProgress> progress_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> busy_{false};
    std::atomic<bool> failed_{false};
    bool posted_ = false;
    // How the end is announced (Notice), and the flag the work polls. The view sets both;
    // cancel comes first, so a worker that sees the stop also sees how to end.
    std::atomic<int> cancel_{NotCancelled};
    std::atomic<int> cancel2_{0};
};
