/*
 * Links each publisher's list of subscribers with one Subscription node per publisher in the
 * subscriber's registry. Subscribe and Unsubscribe update both sides together, and each destructor
 * unsubscribes whatever is left.
 */
#include "host/pool/KvSubscriber.h"

#include "host/base/KvRegistrantNode.h"

#include <algorithm>

namespace {

// One subscription, held in the subscriber's registry.
class Subscription : public KvRegistrantNode {
public:
    explicit Subscription(KvPublisher* p) : publisher(p) {}
    KvPublisher* publisher;
};

} // namespace

KvSubscriber::~KvSubscriber() {
    // Publishers are gathered first, so that no Subscription is deleted while ForEach is still
    // walking the registry.
    std::vector<KvPublisher*> publishers;
    ForEach([&](KvRegistrantNode& node) {
        publishers.push_back(static_cast<Subscription&>(node).publisher);
    });
    for (KvPublisher* publisher : publishers) {
        Unsubscribe(*publisher);
    }
}

void KvSubscriber::Update(int, int, void*) {}

bool KvSubscriber::IsSubscribed(const KvPublisher& publisher) const {
    const auto& list = publisher.subscribers_;
    return std::find(list.begin(), list.end(), this) != list.end();
}

void KvSubscriber::Subscribe(KvPublisher& publisher) {
    if (IsSubscribed(publisher)) {
        return;
    }
    auto* subscription = new Subscription(&publisher);
    subscription->attach(this);
    publisher.subscribers_.push_back(this);
}

void KvSubscriber::Unsubscribe(KvPublisher& publisher) {
    // Unsubscribing from a publisher never subscribed to finds no node, and deleting null does
    // nothing.
    std::erase(publisher.subscribers_, this);
    Subscription* found = nullptr;
    ForEach([&](KvRegistrantNode& node) {
        auto& s = static_cast<Subscription&>(node);
        if (s.publisher == &publisher) {
            found = &s;
        }
    });
    delete found;
}

KvPublisher::~KvPublisher() {
    // Each Unsubscribe removes this subscriber from subscribers_, so the list shrinks by one each
    // pass.
    while (!subscribers_.empty()) {
        subscribers_.back()->Unsubscribe(*this);
    }
}

void KvPublisher::Changed(int what, int arg, void* source) {
    // Iterates over a copy so that Update may change subscribers_. The membership check skips
    // anyone who left meanwhile, and newcomers are not told this time.
    const std::vector<KvSubscriber*> told = subscribers_;
    for (KvSubscriber* subscriber : told) {
        if (std::find(subscribers_.begin(), subscribers_.end(), subscriber) != subscribers_.end()) {
            subscriber->Update(what, arg, source);
        }
    }
}
