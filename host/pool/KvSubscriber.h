// Publishers and subscribers of the host library's own notices (for example, open property
// pages subscribe to the publisher that announces parameter changes). A subscriber keeps its
// subscriptions in its registry, so they end with it; a publisher that goes first leaves its
// subscribers unsubscribed.
#pragma once

#include "host/base/KvRegistry.h"

#include <vector>

class KvPublisher;

class KvSubscriber : public KvRegistry {
public:
    KvSubscriber() = default;
    ~KvSubscriber() override;

    // A publisher announced a change: `what` and `arg` by the publisher's convention,
    // `source` the object the change is about.
    virtual void Update(int what, int arg, void* source);

    void Subscribe(KvPublisher& publisher);
    void Unsubscribe(KvPublisher& publisher);
    bool IsSubscribed(const KvPublisher& publisher) const;
};

class KvPublisher {
public:
    KvPublisher() = default;
    KvPublisher(const KvPublisher&) = delete;
    KvPublisher& operator=(const KvPublisher&) = delete;
    ~KvPublisher();

    // Tells every subscriber, in subscription order. Subscribers may subscribe or leave
    // while being told; those who leave are not told afterwards.
    void Changed(int what, int arg, void* source);
    int SubscriberCount() const noexcept { return static_cast<int>(subscribers_.size()); }

private:
    friend class KvSubscriber;
    std::vector<KvSubscriber*> subscribers_;
};
