// The clustering job of a Tessera axis on its worker thread: the finished message in the
// view's queue with the fast clustering's order, the progress window's texts, cancelling
// with and without notice (from the view and by closing the progress window), failing, and
// destroying a job that is still working or whose message is still waiting.
#include "tessera/ClusterJob.h"

#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHandler.h"
#include "tessera/KvClusterOrder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every job in these tests posts this message number to the view window when it ends.
constexpr UINT kFinished = WM_USER + 7;

// The view's side: a window that notes every finished job as the view would read it. It
// stays hidden, so that nothing paints: the text engine's first use starts a thread of its
// own that the thread checker cannot see into.
class ViewWindow : public WindowHandler {
public:
    struct Finished {
        ClusterJob* job;
        bool running;
        std::vector<int> result;
    };

    ViewWindow() : hwnd(CreateWindow(this, "tessera", 0, 0, 0, 400, 300)) {}
    ~ViewWindow() override { DestroyWindow(hwnd); }

    // The job pointer comes in lParam. Running() and Result() are read while the message is
    // handled, which is when the view reads them.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kFinished) {
            auto* job = reinterpret_cast<ClusterJob*>(lParam);
            finished.push_back(Finished{job, job->Running(), job->Result()});
            return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    }

    HWND hwnd;
    std::vector<Finished> finished;
};

std::vector<double> RandomProfiles(int items, int dimensions) {
    // Seeding from the sizes gives the same profiles on every run for the same sizes, with values
    // in [0, 50).
    std::mt19937 random(static_cast<unsigned>(items * 31 + dimensions));
    std::uniform_real_distribution<double> value(0.0, 50.0);
    std::vector<double> profiles(static_cast<std::size_t>(items * dimensions));
    for (double& v : profiles) {
        v = value(random);
    }
    return profiles;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Enough work that a cancel made after the first pass lands long before the last one.
constexpr int kLongItems = 2000;
constexpr int kLongDimensions = 100;

// Polls every 200 microseconds until the first pass is reported, giving up after 60 seconds. The
// assert then fails the test instead of letting it hang.
void WaitForFirstPass(const ClusterJob& job) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (job.Progress()->PassNumber() < 1.0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_GE(job.Progress()->PassNumber(), 1.0);
}

TEST(ClusterJob, PostsTheFastClusteringsOrderToTheView) {
    for (const bool columns : {true, false}) {
        SCOPED_TRACE(columns ? "columns" : "rows");
        ViewWindow view;
        const std::vector<double> profiles = RandomProfiles(40, 6);
        ClusterJob job(columns, 40, 6, profiles, view.hwnd, kFinished);
        // Start shows the progress window at once, with the axis's heading.
        job.Start();
        EXPECT_TRUE(job.Progress()->IsShown());
        EXPECT_TRUE(Contains(job.Progress()->Heading(),
                             columns ? "Clustering Columns" : "Clustering Rows"));
        job.Wait();
        // The message is posted, not sent, so it arrives only when the test thread pumps its queue
        // after Wait.
        PumpPendingMessages();

        ASSERT_EQ(view.finished.size(), 1u);
        EXPECT_EQ(view.finished[0].job, &job);
        // The job still reads as running when its finished message is handled, and its result
        // equals the order computed directly from the same profiles.
        EXPECT_TRUE(view.finished[0].running);
        EXPECT_EQ(view.finished[0].result,
                  KvClusterOrder::Order(40, 6, profiles, nullptr, {}).order);
        EXPECT_EQ(job.IsColumns(), columns);
        EXPECT_FALSE(job.Busy());
        EXPECT_FALSE(job.Failed());
        // 40 items take 39 passes, one fewer than the items, and the last message and pass number
        // show it.
        EXPECT_TRUE(Contains(job.Progress()->Message(), "Pass 39 of 40"));
        EXPECT_EQ(job.Progress()->PassNumber(), 39.0);
    }
}

TEST(ClusterJob, TwoItemsTakeOnePass) {
    ViewWindow view;
    // Two items of three dimensions need 2 × 3 = 6 values. One pass leaves them in their own
    // order.
    ClusterJob job(true, 2, 3, {1, 2, 3, 3, 0, 1}, view.hwnd, kFinished);
    job.Start();
    job.Wait();
    PumpPendingMessages();
    ASSERT_EQ(view.finished.size(), 1u);
    EXPECT_EQ(view.finished[0].result, (std::vector<int>{0, 1}));
    EXPECT_TRUE(Contains(job.Progress()->Message(), "Pass 1 of 2"));
    EXPECT_EQ(job.Progress()->PassNumber(), 1.0);
}

TEST(ClusterJob, CancelledWithNoticeItPostsWithoutAnOrder) {
    ViewWindow view;
    ClusterJob job(false, 30, 4, RandomProfiles(30, 4), view.hwnd, kFinished);
    // A cancel made before Start still reaches the view, with no order and without marking a
    // failure.
    job.Cancel(true);
    job.Start();
    job.Wait();
    PumpPendingMessages();
    ASSERT_EQ(view.finished.size(), 1u);
    EXPECT_FALSE(view.finished[0].running);
    EXPECT_TRUE(view.finished[0].result.empty());
    EXPECT_FALSE(job.Failed());
    EXPECT_TRUE(Contains(job.Progress()->Message(), "Setting up")) << "no pass began";
}

TEST(ClusterJob, CancelledWithoutNoticeItPostsNothing) {
    ViewWindow view;
    ClusterJob job(true, 30, 4, RandomProfiles(30, 4), view.hwnd, kFinished);
    job.Cancel(false);
    // A cancel without notice holds even when a cancel with notice follows it, so nothing is
    // posted.
    job.Cancel(true);
    job.Start();
    job.Wait();
    PumpPendingMessages();
    EXPECT_TRUE(view.finished.empty()) << "without notice wins over a later notice";
    EXPECT_FALSE(job.Running());
    EXPECT_TRUE(job.Result().empty());
}

TEST(ClusterJob, ClosingTheProgressWindowCancelsWithNotice) {
    ViewWindow view;
    ClusterJob job(true, kLongItems, kLongDimensions, RandomProfiles(kLongItems, kLongDimensions),
                   view.hwnd, kFinished);
    job.Start();
    WaitForFirstPass(job);
    EXPECT_TRUE(job.Busy());
    const HWND window = job.Progress()->WindowHandle();
    // Closing the progress window after the first pass cancels the job with notice.
    SendMessage(window, WM_CLOSE, 0, 0);
    job.Wait();
    PumpPendingMessages();
    EXPECT_TRUE(IsWindow(window)) << "the job destroys its window, not the user";
    ASSERT_EQ(view.finished.size(), 1u);
    EXPECT_FALSE(view.finished[0].running);
    EXPECT_TRUE(view.finished[0].result.empty());
    // The pass number stays below 1999, the last pass for 2000 items, which shows the run stopped
    // early.
    EXPECT_LT(job.Progress()->PassNumber(), kLongItems - 1.0);
}

TEST(ClusterJob, DestroyingAWorkingJobStopsItQuietly) {
    ViewWindow view;
    auto job = std::make_unique<ClusterJob>(false, kLongItems, kLongDimensions,
                                            RandomProfiles(kLongItems, kLongDimensions), view.hwnd,
                                            kFinished);
    job->Start();
    const HWND window = job->Progress()->WindowHandle();
    // Resetting the pointer destroys the job while it works. It posts nothing and destroys its
    // progress window.
    job.reset();
    PumpPendingMessages();
    EXPECT_TRUE(view.finished.empty());
    EXPECT_FALSE(IsWindow(window));
}

TEST(ClusterJob, DestroyingAJobTakesBackItsWaitingMessage) {
    ViewWindow view;
    auto first =
        std::make_unique<ClusterJob>(true, 12, 3, RandomProfiles(12, 3), view.hwnd, kFinished);
    ClusterJob second(false, 9, 3, RandomProfiles(9, 3), view.hwnd, kFinished);
    second.Start();
    second.Wait();
    first->Start();
    first->Wait();
    // The quit is posted before the reset, so the reset must take back only its own waiting
    // message.
    PostQuitMessage(3);
    first.reset();

    MSG msg{};
    // Only the other job's message is left for this window, and no second finished message follows
    // it.
    ASSERT_TRUE(PeekMessage(&msg, view.hwnd, kFinished, kFinished, PM_REMOVE));
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&second)) << "the other job's stays";
    EXPECT_FALSE(PeekMessage(&msg, view.hwnd, kFinished, kFinished, PM_NOREMOVE) &&
                 msg.message == kFinished);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    // WM_QUIT is taken with no filter, and its exit code 3 comes back in wParam.
    EXPECT_EQ(msg.message, WM_QUIT) << "a pending quit survives";
    EXPECT_EQ(msg.wParam, 3u);
}

TEST(ClusterJob, AJobThatCannotBeDoneFailsWithNotice) {
    ViewWindow view;
    // 30000 items with zero dimensions pass the size check with an empty profile list. The job
    // then fails, with a notice and no order.
    ClusterJob job(true, 30000, 0, {}, view.hwnd, kFinished);
    job.Start();
    job.Wait();
    PumpPendingMessages();
    ASSERT_EQ(view.finished.size(), 1u);
    EXPECT_FALSE(view.finished[0].running);
    EXPECT_TRUE(view.finished[0].result.empty());
    EXPECT_TRUE(job.Failed());
}

TEST(ClusterJob, RefusesProfilesOfTheWrongSizeAndASecondStart) {
    ViewWindow view;
    // Three items of two dimensions need six values, and a negative item count is refused.
    EXPECT_THROW(ClusterJob(true, 3, 2, {1, 2, 3}, view.hwnd, kFinished), std::invalid_argument);
    EXPECT_THROW(ClusterJob(true, -1, 2, {}, view.hwnd, kFinished), std::invalid_argument);
    ClusterJob job(true, 3, 1, {1, 2, 3}, view.hwnd, kFinished);
    job.Start();
    // A second Start throws, but the first run still completes and posts exactly once.
    EXPECT_THROW(job.Start(), std::logic_error);
    job.Wait();
    PumpPendingMessages();
    EXPECT_EQ(view.finished.size(), 1u);
}

} // namespace
