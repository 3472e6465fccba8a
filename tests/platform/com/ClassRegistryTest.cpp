/*
 * Tests the process's class-object table: registering with CoRegisterClassObject, finding through
 * CoGetClassObject and CoCreateInstance, and revoking with CoRevokeClassObject. SelfFactory
 * answers CreateInstance with itself, so the pointer a lookup returns tells which registration
 * answered. Its reference count shows whether the table took and released its reference.
 */
#include "platform/com/ClassRegistry.h"

#include "platform/com/ClassFactory.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

// A class object whose instances are itself, so a test can tell two registrations apart.
class SelfFactory : public IClassFactory {
public:
    SelfFactory() = default;
    virtual ~SelfFactory() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Counts only and never deletes, since each factory lives on the test's stack.
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    // An outer object is refused; otherwise the instance is this factory, so asking for IDispatch
    // gives E_NOINTERFACE.
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (outer != nullptr) {
            *object = nullptr;
            return CLASS_E_NOAGGREGATION;
        }
        return QueryInterface(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

    std::atomic<ULONG> references{0};
};

// The one class id both tests use; each test revokes what it registers, so neither sees the
// other's entries.
constexpr CLSID kClass{0x7E570001u, 0x1u, 0x2u, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(ClassRegistry, FindsTheNewestRegistrationAndLetsGoOnRevoke) {
    SelfFactory first;
    SelfFactory second;
    DWORD firstCookie = 0;
    DWORD secondCookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kClass, &first, &firstCookie), S_OK);
    ASSERT_EQ(CoRegisterClassObject(kClass, &second, &secondCookie), S_OK);
    EXPECT_NE(firstCookie, secondCookie);
    EXPECT_EQ(first.references, 1u) << "the table holds one reference";

    IClassFactory* found = nullptr;
    // Asking for IClassFactory returns the factory itself, because CreateInstance is a
    // QueryInterface on the factory.
    ASSERT_EQ(
        CoCreateInstance(kClass, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&found)),
        S_OK);
    // The newest registration answers first.
    EXPECT_EQ(found, &second);
    found->Release();

    // Revoking the second releases the table's reference and makes the first registration answer
    // again.
    ASSERT_EQ(CoRevokeClassObject(secondCookie), S_OK);
    EXPECT_EQ(second.references, 0u);
    ASSERT_EQ(CoGetClassObject(kClass, IID_IClassFactory, reinterpret_cast<void**>(&found)), S_OK);
    EXPECT_EQ(found, &first);
    found->Release();

    EXPECT_EQ(CoRevokeClassObject(secondCookie), E_INVALIDARG) << "a cookie ends once";
    ASSERT_EQ(CoRevokeClassObject(firstCookie), S_OK);
    EXPECT_EQ(first.references, 0u);
}

TEST(ClassRegistry, RefusalsAndTheFactorysOwnAnswers) {
    // Points at itself, a non-null value, so the lookup's clearing of it to null shows.
    void* object = &object;
    EXPECT_EQ(CoGetClassObject(kClass, IID_IClassFactory, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    // A null output is refused before any lookup.
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, IID_IUnknown, nullptr), E_POINTER);
    DWORD cookie = 0;
    EXPECT_EQ(CoRegisterClassObject(kClass, nullptr, &cookie), E_POINTER);

    SelfFactory factory;
    ASSERT_EQ(CoRegisterClassObject(kClass, &factory, &cookie), S_OK);
    EXPECT_EQ(CoCreateInstance(kClass, &factory, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

} // namespace
