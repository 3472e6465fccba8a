/*
 * Checks KvRegistry's count of attached KvRegistrantNode objects as nodes attach, move, detach and
 * are destroyed. Also checks that a registry's destruction clears its nodes' links, and that
 * ForEach visits every node even while each one detaches.
 */
#include "host/base/KvRegistry.h"

#include "host/base/KvRegistrantNode.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(KvRegistry, CountsRegistrantsAsTheyComeAndGo) {
    KvRegistry registry;
    auto a = std::make_unique<KvRegistrantNode>();
    auto b = std::make_unique<KvRegistrantNode>();
    a->attach(&registry);
    b->attach(&registry);
    EXPECT_EQ(registry.count(), 2);
    // Destroying a node takes it out of its registry.
    a.reset();
    EXPECT_EQ(registry.count(), 1);
    b->detach();
    EXPECT_EQ(registry.count(), 0);
    EXPECT_EQ(b->registry(), nullptr);
}

TEST(KvRegistry, AttachingElsewhereLeavesTheFirstRegistry) {
    KvRegistry first;
    KvRegistry second;
    KvRegistrantNode node;
    node.attach(&first);
    node.attach(&second);
    EXPECT_EQ(first.count(), 0);
    EXPECT_EQ(second.count(), 1);
    // Attaching to nullptr detaches.
    node.attach(nullptr);
    EXPECT_EQ(second.count(), 0);
}

TEST(KvRegistry, ARegistryThatGoesFirstLeavesItsRegistrantsUnregistered) {
    KvRegistrantNode node;
    {
        KvRegistry registry;
        node.attach(&registry);
    }
    EXPECT_EQ(node.registry(), nullptr);
}

TEST(KvRegistry, ForEachLetsARegistrantLeave) {
    KvRegistry registry;
    KvRegistrantNode nodes[3];
    for (auto& n : nodes) {
        n.attach(&registry);
    }
    int visited = 0;
    // Detaching inside ForEach must not skip a node: all three are visited and the count ends at
    // 0.
    registry.ForEach([&](KvRegistrantNode& n) {
        ++visited;
        n.detach();
    });
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(registry.count(), 0);
}

} // namespace
