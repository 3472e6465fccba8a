/*
 * Exercises the widget's IPropertyNotifySink connection point: Advise hands out cookies and holds
 * each sink, Unadvise lets go of it, and CFirePropNotifyEvent finds the point through the
 * container and calls every connected sink. RecordingSink lives on the test's stack and only
 * counts references, so refs shows whether the point or an enumerator still holds it. An
 * enumerator is a snapshot that keeps its own references. A sink may leave in the middle of a
 * notification. The fixture creates the container and finds the point in SetUp and releases both
 * in TearDown, before ModuleFixture checks that no object is left.
 */
#include "platform/atl/CFirePropNotifyEvent.h"
#include "tests/platform/atl/ModuleFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A sink on the test's stack that records what it was told.
class RecordingSink final : public IPropertyNotifySink {
public:
    // DISPIDs in the order the notifications came.
    std::vector<DISPID> changed;
    std::vector<DISPID> asked;
    // What OnRequestEdit returns, changed by tests to refuse an edit.
    HRESULT answer = S_OK;
    // Runs after the id is recorded, so a sink can Unadvise itself during a notification.
    std::function<void()> onChanged;
    // Counts only and never deletes, since the sink is a stack object.
    ULONG refs = 0;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IPropertyNotifySink) {
            *object = static_cast<IPropertyNotifySink*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT OnChanged(DISPID id) override {
        changed.push_back(id);
        if (onChanged) {
            onChanged();
        }
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID id) override {
        asked.push_back(id);
        return answer;
    }
};

class ConnectionPointTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        ASSERT_EQ(CTestWidget::CreateInstance(&container), S_OK);
        ASSERT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, &point), S_OK);
    }
    void TearDown() override {
        // Both are released before the fixture counts live objects.
        point.Release();
        container.Release();
        ModuleFixture::TearDown();
    }

    CComPtr<IConnectionPointContainer> container;
    CComPtr<IConnectionPoint> point;
};

TEST_F(ConnectionPointTest, PointBelongsToItsContainer) {
    IID iid{};
    ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, IID_IPropertyNotifySink);
    CComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(point->GetConnectionPointContainer(&back), S_OK);
    EXPECT_EQ(back.p, container.p);

    CComPtr<IUnknown> pointIdentity;
    ASSERT_EQ(point.QueryInterface(&pointIdentity), S_OK);
    // The point's IUnknown is the point itself, not the container's.
    EXPECT_EQ(pointIdentity.p, static_cast<IUnknown*>(point.p)) << "a point is its own object";

    CComPtr<IConnectionPoint> none;
    // The widget has no point for IShape; the out pointer is left null.
    EXPECT_EQ(container->FindConnectionPoint(IID_IShape, &none), CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(none);

    CComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint* items[2] = {};
    ULONG fetched = 0;
    // Asking for two with only one point returns S_FALSE and fetched 1; the item comes AddRef'd,
    // hence the Release.
    EXPECT_EQ(points->Next(2, items, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(items[0], point.p);
    items[0]->Release();
}

TEST_F(ConnectionPointTest, AdviseUnadviseAndNotify) {
    RecordingSink first;
    RecordingSink second;
    DWORD firstCookie = 0;
    DWORD secondCookie = 0;
    ASSERT_EQ(point->Advise(&first, &firstCookie), S_OK);
    ASSERT_EQ(point->Advise(&second, &secondCookie), S_OK);
    EXPECT_NE(firstCookie, 0u);
    EXPECT_NE(firstCookie, secondCookie);
    // Advise holds exactly one reference to the sink.
    EXPECT_EQ(first.refs, 1u) << "the point holds the sink";

    ASSERT_EQ(CFirePropNotifyEvent::FireOnChanged(container, 57), S_OK);
    EXPECT_EQ(first.changed, std::vector<DISPID>{57});
    EXPECT_EQ(second.changed, std::vector<DISPID>{57});

    second.answer = S_FALSE;
    // Any sink returning S_FALSE makes the result S_FALSE; the first sink was still asked.
    EXPECT_EQ(CFirePropNotifyEvent::FireOnRequestEdit(container, 82), S_FALSE);
    EXPECT_EQ(first.asked, std::vector<DISPID>{82});
    second.answer = S_OK;
    EXPECT_EQ(CFirePropNotifyEvent::FireOnRequestEdit(container, 83), S_OK);

    EXPECT_EQ(point->Unadvise(firstCookie), S_OK);
    EXPECT_EQ(first.refs, 0u);
    // An already removed cookie, 0, and a cookie never issued are all refused.
    EXPECT_EQ(point->Unadvise(firstCookie), CONNECT_E_NOCONNECTION) << "already gone";
    EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(secondCookie + 100), CONNECT_E_NOCONNECTION);
    // After the first Unadvise only the second sink is told.
    CFirePropNotifyEvent::FireOnChanged(container, DISPID_UNKNOWN);
    EXPECT_EQ(first.changed, std::vector<DISPID>{57});
    EXPECT_EQ(second.changed, (std::vector<DISPID>{57, DISPID_UNKNOWN}));
    EXPECT_EQ(point->Unadvise(secondCookie), S_OK);
    EXPECT_EQ(second.refs, 0u);
}

TEST_F(ConnectionPointTest, SinkWithoutTheInterfaceCannotConnect) {
    CComPtr<IShape> wrongSink;
    ASSERT_EQ(CTestWidget::CreateInstance(&wrongSink), S_OK);
    DWORD cookie = 99;
    EXPECT_EQ(point->Advise(wrongSink, &cookie), CONNECT_E_CANNOTCONNECT);
    // A refused Advise resets the cookie from 99 to 0.
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
    RecordingSink sink;
    EXPECT_EQ(point->Advise(&sink, nullptr), E_POINTER);
    // A missing cookie pointer is refused before the sink is taken, so refs stays 0.
    EXPECT_EQ(sink.refs, 0u);
}

TEST_F(ConnectionPointTest, EnumerationIsASnapshot) {
    RecordingSink sinks[3];
    DWORD cookies[3] = {};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(point->Advise(&sinks[i], &cookies[i]), S_OK);
    }
    CComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(&connections), S_OK);
    // Removing the middle sink after the snapshot is taken leaves it in the snapshot.
    ASSERT_EQ(point->Unadvise(cookies[1]), S_OK);

    CONNECTDATA data[4] = {};
    ULONG fetched = 0;
    EXPECT_EQ(connections->Next(4, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 3u) << "taken before the Unadvise";
    for (ULONG i = 0; i < fetched; ++i) {
        EXPECT_EQ(data[i].dwCookie, cookies[i]);
        EXPECT_EQ(data[i].pUnk, static_cast<IUnknown*>(&sinks[i]));
        // Each fetched pUnk comes AddRef'd and must be released.
        data[i].pUnk->Release();
    }
    EXPECT_EQ(connections->Next(1, data, nullptr), S_FALSE);
    // A null fetched pointer is allowed only when asking for one element.
    EXPECT_EQ(connections->Next(2, data, nullptr), E_POINTER);
    ASSERT_EQ(connections->Reset(), S_OK);
    EXPECT_EQ(connections->Skip(2), S_OK);
    CComPtr<IEnumConnections> clone;
    // Clone copies the position left by Skip(2), so it yields the third cookie.
    ASSERT_EQ(connections->Clone(&clone), S_OK);
    ASSERT_EQ(clone->Next(1, data, nullptr), S_OK);
    EXPECT_EQ(data[0].dwCookie, cookies[2]) << "a clone starts where the original stands";
    data[0].pUnk->Release();
    // Skipping past the end returns S_FALSE.
    EXPECT_EQ(connections->Skip(5), S_FALSE);
    connections.Release();
    clone.Release();
    // Only releasing both enumerators drops their references to sinks[1].
    EXPECT_EQ(sinks[1].refs, 0u) << "the snapshot let go of the disconnected sink";

    // The stack sinks must be disconnected before they go, since the object releases any sinks
    // still connected when it is destroyed.
    point->Unadvise(cookies[0]);
    point->Unadvise(cookies[2]);
}

TEST_F(ConnectionPointTest, SinkMayDisconnectWhileBeingTold) {
    RecordingSink leaving;
    RecordingSink staying;
    DWORD leavingCookie = 0;
    DWORD stayingCookie = 0;
    ASSERT_EQ(point->Advise(&leaving, &leavingCookie), S_OK);
    ASSERT_EQ(point->Advise(&staying, &stayingCookie), S_OK);
    // Unadvise from inside OnChanged must succeed without stopping the notification.
    leaving.onChanged = [&] { EXPECT_EQ(point->Unadvise(leavingCookie), S_OK); };

    ASSERT_EQ(CFirePropNotifyEvent::FireOnChanged(container, 1), S_OK);
    EXPECT_EQ(leaving.changed, std::vector<DISPID>{1});
    EXPECT_EQ(staying.changed, std::vector<DISPID>{1}) << "the rest are still told";
    EXPECT_EQ(leaving.refs, 0u);
    CFirePropNotifyEvent::FireOnChanged(container, 2);
    EXPECT_EQ(leaving.changed, std::vector<DISPID>{1});
    // Disconnects before the stack sink goes out of scope.
    point->Unadvise(stayingCookie);
}

TEST_F(ConnectionPointTest, ConnectedSinksKeepNoCycleWithTheObject) {
    RecordingSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    // The sink holds no reference to the object, so dropping these two destroys it.
    point.Release();
    container.Release();
    EXPECT_EQ(TestCounters::live, 0) << "the object went with its last reference";
    EXPECT_EQ(sink.refs, 0u) << "and released its sinks";
}

TEST_F(ConnectionPointTest, ObjectWithoutPointsCannotFire) {
    CComPtr<IShape> plain;
    ASSERT_EQ(CTestPlain::CreateInstance(&plain), S_OK);
    // An object without IConnectionPointContainer gives E_NOINTERFACE, and a null object gives
    // E_POINTER.
    EXPECT_EQ(CFirePropNotifyEvent::FireOnChanged(plain, 1), E_NOINTERFACE);
    EXPECT_EQ(CFirePropNotifyEvent::FireOnChanged(nullptr, 1), E_POINTER);
}

} // namespace
