// Publishers and subscribers of the host library's own notices.
#include "host/pool/KvSubscriber.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Records each notice's first argument. Once leaveFrom is set, it leaves that publisher from
// inside its own Update, so leaving during a notice is exercised.
class Listener : public KvSubscriber {
public:
    std::vector<int> told;
    KvPublisher* leaveFrom = nullptr;
    void Update(int what, int, void*) override {
        told.push_back(what);
        if (leaveFrom) {
            Unsubscribe(*leaveFrom);
        }
    }
};

TEST(KvPublisher, TellsEverySubscriberUntilItLeaves) {
    KvPublisher publisher;
    Listener a;
    Listener b;
    a.Subscribe(publisher);
    // Subscribing again to the same publisher adds no second entry, which the count of 2 below
    // checks.
    a.Subscribe(publisher);
    b.Subscribe(publisher);
    EXPECT_EQ(publisher.SubscriberCount(), 2);
    publisher.Changed(5, 0, nullptr);
    b.leaveFrom = &publisher;
    // b leaves while handling 6, so it gets 6 but not 7, while a gets all three.
    publisher.Changed(6, 0, nullptr);
    publisher.Changed(7, 0, nullptr);
    EXPECT_EQ(a.told, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(b.told, (std::vector<int>{5, 6}));
}

// The end of either side ends the subscription: the listener leaving scope drops out of publisher,
// and shortLived leaving scope drops out of stays.
TEST(KvPublisher, SubscriptionsEndWithEitherSide) {
    KvPublisher publisher;
    {
        Listener gone;
        gone.Subscribe(publisher);
    }
    EXPECT_EQ(publisher.SubscriberCount(), 0);
    Listener stays;
    {
        KvPublisher shortLived;
        stays.Subscribe(shortLived);
        stays.Subscribe(publisher);
    }
    EXPECT_EQ(stays.count(), 1);
    EXPECT_TRUE(stays.IsSubscribed(publisher));
}

} // namespace
