// The view wrapper and the control window: messages routed to the base and the view, the
// menu host's six operations, the control's own menu items, parameter changes published to
// property pages, and changes made in the view told to the control as property changes.
#include "framework/KvControlWindow.h"
#include "host/pool/KvTransaction.h"
#include "host/view/KvDialogImpl.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/MemoryStream.h"
#include "platform/win/InputState.h"
#include "platform/win/Menu.h"
#include "platform/win/Paint.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "tests/framework/ControlFixture.h"

#include <algorithm>
#include <functional>

namespace {

// Dispatch ids under which the tests put the view's parameters and expect them back in
// property-change notices; kGlyphSize is the id expected when the glyph-size slot is bound.
constexpr DISPID kPointSize = 0x52;
constexpr DISPID kTrend = 0x4D;
constexpr DISPID kGlyphSize = 0x3F3;

// The popup chooser is replaced so that a popup the view shows on its own only counts up ownPopups
// and picks no item (0). This tells the view's own menu apart from a menu host's.
class WindowTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        window = std::make_unique<KvControlWindow>(*control);
        HeadlessBackend::Default().SetPopupChooser([this](HMENU, int, int, HWND) -> UINT {
            ++ownPopups;
            return 0;
        });
    }
    // Binds the names first, then makes the window: its creation makes the view.
    HWND open() {
        // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that
        // returns a value; a failed bind lets the test run on and fail at a later check.
        EXPECT_EQ(bind("Cars Weight Cylinders"), S_OK);
        // The 200 by 150 window is the size MessagesReachTheBaseAndTheView later grows to 300 by
        // 220.
        const HWND hwnd = window->Create(nullptr, RECT{0, 0, 200, 150});
        EXPECT_NE(hwnd, nullptr);
        return hwnd;
    }
    void TearDown() override {
        // The window is dropped before the base fixture's teardown runs, since it was built over
        // that fixture's control.
        window.reset();
        ControlTest::TearDown();
    }

    std::unique_ptr<KvControlWindow> window;
    int ownPopups = 0;
};

// The control, the view and get_Window all report the one handle; get_Window gives it as a LONG,
// so the expectation narrows the pointer the same way.
TEST_F(WindowTest, CreatingTheWindowMakesTheViewInIt) {
    const HWND hwnd = open();
    EXPECT_EQ(control->Window(), hwnd);
    ASSERT_NE(control->View(), nullptr);
    EXPECT_EQ(view().WindowHandle(), hwnd);
    LONG handle = 0;
    control->get_Window(&handle);
    EXPECT_EQ(handle, static_cast<LONG>(reinterpret_cast<std::intptr_t>(hwnd)));
}

TEST_F(WindowTest, MessagesReachTheBaseAndTheView) {
    const HWND hwnd = open();
    KvTestView* v = &view();
    // Pumping lets the paint from creation arrive, so backgrounds counts at least one draw.
    PumpPendingMessages();
    const int painted = v->backgrounds;
    EXPECT_GE(painted, 1) << "WM_PAINT draws the view";

    const int layouts = v->layouts;
    // A resize through MoveWindow sends WM_SIZE, which must reach the view's Layout.
    MoveWindow(hwnd, 0, 0, 300, 220, TRUE);
    EXPECT_GT(v->layouts, layouts) << "WM_SIZE lays the view out again";

    SendMessage(hwnd, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(v->lastKeyKind, KvBaseView::KeyDown);
    EXPECT_EQ(v->lastKey, 'A');
    SendMessage(hwnd, WM_KEYUP, 'B', 0);
    EXPECT_EQ(v->lastKeyKind, KvBaseView::KeyUp);

    EXPECT_EQ(SendMessage(hwnd, WM_ERASEBKGND, 0, 0), 1) << "the view paints everything";
    // With flicker-free drawing off, WM_ERASEBKGND takes its other branch; its result is not
    // checked, only that the send goes through.
    EXPECT_EQ(put("FlickerFreeDrawing", CComVariant(false)), S_OK);
    SendMessage(hwnd, WM_ERASEBKGND, 0, 0);

    // Of three user messages only WM_USER with 1801 is recorded as a menu item; WM_USER with 1800
    // and WM_USER+1 with 1802 leave menuItems unchanged.
    SendMessage(hwnd, WM_USER, 1801, 0);
    SendMessage(hwnd, WM_USER, 1800, 0);
    SendMessage(hwnd, WM_USER + 1, 1802, 0);
    EXPECT_EQ(control->menuItems, std::vector<int>{1801});

    // The pump first clears any pending paint, so the count can rise only through the palette
    // change.
    PumpPendingMessages();
    const int before = v->backgrounds;
    SendMessage(hwnd, WM_PALETTECHANGED, 0, 0);
    PumpPendingMessages();
    EXPECT_GT(v->backgrounds, before) << "a palette change redraws";

    // Destroying the window clears the control's view and window handle together.
    DestroyWindow(hwnd);
    EXPECT_EQ(control->View(), nullptr);
    EXPECT_EQ(control->Window(), nullptr);
}

TEST_F(WindowTest, TheWindowIsPaintedInTheControlsBackgroundWithOrWithoutAView) {
    EXPECT_EQ(put("BackgroundColor", CComVariant(u"0x406080")), S_OK);
    // No names are bound here, so the window has no view, yet BackgroundColor must still fill it.
    const HWND bare = window->Create(nullptr, RECT{0, 0, 80, 60});
    PumpPendingMessages();
    // The colour put above, read back with full alpha.
    EXPECT_EQ(HeadlessBackend::Default().Pixel(bare, 5, 5), 0xFF406080u);
    // Destroying the bare window lets open() create a fresh one in the same fixture.
    window->Destroy();

    const HWND hwnd = open();
    PumpPendingMessages();
    EXPECT_GE(view().backgrounds, 1);
    EXPECT_EQ(HeadlessBackend::Default().Pixel(hwnd, 5, 5), 0xFF406080u);
}

TEST_F(WindowTest, ARightClickWithoutAMenuHostShowsTheViewsOwnMenu) {
    const HWND hwnd = open();
    // A full right click at (20, 20) with no menu host set falls back to the view's own popup,
    // which the fixture's chooser counts once.
    SendMessage(hwnd, WM_RBUTTONDOWN, 0, MAKELPARAM(20, 20));
    SendMessage(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(ownPopups, 1);
    EXPECT_EQ(GetFocus(), hwnd) << "a click gives the control the focus";
}

// Menu host that records each call as a word in calls and answers from its public fields. AddRef
// and Release return constants because the object lives in the fixture and is never freed through
// its count.
class FakeMenuHost : public IKvMenuHost {
public:
    virtual ~FakeMenuHost() {
        // popup is always the host's own, and offered only after it accepted a menu; each is
        // checked with IsMenu first, so a handle that no longer names a menu is left alone.
        if (IsMenu(popup)) {
            DestroyMenu(popup);
        }
        if (offered != nullptr && IsMenu(offered)) {
            DestroyMenu(offered);
        }
    }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IKvMenuHost) {
            *object = static_cast<IKvMenuHost*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT AttachWindow(HWND window) override {
        calls.push_back(window != nullptr ? "attach" : "detach");
        return S_OK;
    }
    // On failure offered stays null, which AMenuTheHostRefusesIsDestroyed checks.
    HRESULT OfferMenu(HMENU menu) override {
        calls.push_back("offer");
        if (SUCCEEDED(offerAnswer)) {
            offered = menu;
        }
        return offerAnswer;
    }
    HRESULT GetPopupMenu(HMENU* menu) override {
        calls.push_back("get");
        *menu = popup;
        return S_OK;
    }
    // queryResult and wants steer DoMenu: a failed result leaves the popup to the view, and only
    // VARIANT_TRUE leads on to get and track.
    HRESULT QueryPopup(LONG, LONG, VARIANT_BOOL* answer) override {
        calls.push_back("query");
        *answer = wants;
        return queryResult;
    }
    HRESULT TrackPopup(LONG x, LONG y) override {
        calls.push_back("track " + std::to_string(x) + "," + std::to_string(y));
        return S_OK;
    }
    // handles says whether the host took the item; VARIANT_FALSE lets the item go on to the
    // control or the view.
    HRESULT MenuCommand(LONG id, VARIANT_BOOL* handled) override {
        calls.push_back("command " + std::to_string(id));
        *handled = handles;
        return S_OK;
    }

    std::vector<std::string> calls;
    HRESULT offerAnswer = S_OK;
    HRESULT queryResult = S_OK;
    VARIANT_BOOL wants = VARIANT_TRUE;
    VARIANT_BOOL handles = VARIANT_FALSE;
    HMENU popup = CreatePopupMenu();
    HMENU offered = nullptr;
};

// The host is set before any window is made, so creation already attaches and offers. TearDown
// drops the window before clearing the host, so that the window's destruction can still detach
// from it.
class MenuHostTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        control->SetMenuHost(&host);
    }
    void TearDown() override {
        window.reset();
        control->SetMenuHost(nullptr);
        WindowTest::TearDown();
    }
    FakeMenuHost host;
};

TEST_F(MenuHostTest, TheHostIsAttachedAndOfferedTheDefaultMenu) {
    const HWND hwnd = open();
    ASSERT_GE(host.calls.size(), 2u);
    // attach and offer are the last two calls of creation, in that order.
    EXPECT_EQ(host.calls[host.calls.size() - 2], "attach");
    EXPECT_EQ(host.calls.back(), "offer");
    EXPECT_TRUE(IsMenu(host.offered)) << "the accepted menu belongs to the host now";
    EXPECT_GT(GetMenuItemCount(host.offered), 0);

    host.calls.clear();
    DestroyWindow(hwnd);
    EXPECT_EQ(host.calls, std::vector<std::string>{"detach"});
}

TEST_F(MenuHostTest, AMenuTheHostRefusesIsDestroyed) {
    host.offerAnswer = E_FAIL;
    open();
    // E_FAIL from OfferMenu leaves offered null, so the host's destructor has nothing of it to
    // destroy.
    EXPECT_EQ(host.offered, nullptr);
}

TEST_F(MenuHostTest, ControlItemsArePostedToTheControlWindowAndOthersGoToTheView) {
    open();
    KvTestView* v = &view();
    // Of these four ids only 1801 and 1849 are posted to the control, 1800 reaches the host as a
    // command, and 1850 is not recorded as a control item.
    for (int id : {1800, 1801, 1849, 1850}) {
        v->DoMenuItem(id);
    }
    // Posting means nothing arrives until the message pump runs.
    EXPECT_TRUE(control->menuItems.empty()) << "posted, not sent";
    PumpPendingMessages();
    EXPECT_EQ(control->menuItems, (std::vector<int>{1801, 1849}));
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "command 1800"), 1);

    // A host that handles an item keeps it from the control and the view.
    host.handles = VARIANT_TRUE;
    control->menuItems.clear();
    // DoMenuItem reports true while the host takes the item, yet neither does the control record
    // 1802 nor does select all select any row.
    EXPECT_TRUE(v->DoMenuItem(1802));
    EXPECT_TRUE(v->DoMenuItem(KvBaseView::CmdSelectAll));
    PumpPendingMessages();
    EXPECT_TRUE(control->menuItems.empty());
    EXPECT_EQ(cars->SelectedCount(), 0);

    host.handles = VARIANT_FALSE;
    // With the host declining, CmdProperties shows the property pages once and select all selects
    // all ten cars.
    EXPECT_TRUE(v->DoMenuItem(KvBaseView::CmdProperties));
    EXPECT_EQ(control->pagesShown, 1);
    EXPECT_TRUE(v->DoMenuItem(KvBaseView::CmdSelectAll));
    EXPECT_EQ(cars->SelectedCount(), 10);
}

TEST_F(MenuHostTest, ThePopupMenuFollowsTheHostsAnswer) {
    open();
    KvTestView* v = &view();
    host.calls.clear();
    // A host that accepts the query supplies the popup and tracks it at the given point, in the
    // order query, get, track, and the view shows none of its own.
    v->DoMenu(30, 40);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"query", "get", "track 30,40"}));
    EXPECT_EQ(ownPopups, 0);

    // An answer that is not VARIANT_TRUE (1 is not -1) shows no menu at all.
    for (VARIANT_BOOL answer : {VARIANT_FALSE, VARIANT_BOOL{1}}) {
        host.calls.clear();
        host.wants = answer;
        v->DoMenu(30, 40);
        EXPECT_EQ(host.calls, std::vector<std::string>{"query"});
        EXPECT_EQ(ownPopups, 0);
    }

    // A host that fails the question leaves the popup to the view.
    host.queryResult = E_NOTIMPL;
    v->DoMenu(30, 40);
    EXPECT_EQ(ownPopups, 1);
}

TEST_F(MenuHostTest, EveryMenuCarriesThePropertiesItemOnce) {
    open();
    KvMenu menu;
    // Whatever the view itself adds, the built menu must hold CmdProperties exactly once.
    view().BuildMenu(menu, true);
    const std::vector<int> ids = menu.Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), KvBaseView::CmdProperties), 1);
}

// Records each notice with its kind, argument and source, in arrival order.
class PageSubscriber : public KvSubscriber {
public:
    void Update(int what, int arg, void* source) override {
        notices.push_back({what, arg, source});
    }
    struct Notice {
        int what;
        int arg;
        void* source;
    };
    std::vector<Notice> notices;
};

// A put outside a transaction sends one notice whose source is the control's dispatch interface. A
// put inside a transaction built with nullptr sends none, and one inside a named transaction sends
// one again.
TEST_F(ControlTest, ParameterChangesArePublishedExceptInsideAnUnnamedTransaction) {
    ASSERT_EQ(bind("Cars Weight Cylinders"), S_OK);
    PageSubscriber page;
    page.Subscribe(KvDialogImpl::PPgChangePublisher());

    EXPECT_EQ(control->PutProp(kPointSize, 2.0), S_OK);
    ASSERT_EQ(page.notices.size(), 1u);
    EXPECT_EQ(page.notices[0].what, 5);
    EXPECT_EQ(page.notices[0].arg, 0);
    EXPECT_EQ(page.notices[0].source, control->ControlDispatch());

    {
        KvTransaction unnamed(nullptr);
        EXPECT_EQ(control->PutProp(kPointSize, 3.0), S_OK);
    }
    EXPECT_EQ(page.notices.size(), 1u);
    {
        KvTransaction named("Point size");
        EXPECT_EQ(control->PutProp(kPointSize, 4.0), S_OK);
    }
    EXPECT_EQ(page.notices.size(), 2u);
    // The value put in the named transaction is the one the view ends with.
    EXPECT_EQ(view().pointSize, 4.0);
}

// Sink that records each changed id in call order; OnRequestEdit always allows the edit.
class RecordingSink : public IPropertyNotifySink {
public:
    virtual ~RecordingSink() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IPropertyNotifySink) {
            *object = static_cast<IPropertyNotifySink*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT OnChanged(DISPID id) override {
        changed.push_back(id);
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }
    std::vector<DISPID> changed;
};

TEST_F(WindowTest, ChangesMadeInTheViewAreChangesOfTheControlsProperties) {
    const HWND hwnd = open();
    RecordingSink sink;
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(control->FindConnectionPoint(IID_IPropertyNotifySink, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    // Saving with TRUE clears the dirty flag before each case, so IsDirty then shows whether the
    // change alone set it.
    CComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)),
              S_OK);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<DISPID> told;
    };
    // Each case makes one kind of change and lists the ids it must tell; the wheel, the menu
    // command and undo all expect the same five ids.
    const Case cases[] = {
        {"a property page's edit",
         [&] {
             // A transaction built with nullptr, as a property page's edit uses, still counts as a
             // change of the control: Trend is told and the control becomes dirty.
             KvTransaction page(nullptr);
             view().SetParameter(KvTestView::Param_Trend, 0);
         },
         {kTrend}},
        {"the wheel",
         [&] { SendMessage(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(60, 40)); },
         {252, 39, 253, 40, 41}},
        {"a menu command",
         [&] { view().DoMenuItem(KvBaseView::CmdResetZoom); },
         {252, 39, 253, 40, 41}},
        {"undo", [&] { KvSession::Default()->Undo(); }, {252, 39, 253, 40, 41}},
        {"a slot bound in the view",
         [&] { view().BindSlot(KvTestView::Slot_GlyphSize, "Weight"); },
         {kGlyphSize}},
    };
    for (const Case& c : cases) {
        CComPtr<IStream> stream;
        ASSERT_EQ(MemoryStream::Create(&stream), S_OK);
        ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
        ASSERT_EQ(persist->IsDirty(), S_FALSE) << c.what;
        EXPECT_FALSE(control->IsModified()) << c.what;
        sink.changed.clear();

        c.change();
        EXPECT_EQ(persist->IsDirty(), S_OK) << c.what;
        EXPECT_TRUE(control->IsModified()) << c.what;
        // Ids are compared sorted, so these cases do not fix the order of the notices; the two
        // puts below check order too.
        std::vector<DISPID> told = sink.changed;
        std::sort(told.begin(), told.end());
        std::vector<DISPID> expected = c.told;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(told, expected) << c.what;
    }

    // A put through the base tells each property once, the put one first.
    sink.changed.clear();
    EXPECT_EQ(control->put_ZoomScale(2.0), S_OK);
    // The expectation is in call order, unlike the sorted cases above, and no id repeats.
    EXPECT_EQ(sink.changed, (std::vector<DISPID>{39, 252, 253}));
    sink.changed.clear();
    // SHORT{2} gives the put a short integer; only kTrend is told for it.
    EXPECT_EQ(control->PutProp(kTrend, SHORT{2}), S_OK);
    EXPECT_EQ(sink.changed, std::vector<DISPID>{kTrend});
    // Unadvise before the sink goes out of scope, so the connection point holds no link to it.
    point->Unadvise(cookie);
}

} // namespace
