// The control contract of the template library, driven by a test container the way a host
// embeds a control: sites, verbs and in-place activation, quick activation, the extent,
// drawing, the picture as data and the page list.
#include "platform/atl/AtlHiMetric.h"
#include "platform/atl/AtlPicture.h"
#include "platform/atl/CComObject.h"
#include "platform/atl/CFirePropNotifyEvent.h"
#include "platform/com/TaskMem.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/InputState.h"
#include "platform/win/Message.h"
#include "tests/platform/atl/TestContainer.h"
#include "tests/platform/atl/TestOleControl.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Expected pixel values for checks against the headless backend and ContainerImage.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// Creates one CTestOleControl per test with a TestContainer playing the host, and on teardown
// checks that every container helper's reference count is back at 0.
class OleControl : public ::testing::Test {
protected:
    void SetUp() override {
        // CComObject::CreateInstance returns the object with no reference; assigning it to the
        // CComPtr takes the first one.
        CComObject<CTestOleControl>* made = nullptr;
        ASSERT_EQ(CComObject<CTestOleControl>::CreateInstance(&made), S_OK);
        control = made;
        ASSERT_EQ(control.QueryInterface(&object), S_OK);
        ASSERT_EQ(control.QueryInterface(&inPlace), S_OK);
    }
    void TearDown() override {
        // Closing and clearing the site first lets the control drop its window, site and frame
        // before the last reference goes; a test that already released object skips this.
        if (object) {
            object->Close(OLECLOSE_NOSAVE);
            object->SetClientSite(nullptr);
        }
        object = nullptr;
        inPlace = nullptr;
        control = nullptr;
        // Pending window messages are handled before the reference counts are checked.
        PumpPendingMessages();
        EXPECT_EQ(container.site.refs, 0u) << "the control let go of its site";
        EXPECT_EQ(container.sink.refs, 0u);
        EXPECT_EQ(container.propertySink.refs, 0u);
        EXPECT_EQ(container.frame.refs, 0u);
    }

    // Runs a verb for the container's site with lindex -1, the container's window as parent and
    // the site's position as the rectangle.
    HRESULT verb(LONG which) {
        return object->DoVerb(which, nullptr, container.ClientSite(), -1, container.hwnd,
                              &container.site.position);
    }

    TestContainer container;
    CComPtr<CTestOleControl> control;
    CComPtr<IOleObject> object;
    CComPtr<IOleInPlaceObject> inPlace;
};

// Gives the child's window rectangle in the parent's client coordinates: the top-left corner is
// mapped from the screen and the width and height are kept.
RECT WindowRectIn(HWND parent, HWND child) {
    RECT screen{};
    GetWindowRect(child, &screen);
    POINT origin{screen.left, screen.top};
    ScreenToClient(parent, &origin);
    return RECT{origin.x, origin.y, origin.x + screen.right - screen.left,
                origin.y + screen.bottom - screen.top};
}

// ---- Sites and in-place activation ----

TEST_F(OleControl, InPlaceActivationMakesAChildWindowAtTheSitesPlace) {
    ASSERT_EQ(object->SetClientSite(container.ClientSite()), S_OK);
    CComPtr<IOleClientSite> site;
    ASSERT_EQ(object->GetClientSite(&site), S_OK);
    EXPECT_EQ(site.p, container.ClientSite());
    site = nullptr;

    ASSERT_EQ(verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    const HWND child = control->m_hWnd;
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(IsChild(container.hwnd, child));
    EXPECT_EQ(WindowRectIn(container.hwnd, child), container.site.position);
    EXPECT_EQ(container.site.calls, (std::vector<std::string>{"in place", "show"}));
    HWND reported = nullptr;
    ASSERT_EQ(inPlace->GetWindow(&reported), S_OK);
    EXPECT_EQ(reported, child);

    // UpdateWindow forces the paint now so the pixel checks below see it.
    UpdateWindow(child);
    EXPECT_EQ(HeadlessBackend::Default().Pixel(container.hwnd, 15, 25), kBlue)
        << "the control paints inside the container's window";
    EXPECT_NE(HeadlessBackend::Default().Pixel(container.hwnd, 5, 5), kBlue);

    ASSERT_EQ(verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    EXPECT_EQ(control->windowsMade, 1) << "an active control keeps its window";

    const RECT moved{50, 60, 150, 110};
    // New object rectangles move the live window to match.
    ASSERT_EQ(inPlace->SetObjectRects(&moved, &container.site.clip), S_OK);
    EXPECT_EQ(WindowRectIn(container.hwnd, child), moved);

    // Deactivation destroys the window, clears m_hWnd, makes GetWindow fail and tells the site
    // last.
    ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(control->m_hWnd, nullptr);
    EXPECT_EQ(inPlace->GetWindow(&reported), E_FAIL);
    EXPECT_EQ(container.site.calls.back(), "in place off");
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK) << "twice is harmless";

    ASSERT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
    ASSERT_EQ(object->SetClientSite(nullptr), S_OK);
    EXPECT_EQ(container.site.refs, 0u);
}

TEST_F(OleControl, UIActivationHandsTheFrameTheActiveObject) {
    ASSERT_EQ(object->SetClientSite(container.ClientSite()), S_OK);
    // UI activation passes through in-place activation first, and the site hears of both before
    // the show.
    ASSERT_EQ(verb(OLEIVERB_UIACTIVATE), S_OK);
    EXPECT_EQ(container.site.calls, (std::vector<std::string>{"in place", "ui", "show"}));
    CComPtr<IOleInPlaceActiveObject> active;
    ASSERT_EQ(control.QueryInterface(&active), S_OK);
    EXPECT_EQ(container.frame.active.p, active.p);
    // The frame is first handed the active object, then gets the border-space call.
    EXPECT_EQ(container.frame.calls, (std::vector<std::string>{"active", "no border space"}));
    EXPECT_EQ(GetFocus(), control->m_hWnd);
    active = nullptr;

    ASSERT_EQ(inPlace->UIDeactivate(), S_OK);
    EXPECT_EQ(container.frame.active.p, nullptr);
    EXPECT_EQ(container.site.calls.back(), "ui off");
    EXPECT_TRUE(IsWindow(control->m_hWnd)) << "still active in place";

    // Hide and show change only the window's visibility.
    ASSERT_EQ(verb(OLEIVERB_HIDE), S_OK);
    EXPECT_FALSE(IsWindowVisible(control->m_hWnd));
    ASSERT_EQ(verb(OLEIVERB_SHOW), S_OK);
    EXPECT_TRUE(IsWindowVisible(control->m_hWnd));
}

TEST_F(OleControl, ClientSiteGoneEndsActivity) {
    ASSERT_EQ(object->SetClientSite(container.ClientSite()), S_OK);
    ASSERT_EQ(verb(OLEIVERB_UIACTIVATE), S_OK);
    const HWND child = control->m_hWnd;
    // Dropping the site while UI-active ends both levels of activation and releases the site and
    // frame.
    ASSERT_EQ(object->SetClientSite(nullptr), S_OK);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(container.site.refs, 0u);
    EXPECT_EQ(container.frame.refs, 0u);
}

TEST_F(OleControl, ActivityBelongsToTheSiteItBeganIn) {
    ASSERT_EQ(object->SetClientSite(container.ClientSite()), S_OK);
    ASSERT_EQ(verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    const HWND child = control->m_hWnd;
    ASSERT_EQ(object->SetClientSite(container.ClientSite()), S_OK);
    EXPECT_TRUE(IsWindow(child)) << "the same site again changes nothing";

    TestContainer other;
    // Moving to another site first deactivates in the old one, which is told and released.
    ASSERT_EQ(object->SetClientSite(other.ClientSite()), S_OK);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(container.site.calls.back(), "in place off");
    EXPECT_EQ(container.site.refs, 0u);
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, other.ClientSite(), -1, other.hwnd,
                             &other.site.position),
              S_OK);
    EXPECT_EQ(GetParent(control->m_hWnd), other.hwnd);
    // other lives only in this test body, so its site is cleared here while it still exists;
    // TearDown checks only container.
    ASSERT_EQ(object->SetClientSite(nullptr), S_OK);
    EXPECT_EQ(other.site.refs, 0u);
}

TEST_F(OleControl, ReleasedWhileActiveTakesItsWindowAlong) {
    ASSERT_EQ(object->SetClientSite(container.ClientSite()), S_OK);
    ASSERT_EQ(verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    const HWND child = control->m_hWnd;
    // Releasing every reference while in-place active destroys the window and the site reference;
    // with object null, TearDown skips Close.
    object = nullptr;
    inPlace = nullptr;
    control = nullptr;
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(container.site.refs, 0u);
}

TEST_F(OleControl, VerbsAndTheirFailures) {
    // Without a site, activating verbs fail and no window is made.
    EXPECT_EQ(verb(OLEIVERB_INPLACEACTIVATE), E_UNEXPECTED) << "no site yet";
    EXPECT_EQ(verb(OLEIVERB_PRIMARY), E_UNEXPECTED);
    EXPECT_EQ(control->m_hWnd, nullptr);
    EXPECT_EQ(verb(OLEIVERB_PROPERTIES), S_OK) << "pages need no site";
    EXPECT_EQ(control->propertiesShown, 1);

    ASSERT_EQ(object->SetClientSite(container.ClientSite()), S_OK);
    // OPEN and a negative verb the control lacks are not implemented; DISCARDUNDOSTATE succeeds
    // without activating.
    EXPECT_EQ(verb(OLEIVERB_OPEN), E_NOTIMPL);
    EXPECT_EQ(verb(-42), E_NOTIMPL);
    EXPECT_EQ(verb(OLEIVERB_DISCARDUNDOSTATE), S_OK);
    EXPECT_EQ(control->m_hWnd, nullptr) << "none of these activates";

    EXPECT_EQ(verb(7), OLEOBJ_S_INVALIDVERB) << "an unknown positive verb does the primary one";
    EXPECT_NE(control->m_hWnd, nullptr);

    IEnumOLEVERB* verbs = nullptr;
    // OLE_S_USEREG with a null enumerator sends the caller to the registry for the verb list.
    EXPECT_EQ(object->EnumVerbs(&verbs), OLE_S_USEREG);
    EXPECT_EQ(verbs, nullptr);
}

TEST_F(OleControl, PrimaryVerbInDesignModeShowsThePages) {
    // With userMode false the host is in design mode, and the primary verb shows the property
    // pages instead of activating.
    container.site.userMode = false;
    ASSERT_EQ(object->SetClientSite(container.ClientSite()), S_OK);
    ASSERT_EQ(verb(OLEIVERB_PRIMARY), S_OK);
    EXPECT_EQ(control->propertiesShown, 1);
    EXPECT_EQ(control->m_hWnd, nullptr);

    container.site.userMode = true;
    // Back in user mode the same verb activates, and the page count stays at 1.
    ASSERT_EQ(verb(OLEIVERB_PRIMARY), S_OK);
    EXPECT_NE(control->m_hWnd, nullptr);
    EXPECT_EQ(control->propertiesShown, 1);
}

TEST_F(OleControl, SitesThatCannotHoldTheControlInPlace) {
    container.site.inPlace = false;
    ASSERT_EQ(object->SetClientSite(container.ClientSite()), S_OK);
    EXPECT_EQ(verb(OLEIVERB_INPLACEACTIVATE), E_NOINTERFACE);

    container.site.inPlace = true;
    container.site.canActivate = false;
    // Setting the same site again changes nothing, so only the changed site flags matter for the
    // next verb.
    ASSERT_EQ(object->SetClientSite(container.ClientSite()), S_OK);
    EXPECT_EQ(verb(OLEIVERB_INPLACEACTIVATE), E_FAIL);
    EXPECT_TRUE(container.site.calls.empty()) << "the site was not told of an activation";

    container.site.canActivate = true;
    // With no window on the site, the control has already told the site it is going in place, so
    // it undoes that with in place off before failing.
    container.site.hwnd = nullptr;
    EXPECT_EQ(verb(OLEIVERB_INPLACEACTIVATE), E_FAIL) << "the site has no window to put it in";
    EXPECT_EQ(container.site.calls, (std::vector<std::string>{"in place", "in place off"}));
    EXPECT_EQ(control->m_hWnd, nullptr);
    EXPECT_EQ(control->windowsMade, 0);
}

TEST_F(OleControl, SetObjectRectsRefusesBadRectangles) {
    const RECT good{0, 0, 10, 10};
    const RECT inverted{10, 10, 0, 0};
    // Null rectangles and an inverted one are refused; an inactive control only stores a good
    // rectangle in m_rcPos.
    EXPECT_EQ(inPlace->SetObjectRects(nullptr, &good), E_POINTER);
    EXPECT_EQ(inPlace->SetObjectRects(&good, nullptr), E_POINTER);
    EXPECT_EQ(inPlace->SetObjectRects(&inverted, &good), E_INVALIDARG);
    EXPECT_EQ(inPlace->SetObjectRects(&good, &good), S_OK) << "an inactive control keeps it";
    EXPECT_EQ(control->m_rcPos, good);
}

// ---- Closing ----

TEST_F(OleControl, CloseSavesADirtyControlFirst) {
    ASSERT_EQ(object->SetClientSite(container.ClientSite()), S_OK);
    DWORD cookie = 0;
    // The advise sink counts the save and close notices checked below.
    ASSERT_EQ(object->Advise(&container.sink, &cookie), S_OK);
    ASSERT_EQ(verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    control->m_bRequiresSave = true;

    // The site's save fails, so Close returns that error and stops there.
    container.site.saveResult = E_FAIL;
    EXPECT_EQ(object->Close(OLECLOSE_SAVEIFDIRTY), E_FAIL);
    EXPECT_NE(control->m_hWnd, nullptr) << "a failed save leaves the control open";
    EXPECT_EQ(container.sink.closes, 0);

    container.site.saveResult = S_OK;
    container.site.calls.clear();
    // PROMPTSAVE on a dirty control saves through the site first, then tells the sink of the save
    // and the close, and deactivates.
    ASSERT_EQ(object->Close(OLECLOSE_PROMPTSAVE), S_OK);
    EXPECT_EQ(container.site.calls.front(), "save");
    EXPECT_EQ(container.sink.saves, 1);
    EXPECT_EQ(container.sink.closes, 1);
    EXPECT_EQ(control->m_hWnd, nullptr);

    // 7 is not a close option, so it is rejected.
    EXPECT_EQ(object->Close(7), E_INVALIDARG);
    container.site.calls.clear();
    // A second close with NOSAVE makes no site calls.
    ASSERT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_TRUE(container.site.calls.empty());
    ASSERT_EQ(object->Unadvise(cookie), S_OK);
    // A cookie works once; the second Unadvise finds no connection.
    EXPECT_EQ(object->Unadvise(cookie), OLE_E_NOCONNECTION);
}

// ---- Quick activation ----

TEST_F(OleControl, QuickActivateConnectsTheSinksAndAnswersTheStatus) {
    // The container record hands over the site and both sinks in one call; no event sink is given,
    // and the event cookie comes back 0.
    QACONTAINER qa{};
    qa.cbSize = sizeof qa;
    qa.pClientSite = container.ClientSite();
    qa.pAdviseSink = &container.sink;
    qa.pPropertyNotifySink = &container.propertySink;
    QACONTROL answer{};
    answer.cbSize = sizeof answer;
    CComPtr<IQuickActivate> quick;
    ASSERT_EQ(control.QueryInterface(&quick), S_OK);
    ASSERT_EQ(quick->QuickActivate(&qa, &answer), S_OK);
    // 131473 is 0x20191, the same misc status GetMiscStatus reports for the content aspect in
    // ControlInfoMiscStatusAndFrozenEvents.
    EXPECT_EQ(answer.dwMiscStatus, 131473u);
    EXPECT_EQ(answer.dwViewStatus, VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND);
    EXPECT_NE(answer.dwPropNotifyCookie, 0u);
    EXPECT_EQ(answer.dwEventCookie, 0u);
    CComPtr<IOleClientSite> site;
    object->GetClientSite(&site);
    EXPECT_EQ(site.p, container.ClientSite());
    site = nullptr;

    // A property change for DISPID 82 reaches the property sink connected by quick activation.
    CFirePropNotifyEvent::FireOnChanged(control->GetUnknown(), 82);
    EXPECT_EQ(container.propertySink.changed, std::vector<DISPID>{82});
    control->FireViewChange();
    EXPECT_EQ(container.sink.viewChanges, 1) << "an inactive control tells the view sink";

    CComPtr<IConnectionPointContainer> points;
    ASSERT_EQ(control.QueryInterface(&points), S_OK);
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(points->FindConnectionPoint(IID_IPropertyNotifySink, &point), S_OK);
    // The property sink is disconnected through its connection point with the cookie returned in
    // answer, so TearDown finds it released.
    ASSERT_EQ(point->Unadvise(answer.dwPropNotifyCookie), S_OK);

    SIZEL size{2540, 1270};
    // The content extent set through IQuickActivate reads back unchanged.
    ASSERT_EQ(quick->SetContentExtent(&size), S_OK);
    SIZEL back{};
    ASSERT_EQ(quick->GetContentExtent(&back), S_OK);
    EXPECT_EQ(back, size);
}

TEST_F(OleControl, QuickActivateRefusesBadRecords) {
    CComPtr<IQuickActivate> quick;
    ASSERT_EQ(control.QueryInterface(&quick), S_OK);
    QACONTAINER qa{};
    qa.cbSize = sizeof qa;
    qa.pPropertyNotifySink = &container.propertySink;
    QACONTROL answer{};
    answer.cbSize = sizeof answer;
    EXPECT_EQ(quick->QuickActivate(nullptr, &answer), E_POINTER);
    EXPECT_EQ(quick->QuickActivate(&qa, nullptr), E_POINTER);
    // A cbSize smaller than the structure on either record is refused with E_INVALIDARG.
    qa.cbSize = 8;
    EXPECT_EQ(quick->QuickActivate(&qa, &answer), E_INVALIDARG);
    qa.cbSize = sizeof qa;
    answer.cbSize = 4;
    EXPECT_EQ(quick->QuickActivate(&qa, &answer), E_INVALIDARG);
    EXPECT_EQ(container.propertySink.refs, 0u) << "nothing was connected";
}

// ---- Extent ----

TEST_F(OleControl, ExtentRoundTripsInHiMetricAndIsKeptInPixels) {
    // Each case pairs a HIMETRIC size with the pixel size the control stores.
    struct Case {
        SIZEL himetric;
        ULONG cx;
        ULONG cy;
    };
    // At 96 pixels per 2540 HIMETRIC the stored size rounds to nearest: 1000 is 37.8 and stores
    // 38, 333 is 12.6 and stores 13, 1 is 0.04 and stores 0, and 14 is 0.53 and stores 1.
    const Case cases[] = {
        {{2540, 1270}, 96, 48}, {{1000, 333}, 38, 13},      {{0, 0}, 0, 0},
        {{1, 14}, 0, 1},        {{5292, 26459}, 200, 1000},
    };
    for (const Case& c : cases) {
        SIZEL asked = c.himetric;
        ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &asked), S_OK);
        EXPECT_EQ(control->m_sizeExtent.cx, c.cx) << c.himetric.cx;
        EXPECT_EQ(control->m_sizeExtent.cy, c.cy) << c.himetric.cy;
        SIZEL back{};
        // GetExtent returns the exact HIMETRIC size that was set, even where the stored pixels
        // lost precision, such as {1, 14} kept as 0 by 1 pixels.
        ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &back), S_OK);
        EXPECT_EQ(back, c.himetric) << "read back as set";
    }
    // Setting an extent marks the control dirty.
    EXPECT_TRUE(control->m_bRequiresSave);

    // Pixels from elsewhere (a loaded `_cx`) read as their HIMETRIC size.
    control->m_sizeExtent = {640, 480};
    SIZEL loaded{};
    ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &loaded), S_OK);
    // 640 pixels is 640 * 2540 / 96 = 16933.3, read as 16933; 480 gives exactly 12700.
    EXPECT_EQ(loaded, (SIZEL{16933, 12700}));
    // 0xFFFFFFFF pixels converts to far more than LONG can hold.
    control->m_sizeExtent = {0xFFFFFFFFu, 1};
    ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &loaded), S_OK);
    EXPECT_EQ(loaded.cx, std::numeric_limits<LONG>::max()) << "a huge stored size saturates";

    SIZEL negative{-1, 10};
    EXPECT_EQ(object->SetExtent(DVASPECT_CONTENT, &negative), E_INVALIDARG);
    EXPECT_EQ(control->m_sizeExtent.cy, 1u) << "a refused extent changes nothing";
    // Only DVASPECT_CONTENT has an extent, and the icon aspect is refused both ways.
    EXPECT_EQ(object->SetExtent(DVASPECT_ICON, &loaded), DV_E_DVASPECT);
    EXPECT_EQ(object->GetExtent(DVASPECT_ICON, &loaded), DV_E_DVASPECT);
    EXPECT_EQ(object->SetExtent(DVASPECT_CONTENT, nullptr), E_POINTER);
    EXPECT_EQ(object->GetExtent(DVASPECT_CONTENT, nullptr), E_POINTER);
}

TEST(HiMetric, ConvertsAtNinetySixPixelsToTheInch) {
    // 96 pixels is one inch, 2540 HIMETRIC; 1 pixel is 26.46 and rounds to 26.
    EXPECT_EQ(AtlPixelToHiMetric(SIZE{96, 1}), (SIZE{2540, 26}));
    // Rounding is to nearest both ways: 13 HIMETRIC is 0.49 pixels and gives 0, 14 is 0.53 and
    // gives 1, and a negative size keeps its sign.
    EXPECT_EQ(AtlHiMetricToPixel(SIZE{2540, 13}), (SIZE{96, 0}));
    EXPECT_EQ(AtlHiMetricToPixel(SIZE{-2540, 14}), (SIZE{-96, 1}));
    // A result beyond LONG's range saturates at its maximum.
    EXPECT_EQ(AtlPixelToHiMetric(SIZE{std::numeric_limits<LONG>::max(), 0}).cx,
              std::numeric_limits<LONG>::max());
}

// ---- Views ----

TEST_F(OleControl, DrawPaintsThePictureInsideTheBounds) {
    CComPtr<IViewObject> view;
    ASSERT_EQ(control.QueryInterface(&view), S_OK);
    // A 100 by 80 surface whose untouched pixels read 0xFFFFFFFF.
    ContainerImage image(100, 80);
    const RECTL bounds{20, 10, 60, 50};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, image.dc(), &bounds,
                         nullptr, nullptr, 0),
              S_OK);
    // The picture's top-left pixel is red and the inner ones checked are green; the bounds' right
    // and bottom edges are exclusive, so (60, 50) stays untouched, as does (19, 10) left of them.
    EXPECT_EQ(image.Pixel(20, 10), kRed);
    EXPECT_EQ(image.Pixel(21, 11), kGreen);
    EXPECT_EQ(image.Pixel(59, 49), kGreen);
    EXPECT_EQ(image.Pixel(60, 50), 0xFFFFFFFFu) << "nothing outside the bounds";
    EXPECT_EQ(image.Pixel(19, 10), 0xFFFFFFFFu);
}

TEST_F(OleControl, DrawRefusesWhatItCannotDraw) {
    CComPtr<IViewObject> view;
    ASSERT_EQ(control.QueryInterface(&view), S_OK);
    ContainerImage image(10, 10);
    const RECTL bounds{0, 0, 10, 10};
    // Zero width, so the rectangle is empty though its pointer is valid.
    const RECTL empty{5, 5, 5, 9};
    struct Case {
        DWORD aspect;
        LONG lindex;
        HDC dc;
        const RECTL* bounds;
        HRESULT expected;
    };
    // Aspect, lindex, device context and bounds are each tested with one bad argument per case.
    const Case cases[] = {
        {DVASPECT_ICON, -1, image.dc(), &bounds, DV_E_DVASPECT},
        {DVASPECT_CONTENT, 0, image.dc(), &bounds, DV_E_LINDEX},
        {DVASPECT_CONTENT, -1, nullptr, &bounds, E_INVALIDARG},
        {DVASPECT_CONTENT, -1, image.dc(), nullptr, E_INVALIDARG},
        {DVASPECT_CONTENT, -1, image.dc(), &empty, OLE_E_INVALIDRECT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view->Draw(c.aspect, c.lindex, nullptr, nullptr, nullptr, c.dc, c.bounds, nullptr,
                             nullptr, 0),
                  c.expected);
    }
    // No refused call reached the control's drawing, since nothing was recorded in drawnAt.
    EXPECT_TRUE(control->drawnAt.empty());

    // A continue callback that returns FALSE asks the drawing to stop, which Draw reports as
    // E_ABORT.
    const auto stop = [](ULONG_PTR) -> BOOL { return FALSE; };
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, image.dc(), &bounds,
                         nullptr, stop, 0),
              E_ABORT);
    // A failure inside the control's own drawing comes back as VIEW_E_DRAW.
    control->failDrawing = true;
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, image.dc(), &bounds,
                         nullptr, nullptr, 0),
              VIEW_E_DRAW);
}

TEST_F(OleControl, ViewFacesAreOnePartWithOneSink) {
    CComPtr<IViewObject> view;
    CComPtr<IViewObject2> view2;
    CComPtr<IViewObjectEx> viewEx;
    ASSERT_EQ(control.QueryInterface(&view), S_OK);
    ASSERT_EQ(control.QueryInterface(&view2), S_OK);
    ASSERT_EQ(control.QueryInterface(&viewEx), S_OK);
    // The three view interfaces share one pointer, so they are one part of the object with one
    // advise sink.
    EXPECT_EQ(static_cast<void*>(view.p), static_cast<void*>(view2.p));
    EXPECT_EQ(static_cast<void*>(view2.p), static_cast<void*>(viewEx.p));

    // PRIMEFIRST sends a view change at once, and ONLYONCE drops the sink after that first notice.
    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, ADVF_PRIMEFIRST | ADVF_ONLYONCE, &container.sink),
              S_OK);
    EXPECT_EQ(container.sink.viewChanges, 1) << "primed at once";
    EXPECT_EQ(container.sink.refs, 0u) << "and done, as it asked only once";

    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, 0, &container.sink), S_OK);
    DWORD aspects = 0;
    // advf starts non-zero so the test can see GetAdvise overwrite it with the flags given, 0.
    DWORD advf = 9;
    CComPtr<IAdviseSink> sink;
    ASSERT_EQ(view->GetAdvise(&aspects, &advf, &sink), S_OK);
    EXPECT_EQ(sink.p, &container.sink);
    EXPECT_EQ(aspects, DVASPECT_CONTENT);
    EXPECT_EQ(advf, 0u);
    sink = nullptr;
    // GetAdvise accepts null for every out parameter.
    EXPECT_EQ(view->GetAdvise(nullptr, nullptr, nullptr), S_OK);

    SIZEL size{1000, 333};
    ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    EXPECT_EQ(container.sink.viewChanges, 2) << "a new extent is a new picture";
    SIZEL viewSize{};
    // IViewObject2::GetExtent reports the HIMETRIC extent just set.
    ASSERT_EQ(view2->GetExtent(DVASPECT_CONTENT, -1, nullptr, &viewSize), S_OK);
    EXPECT_EQ(viewSize, size);
    EXPECT_EQ(view2->GetExtent(DVASPECT_ICON, -1, nullptr, &viewSize), OLE_E_BLANK);

    // A null sink disconnects, releasing the container's sink.
    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, 0, nullptr), S_OK);
    EXPECT_EQ(container.sink.refs, 0u);
}

TEST_F(OleControl, ViewStatusHitsAndNaturalSize) {
    CComPtr<IViewObjectEx> view;
    ASSERT_EQ(control.QueryInterface(&view), S_OK);
    DWORD status = 0;
    ASSERT_EQ(view->GetViewStatus(&status), S_OK);
    EXPECT_EQ(status, VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND);

    const RECT bounds{10, 10, 50, 30};
    DWORD hit = 99;
    // (10, 29) on the left edge lies inside {10, 10, 50, 30}, but (50, 20) on the right edge does
    // not.
    ASSERT_EQ(view->QueryHitPoint(DVASPECT_CONTENT, &bounds, POINT{10, 29}, 0, &hit), S_OK);
    EXPECT_EQ(hit, HITRESULT_HIT);
    ASSERT_EQ(view->QueryHitPoint(DVASPECT_CONTENT, &bounds, POINT{50, 20}, 0, &hit), S_OK);
    EXPECT_EQ(hit, HITRESULT_OUTSIDE);
    const RECT touching{45, 25, 80, 80};
    const RECT apart{60, 0, 80, 5};
    // touching overlaps bounds from (45, 25) to (50, 30), so it hits; apart starts at x 60, past
    // the bounds' right edge at 50.
    ASSERT_EQ(view->QueryHitRect(DVASPECT_CONTENT, &bounds, &touching, 0, &hit), S_OK);
    EXPECT_EQ(hit, HITRESULT_HIT);
    ASSERT_EQ(view->QueryHitRect(DVASPECT_CONTENT, &bounds, &apart, 0, &hit), S_OK);
    EXPECT_EQ(hit, HITRESULT_OUTSIDE);
    EXPECT_EQ(view->QueryHitPoint(DVASPECT_CONTENT, nullptr, POINT{}, 0, &hit), E_POINTER);

    // DVEXTENT_CONTENT asks for the content size, here the default 96 by 48 pixels given in
    // HIMETRIC.
    DVEXTENTINFO info{sizeof info, DVEXTENT_CONTENT, SIZEL{}};
    SIZEL natural{};
    ASSERT_EQ(view->GetNaturalExtent(DVASPECT_CONTENT, -1, nullptr, nullptr, &info, &natural),
              S_OK);
    EXPECT_EQ(natural, AtlPixelToHiMetric(SIZE{96, 48}));
    // In integral mode the proposed size is returned unchanged.
    info.dwExtentMode = DVEXTENT_INTEGRAL;
    info.sizelProposed = SIZEL{777, 555};
    ASSERT_EQ(view->GetNaturalExtent(DVASPECT_CONTENT, -1, nullptr, nullptr, &info, &natural),
              S_OK);
    EXPECT_EQ(natural, (SIZEL{777, 555}));
}

// ---- Data ----

FORMATETC PngFormat() {
    // The PNG clipboard format for the content aspect, lindex -1, in a stream: the one format
    // GetData gives.
    return FORMATETC{AtlPngClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
}

TEST_F(OleControl, GetDataGivesThePictureAsPngAtTheExtent) {
    CComPtr<IDataObject> data;
    ASSERT_EQ(control.QueryInterface(&data), S_OK);
    FORMATETC format = PngFormat();
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    ASSERT_EQ(medium.tymed, TYMED_ISTREAM);
    // The stream is read into ContainerImage before the medium is released.
    ContainerImage image(medium.pstm);
    ReleaseStgMedium(&medium);
    ASSERT_TRUE(image.Valid());
    EXPECT_EQ(image.Width(), 96);
    EXPECT_EQ(image.Height(), 48);
    EXPECT_EQ(image.Pixel(0, 0), kRed);
    EXPECT_EQ(image.Pixel(95, 47), kGreen);
    // The picture is drawn from the origin at the stored pixel extent, 96 by 48.
    EXPECT_EQ(control->drawnAt.back(), (RECT{0, 0, 96, 48}));

    // A zero width gives no picture, and 100000 pixels wide is refused with E_OUTOFMEMORY; on
    // either failure the medium stays TYMED_NULL.
    control->m_sizeExtent = {0, 10};
    EXPECT_EQ(data->GetData(&format, &medium), OLE_E_BLANK);
    control->m_sizeExtent = {100000, 10};
    EXPECT_EQ(data->GetData(&format, &medium), E_OUTOFMEMORY);
    EXPECT_EQ(medium.tymed, TYMED_NULL);
}

TEST_F(OleControl, DataFormatsItDoesNotGive) {
    CComPtr<IDataObject> data;
    ASSERT_EQ(control.QueryInterface(&data), S_OK);
    struct Case {
        FORMATETC format;
        HRESULT expected;
    };
    const CLIPFORMAT png = AtlPngClipboardFormat();
    // tymed is a bit mask: a mask holding TYMED_ISTREAM along with HGLOBAL is accepted, but
    // HGLOBAL alone is not.
    const Case cases[] = {
        {PngFormat(), S_OK},
        {{png, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM | TYMED_HGLOBAL}, S_OK},
        {{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM}, DV_E_FORMATETC},
        {{png, nullptr, DVASPECT_ICON, -1, TYMED_ISTREAM}, DV_E_DVASPECT},
        {{png, nullptr, DVASPECT_CONTENT, 2, TYMED_ISTREAM}, DV_E_LINDEX},
        {{png, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_TYMED},
    };
    for (const Case& c : cases) {
        FORMATETC format = c.format;
        EXPECT_EQ(data->QueryGetData(&format), c.expected) << format.cfFormat;
    }
    EXPECT_EQ(data->QueryGetData(nullptr), E_POINTER);
    FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    STGMEDIUM medium{};
    // A refused format fails before anything is drawn, as drawnAt shows.
    EXPECT_EQ(data->GetData(&text, &medium), DV_E_FORMATETC);
    EXPECT_TRUE(control->drawnAt.empty());
    EXPECT_EQ(data->SetData(&text, &medium, FALSE), E_NOTIMPL);

    CComPtr<IEnumFORMATETC> formats;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    // Asking for two formats returns S_FALSE with one fetched, so the list holds only the PNG
    // stream format.
    FORMATETC listed[2]{};
    ULONG fetched = 0;
    EXPECT_EQ(formats->Next(2, listed, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(listed[0].cfFormat, png);
    EXPECT_EQ(listed[0].tymed, TYMED_ISTREAM);
}

TEST_F(OleControl, DataSinksHearOfChangesWithThePicture) {
    CComPtr<IDataObject> data;
    ASSERT_EQ(control.QueryInterface(&data), S_OK);
    FORMATETC format = PngFormat();
    DWORD cookie = 0;
    // The sink is connected for the PNG format with no advise flags.
    ASSERT_EQ(data->DAdvise(&format, 0, &container.sink, &cookie), S_OK);
    SIZEL size{2540, 2540};
    ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    // A new extent sends one data change to the sink.
    ASSERT_EQ(container.sink.dataChanges.size(), 1u);
    EXPECT_GT(container.sink.dataChanges[0], 0u) << "the new picture came along";

    CComPtr<IEnumSTATDATA> list;
    ASSERT_EQ(data->EnumDAdvise(&list), S_OK);
    STATDATA item{};
    ASSERT_EQ(list->Next(1, &item, nullptr), S_OK);
    EXPECT_EQ(item.dwConnection, cookie);
    // The enumerated STATDATA carries its own reference on the sink, which the caller must release
    // for the ref check below to hold.
    item.pAdvSink->Release();
    list = nullptr;

    ASSERT_EQ(data->DUnadvise(cookie), S_OK);
    EXPECT_EQ(data->DUnadvise(cookie), OLE_E_NOCONNECTION);
    FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    // A format the control cannot give, or a null sink, is refused without connecting.
    EXPECT_EQ(data->DAdvise(&text, 0, &container.sink, &cookie), DV_E_FORMATETC);
    EXPECT_EQ(data->DAdvise(&format, 0, nullptr, &cookie), E_INVALIDARG);
    EXPECT_EQ(container.sink.refs, 0u);
}

// ---- Pages and the control's other faces ----

TEST_F(OleControl, GetPagesListsEachPageOnceInMapOrder) {
    CComPtr<ISpecifyPropertyPages> pages;
    ASSERT_EQ(control.QueryInterface(&pages), S_OK);
    CAUUID list{};
    // GetPages fills a task-memory array of page CLSIDs that the caller frees with CoTaskMemFree.
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    ASSERT_EQ(list.cElems, 2u);
    EXPECT_EQ(list.pElems[0], CLSID_OtherPage);
    EXPECT_EQ(list.pElems[1], CLSID_TestPage);
    CoTaskMemFree(list.pElems);
    EXPECT_EQ(pages->GetPages(nullptr), E_POINTER);
}

TEST_F(OleControl, ControlInfoMiscStatusAndFrozenEvents) {
    CComPtr<IOleControl> ole;
    ASSERT_EQ(control.QueryInterface(&ole), S_OK);
    // hAccel and cAccel start non-zero so the test can see GetControlInfo clear them.
    CONTROLINFO info{sizeof info, reinterpret_cast<HACCEL>(1), 5, 3};
    ASSERT_EQ(ole->GetControlInfo(&info), S_OK);
    EXPECT_EQ(info.hAccel, nullptr);
    EXPECT_EQ(info.cAccel, 0);
    EXPECT_EQ(ole->GetControlInfo(nullptr), E_POINTER);
    EXPECT_EQ(ole->OnMnemonic(nullptr), E_NOTIMPL);

    // FreezeEvents keeps a nesting count: two freezes and one thaw leave 1.
    ole->FreezeEvents(TRUE);
    ole->FreezeEvents(TRUE);
    ole->FreezeEvents(FALSE);
    EXPECT_EQ(control->m_nFreezeEvents, 1);
    ole->FreezeEvents(FALSE);
    ole->FreezeEvents(FALSE);
    EXPECT_EQ(control->m_nFreezeEvents, 0) << "a thaw without a freeze is ignored";

    DWORD status = 0;
    ASSERT_EQ(object->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 0x20191u);
    // Only the content aspect has misc status bits; the icon aspect reports none.
    ASSERT_EQ(object->GetMiscStatus(DVASPECT_ICON, &status), S_OK);
    EXPECT_EQ(status, 0u);
    CLSID clsid{};
    ASSERT_EQ(object->GetUserClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestOleControl);
    EXPECT_EQ(object->GetUserClassID(nullptr), E_POINTER);
}

} // namespace
