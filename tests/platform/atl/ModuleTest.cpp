/*
 * Exercises CAtlModule with the test class table: class objects are created only when first asked
 * for and cached one per class, unknown classes and interfaces are refused, and factories create
 * plain and aggregated instances. The lock count rises for each class object a client holds, each
 * live instance and each LockServer(TRUE), but not for the cache's own reference, and
 * DllCanUnloadNow answers S_OK only at zero. Term drops the cache and the table until Init runs
 * again. Registration goes through an installed script runner.
 */
#include "platform/com/ClassFactory.h"
#include "tests/platform/atl/ModuleFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using ModuleTest = ModuleFixture;

// Failures are reported through EXPECT_EQ and return a null pointer, so callers ASSERT before
// using the result where needed.
CComPtr<IClassFactory> Factory(CAtlModule& module, const CLSID& clsid) {
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(module.GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    return factory;
}

TEST_F(ModuleTest, ClassObjectIsMadeOnceAndCached) {
    // SetUp's Init creates no class object.
    EXPECT_EQ(TestCounters::factories, 0) << "nothing is made before it is asked for";
    CComPtr<IClassFactory> first = Factory(module, CLSID_TestPlain);
    CComPtr<IClassFactory> second = Factory(module, CLSID_TestPlain);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.p, second.p);
    EXPECT_EQ(TestCounters::factories, 1);

    CComPtr<IUnknown> asUnknown;
    ASSERT_EQ(
        module.GetClassObject(CLSID_TestPlain, IID_IUnknown, reinterpret_cast<void**>(&asUnknown)),
        S_OK);
    // Asking for IUnknown returns the same cached object.
    EXPECT_EQ(asUnknown.p, static_cast<IUnknown*>(first.p));
    EXPECT_NE(Factory(module, CLSID_TestWidget).p, first.p) << "one class object per class";
}

TEST_F(ModuleTest, UnknownClassOrInterfaceIsRefused) {
    // Set to non-null so the test can see a refusal clear it.
    void* object = &module;
    EXPECT_EQ(module.GetClassObject(CLSID_Unknown, IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    // The class object offers no IDispatch.
    EXPECT_EQ(module.GetClassObject(CLSID_TestPlain, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(module.GetClassObject(CLSID_TestPlain, IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(module.CreateInstance(CLSID_Unknown, nullptr, IID_IUnknown, &object),
              CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(ModuleTest, FactoryCreatesPlainAndAggregatedInstances) {
    CComPtr<IClassFactory> factory = Factory(module, CLSID_TestWidget);
    CComPtr<IShape> shape;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IShape, reinterpret_cast<void**>(&shape)), S_OK);
    EXPECT_EQ(shape->Sides(), 4);
    void* none = &module;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // Only the shape remains: the instance created for IDispatch was destroyed.
    EXPECT_EQ(TestCounters::live, 1) << "an instance without the interface is destroyed";
    CComPtr<IColour> direct;
    ASSERT_EQ(module.CreateInstance(CLSID_TestWidget, nullptr, IID_IColour,
                                    reinterpret_cast<void**>(&direct)),
              S_OK);
    EXPECT_EQ(direct->Rgb(), 0xFF8000);
    direct.Release();

    // Any object will do as the outer one: the inner only delegates to it.
    CComPtr<IUnknown> inner;
    // With an outer object, only IID_IUnknown is accepted; any other interface, or a class without
    // aggregation, gives CLASS_E_NOAGGREGATION.
    ASSERT_EQ(factory->CreateInstance(shape, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    EXPECT_EQ(TestCounters::live, 2);
    EXPECT_EQ(factory->CreateInstance(shape, IID_IShape, &none), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(Factory(module, CLSID_TestPlain)->CreateInstance(shape, IID_IUnknown, &none),
              CLASS_E_NOAGGREGATION);
}

TEST_F(ModuleTest, LockCountAndUnloadAnswer) {
    // Nothing is held yet, so the module may unload.
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
    {
        CComPtr<IClassFactory> factory = Factory(module, CLSID_TestPlain);
        EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE) << "a client holds a class object";
        ASSERT_EQ(factory->LockServer(TRUE), S_OK);
        ASSERT_EQ(factory->LockServer(TRUE), S_OK);
        CComPtr<IShape> shape;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IShape, reinterpret_cast<void**>(&shape)),
                  S_OK);
        // Four locks: the client's factory, two LockServer calls and the shape.
        EXPECT_EQ(module.GetLockCount(), 4);
    }
    // The factory and shape are gone, leaving the two LockServer locks.
    EXPECT_EQ(module.GetLockCount(), 2) << "the cache's own reference does not count";
    EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE) << "locked by LockServer";
    CComPtr<IClassFactory> factory = Factory(module, CLSID_TestPlain);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    // A third unlock is refused rather than taking the count below zero.
    EXPECT_EQ(factory->LockServer(FALSE), E_UNEXPECTED) << "an unlock without its lock";
    factory.Release();
    // Releasing the client's factory takes away its own lock.
    EXPECT_EQ(module.GetLockCount(), 0);
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
}

TEST_F(ModuleTest, TermReleasesClassObjects) {
    Factory(module, CLSID_TestPlain);
    module.Term();
    // Term released the cache's reference, the only one, so the class object was destroyed.
    EXPECT_EQ(TestCounters::factoriesGone, 1) << "only the cache held it";
    void* object = nullptr;
    EXPECT_EQ(module.GetClassObject(CLSID_TestPlain, IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE)
        << "the table is gone";

    // Init may run again after Term.
    EXPECT_EQ(module.Init(TestObjectMap, nullptr), S_OK);
    CComPtr<IClassFactory> kept = Factory(module, CLSID_TestPlain);
    EXPECT_EQ(TestCounters::factories, 2) << "a fresh class object after Init";
    module.Term();
    // Term drops only the cache's reference; a class object a client holds lives on.
    EXPECT_EQ(TestCounters::factoriesGone, 1) << "a client still holds it";
    EXPECT_EQ(module.GetLockCount(), 1) << "and so still holds the server";
    EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);
    CComPtr<IShape> shape;
    EXPECT_EQ(kept->CreateInstance(nullptr, IID_IShape, reinterpret_cast<void**>(&shape)), S_OK);
    EXPECT_EQ(module.GetLockCount(), 2);
    shape.Release();
    // An extra reference to the same factory and its release leave the count at 1.
    CComPtr<IClassFactory> second(kept);
    second.Release();
    EXPECT_EQ(module.GetLockCount(), 1);
    kept.Release();
    // The last reference destroys the second class object and frees the server.
    EXPECT_EQ(TestCounters::factoriesGone, 2);
    EXPECT_EQ(module.GetLockCount(), 0);
}

TEST_F(ModuleTest, ProgIdAndResourceInstance) {
    EXPECT_EQ(module.ProgIdOf(CLSID_TestWidget), "Orrel.TestWidget.1");
    // A class without a ProgID and an unknown class both give an empty string.
    EXPECT_EQ(module.ProgIdOf(CLSID_TestPlain), "");
    EXPECT_EQ(module.ProgIdOf(CLSID_Unknown), "");
    HINSTANCE resources = reinterpret_cast<HINSTANCE>(&module);
    module.SetResourceInstance(resources);
    EXPECT_EQ(module.GetResourceInstance(), resources);
    // Setting a resource instance leaves the module instance null.
    EXPECT_EQ(module.GetModuleInstance(), nullptr);
}

TEST_F(ModuleTest, RegistrationRunsEachClassScriptInOrder) {
    // Without a runner, registration returns E_UNEXPECTED.
    EXPECT_EQ(module.RegisterServer(), E_UNEXPECTED) << "no registrar installed";
    std::vector<std::pair<UINT, BOOL>> runs;
    module.SetRegistryScriptRunner([&](HINSTANCE, UINT id, BOOL doRegister) {
        runs.emplace_back(id, doRegister);
        return S_OK;
    });
    EXPECT_EQ(module.RegisterServer(), S_OK);
    EXPECT_EQ(module.UnregisterServer(), S_OK);
    // Only the plain class has a script, 181: TRUE when registering and FALSE when unregistering.
    const std::vector<std::pair<UINT, BOOL>> expected{{181, TRUE}, {181, FALSE}};
    EXPECT_EQ(runs, expected) << "the widget has no script, the plain class script 181";

    module.SetRegistryScriptRunner([](HINSTANCE, UINT, BOOL) { return E_ACCESSDENIED; });
    // The runner's failure code is passed out.
    EXPECT_EQ(module.RegisterServer(), E_ACCESSDENIED);
}

} // namespace
