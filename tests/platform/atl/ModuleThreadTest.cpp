/*
 * Stresses the module's class-object cache and reference counts from several threads at once. Each
 * test holds its threads behind a std::latch so their calls overlap, then joins them and checks
 * the module lock count and TestCounters. One test races the creation of the class object, one
 * runs Term and Init on the main thread while clients fetch factories, and one hammers a single
 * object's reference count.
 */
#include "platform/com/ClassFactory.h"
#include "tests/platform/atl/ModuleFixture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <vector>

namespace {

using ModuleThreadTest = ModuleFixture;

TEST_F(ModuleThreadTest, RacingThreadsGetOneClassObject) {
    constexpr int kThreads = 8;
    // Twenty rounds, because a race may only show in some of them; Term then Init gives each round
    // an empty module so the factory must be made afresh, and the factory counter is zeroed to
    // match.
    for (int round = 0; round < 20; ++round) {
        module.Term();
        ASSERT_EQ(module.Init(TestObjectMap, nullptr), S_OK);
        TestCounters::factories = 0;
        std::vector<IClassFactory*> got(kThreads, nullptr);
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                // Each thread blocks here until all eight have arrived, so the GetClassObject
                // calls start together and race to create the class object.
                start.arrive_and_wait();
                module.GetClassObject(CLSID_TestPlain, IID_IClassFactory,
                                      reinterpret_cast<void**>(&got[static_cast<size_t>(i)]));
                CComPtr<IShape> shape;
                // The instance is released when shape leaves scope, while the factory pointer in
                // got keeps its reference until the loop below releases it.
                got[static_cast<size_t>(i)]->CreateInstance(nullptr, IID_IShape,
                                                            reinterpret_cast<void**>(&shape));
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(TestCounters::factories, 1);
        for (IClassFactory* factory : got) {
            ASSERT_NE(factory, nullptr);
            EXPECT_EQ(factory, got[0]);
        }
        EXPECT_EQ(module.GetLockCount(), 1) << "clients of the class object hold the server once";
        for (IClassFactory* factory : got) {
            factory->Release();
        }
        EXPECT_EQ(module.GetLockCount(), 0);
    }
}

TEST_F(ModuleThreadTest, ClientsAndTeardownRaceWithoutLosingALock) {
    constexpr int kThreads = 3;
    std::atomic<bool> stop{false};
    std::atomic<int> got{0};
    // The main thread is the extra participant, so teardown starts only once all three clients are
    // running.
    std::latch start(kThreads + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            while (!stop) {
                CComPtr<IClassFactory> factory;
                // GetClassObject may fail while the module sits between Term and Init, so only
                // successes are counted; the copy adds and drops one more reference on the
                // factory.
                if (SUCCEEDED(module.GetClassObject(CLSID_TestPlain, IID_IClassFactory,
                                                    reinterpret_cast<void**>(&factory)))) {
                    CComPtr<IClassFactory> copy(factory);
                    ++got;
                }
            }
        });
    }
    start.arrive_and_wait();
    // Until the clients have been served often enough between the teardowns.
    for (int round = 0; round < 100000 && (round < 200 || got < 2000); ++round) {
        module.Term();
        module.Init(TestObjectMap, nullptr);
    }
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    module.Term();
    EXPECT_EQ(module.GetLockCount(), 0);
    // Every factory created across all the teardowns has also been destroyed.
    EXPECT_EQ(TestCounters::factories, TestCounters::factoriesGone);
}

TEST_F(ModuleThreadTest, MultiThreadedObjectCountsAtomically) {
    CComPtr<IShape> shared;
    ASSERT_EQ(CTestPlain::CreateInstance(&shared), S_OK);
    constexpr int kThreads = 4;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int n = 0; n < 2000; ++n) {
                CComPtr<IUnknown> unknown;
                shared->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
                CComPtr<IShape> copy(shared);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // After four threads each made and dropped 2000 pairs of temporary references, AddRef must
    // return 2: the reference held by shared plus this call.
    EXPECT_EQ(shared->AddRef(), 2u) << "no count was lost";
    shared->Release();
    EXPECT_EQ(module.GetLockCount(), 1);
    shared.Release();
    EXPECT_EQ(module.GetLockCount(), 0);
}

} // namespace
