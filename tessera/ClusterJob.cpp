/*
 * Runs the clustering of one axis on a worker thread and hands the result back to the view's
 * thread through a posted message. Start builds the progress window and launches Work, which calls
 * KvClusterOrder::Order with cancel2_ as its stop flag and reports each pass. At its end Work
 * drops the profiles, clears busy_ and, unless cancelled quietly, posts the message carrying the
 * job's address. The destructor cancels quietly, joins, then removes that message if it is still
 * queued.
 */
#include "tessera/ClusterJob.h"

#include "host/text/KvFormat.h"
#include "host/text/KvResourceLibrary.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "tessera/KvClusterOrder.h"

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

ClusterJob::ClusterJob(bool isColumns, int items, int dimensions, std::vector<double> profiles,
                       HWND view, UINT message)
    : isColumns_(isColumns), items_(items), dimensions_(dimensions), profiles_(std::move(profiles)),
      view_(view), message_(message) {
    // The product is taken in size_t so it cannot overflow int; negative counts are rejected
    // before the cast would turn them into huge sizes.
    if (items < 0 || dimensions < 0 ||
        profiles_.size() !=
            static_cast<std::size_t>(items) * static_cast<std::size_t>(dimensions)) {
        throw std::invalid_argument("a clustering job needs items * dimensions profile values");
    }
}

ClusterJob::~ClusterJob() {
    // A quiet cancel first makes the join short. TakeBackMessage comes after the join, so posted_,
    // which the worker writes, is final when it is read.
    Cancel(false);
    Wait();
    TakeBackMessage();
}

void ClusterJob::Start() {
    if (progress_) {
        throw std::logic_error("a clustering job starts once");
    }
    const std::string heading = isColumns_ ? KvResourceText(8111, "?Clustering Columns")
                                           : KvResourceText(8112, "?Clustering Rows");
    // Escape or closing the window cancels with notice, so the view still gets its message and
    // sees Running false.
    progress_ = std::make_unique<ClusterProgress>(view_, heading, items_, [this] { Cancel(true); });
    progress_->Msg(KvResourceText(8113, "?Setting up").c_str());
    progress_->Show(true);
    // Busy before the worker exists: a quick worker must not find its end overwritten.
    busy_ = true;
    try {
        thread_ = std::thread([this] { Work(); });
    } catch (...) {
        // A thread that could not be made never clears busy_ itself.
        busy_ = false;
        throw;
    }
}

void ClusterJob::Cancel(bool notify) {
    const int notice = notify ? CancelledWithNotice : CancelledQuietly;
    // Raises the notice only upward, so a quiet cancel is never downgraded: with cancel_ at 2,
    // Cancel(true) leaves it at 2. A spurious failure of the weak exchange reloads `was` and
    // retries.
    int was = cancel_.load();
    while (was < notice && !cancel_.compare_exchange_weak(was, notice)) {
    }
    // Set after cancel_, so a worker that sees the stop also reads the final notice.
    cancel2_ = 1;
}

void ClusterJob::Wait() {
    // Makes Wait before Start, or a second Wait, do nothing.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ClusterJob::Work() {
    running_ = true;
    const std::string pattern = KvResourceText(8114, "?Pass %1% of %2%");
    try {
        KvClusterOrder::Outcome outcome = KvClusterOrder::Order(
            items_, dimensions_, profiles_, &cancel2_, [&](int pass, int items) {
                progress_->Report(KvPrintF(pattern, {pass, items}).c_str(), pass);
            });
        // An unfinished outcome leaves result_ empty and running_ false.
        if (outcome.finished) {
            result_ = std::move(outcome.order);
        } else {
            running_ = false;
        }
    } catch (const std::exception&) {
        // This catches, for instance, the length error for too many items and failed allocations.
        failed_ = true;
        running_ = false;
    }
    profiles_ = std::vector<double>();
    const bool notify = cancel_.load() != CancelledQuietly;
    busy_ = false;
    if (notify) {
        // posted_ tells the destructor whether a message may still be waiting; lParam carries this
        // job's address.
        posted_ = PostMessage(view_, message_, 0, reinterpret_cast<LPARAM>(this)) != FALSE;
    }
}

// Other jobs' messages taken on the way go back to the queue. PeekMessage answers a pending
// quit whatever the filter; the quit is put back and the search ends.
void ClusterJob::TakeBackMessage() {
    if (!posted_) {
        return;
    }
    std::vector<MSG> others;
    MSG msg{};
    while (PeekMessage(&msg, view_, message_, message_, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Messages for other jobs are kept and posted again, which moves them to the end of the
        // queue.
        if (msg.lParam != reinterpret_cast<LPARAM>(this)) {
            others.push_back(msg);
        }
    }
    for (const MSG& other : others) {
        PostMessage(other.hwnd, other.message, other.wParam, other.lParam);
    }
}
