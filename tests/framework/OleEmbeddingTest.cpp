// A control of the framework embedded by a container: its window and view inside the
// container's window, the view going with the window and coming back for a picture, the
// sinks hearing of puts, the properties verb, the picture drawn into a container's image
// and handed over as PNG, and the interface table.
#include "platform/atl/AtlPicture.h"
#include "platform/win/InputState.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "tests/framework/ControlFixture.h"
#include "tests/platform/atl/TestContainer.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBackground = 0xFF102030;

class OleEmbedding : public ControlTest {
protected:
    // Closes without saving and drops the site before the base teardown releases the control, then
    // checks the control let go of every reference it took on the container's site and sinks.
    void TearDown() override {
        if (control) {
            object()->Close(OLECLOSE_NOSAVE);
            object()->SetClientSite(nullptr);
        }
        ControlTest::TearDown();
        EXPECT_EQ(container.site.refs, 0u) << "the control let go of its site";
        EXPECT_EQ(container.sink.refs, 0u);
        EXPECT_EQ(container.propertySink.refs, 0u);
    }

    template <class I>
    CComPtr<I> face() {
        CComPtr<I> found;
        // Queries by the interface's own kIid; the pointer is null when the control does not
        // answer it.
        control->GetUnknown()->QueryInterface(I::kIid, reinterpret_cast<void**>(&found));
        return found;
    }
    CComPtr<IOleObject> object() { return face<IOleObject>(); }
    HRESULT verb(LONG which) {
        // Runs the verb with the container's client site, window and site position rect.
        return object()->DoVerb(which, nullptr, container.ClientSite(), -1, container.hwnd,
                                &container.site.position);
    }
    HRESULT draw(ContainerImage& image, const RECTL& bounds) {
        // Draws the content aspect into the image's device context, within bounds given in the
        // image's pixels.
        return face<IViewObject>()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr,
                                         image.dc(), &bounds, nullptr, nullptr, 0);
    }

    TestContainer container;
};

TEST_F(OleEmbedding, TheViewLivesInAChildOfTheContainersWindow) {
    ASSERT_EQ(bind("Cars Weight \"Miles per gallon\""), S_OK);
    ASSERT_EQ(object()->SetClientSite(container.ClientSite()), S_OK);
    ASSERT_EQ(verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    const HWND child = control->Window();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), container.hwnd);
    EXPECT_EQ(view().WindowHandle(), child) << "the view was made for the new window";
    EXPECT_EQ(view().Width(), 200);
    EXPECT_EQ(view().Height(), 150);

    const RECT moved{0, 0, 320, 240};
    // Resizing the in-place object resizes its window, and the view follows.
    ASSERT_EQ(face<IOleInPlaceObject>()->SetObjectRects(&moved, &container.site.clip), S_OK);
    EXPECT_EQ(view().Width(), 320) << "the view follows its window";

    // Deactivating destroys the child window and the view over it.
    ASSERT_EQ(face<IOleInPlaceObject>()->InPlaceDeactivate(), S_OK);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(control->View(), nullptr) << "the view went with its window";

    ASSERT_EQ(put("BackgroundColor", CComVariant(CComBSTR::FromUtf8("0x102030"))), S_OK);
    ContainerImage image(60, 40);
    // The bounds cover x 10 to 49 and y 5 to 34, so (49, 34) takes the put colour 0x102030, fully
    // opaque, while (50, 35) and (9, 5) keep the image's white.
    ASSERT_EQ(draw(image, RECTL{10, 5, 50, 35}), S_OK);
    ASSERT_NE(control->View(), nullptr) << "made again for the picture";
    EXPECT_GT(view().backgrounds, 0);
    EXPECT_EQ(image.Pixel(10, 5), kBackground);
    EXPECT_EQ(image.Pixel(49, 34), kBackground);
    EXPECT_EQ(image.Pixel(50, 35), kWhite) << "nothing outside the bounds";
    EXPECT_EQ(image.Pixel(9, 5), kWhite);

    // Activating again makes a new window, and the view is rebuilt over it.
    ASSERT_EQ(verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    EXPECT_EQ(view().WindowHandle(), control->Window()) << "and again for a new window";
}

TEST_F(OleEmbedding, TheFocusMakesAnInPlaceControlUiActiveAndTheSiteHearsOfIt) {
    ASSERT_EQ(bind("Cars Weight \"Miles per gallon\""), S_OK);
    ASSERT_EQ(object()->SetClientSite(container.ClientSite()), S_OK);
    ASSERT_EQ(verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    // Earlier calls are cleared so only the focus change is compared: the site hears of UI
    // activation, showing, then the focus.
    container.site.calls.clear();
    SetFocus(control->Window());
    EXPECT_EQ(container.site.calls, (std::vector<std::string>{"ui", "show", "focus"}));
    SetFocus(container.hwnd);
    EXPECT_EQ(container.site.calls.back(), "focus lost");
    container.site.calls.clear();
    // The control stayed UI active after losing focus, so a second focus reports only the focus.
    SetFocus(control->Window());
    EXPECT_EQ(container.site.calls, std::vector<std::string>{"focus"}) << "already UI active";
}

TEST_F(OleEmbedding, AControlWithoutAViewDrawsItsBackground) {
    // Unbound, the control has no view to make, yet Draw still fills the bounds 0 to 19 with the
    // background and leaves (20, 20) white.
    ASSERT_EQ(put("BackgroundColor", CComVariant(CComBSTR::FromUtf8("0x102030"))), S_OK);
    ContainerImage image(30, 30);
    ASSERT_EQ(draw(image, RECTL{0, 0, 20, 20}), S_OK);
    EXPECT_EQ(control->View(), nullptr);
    EXPECT_EQ(image.Pixel(0, 0), kBackground);
    EXPECT_EQ(image.Pixel(19, 19), kBackground);
    EXPECT_EQ(image.Pixel(20, 20), kWhite);
}

TEST_F(OleEmbedding, SinksHearOfPuts) {
    // QuickActivate hands over the client site, advise sink and property-notify sink in one call.
    QACONTAINER qa{};
    qa.cbSize = sizeof qa;
    qa.pClientSite = container.ClientSite();
    qa.pAdviseSink = &container.sink;
    qa.pPropertyNotifySink = &container.propertySink;
    QACONTROL answer{};
    answer.cbSize = sizeof answer;
    ASSERT_EQ(face<IQuickActivate>()->QuickActivate(&qa, &answer), S_OK);

    // SelOpPrimary has DISPID 255 in the property map; the put notifies the property sink, marks
    // the control dirty and, as it is inactive, sends one view change.
    ASSERT_EQ(put("SelOpPrimary", CComVariant(1)), S_OK);
    EXPECT_EQ(container.propertySink.changed, std::vector<DISPID>{255});
    EXPECT_EQ(container.sink.viewChanges, 1) << "an inactive control's picture changed";
    EXPECT_TRUE(control->m_bRequiresSave);

    ASSERT_EQ(verb(OLEIVERB_INPLACEACTIVATE), S_OK);
    // Pending paints are handled first, so any update rect afterwards comes only from the put's
    // invalidation.
    PumpPendingMessages();
    UpdateWindow(control->Window());
    ASSERT_EQ(put("SelOpPrimary", CComVariant(2)), S_OK);
    EXPECT_EQ(container.sink.viewChanges, 1) << "an active control repaints its window instead";
    RECT dirty{};
    EXPECT_TRUE(GetUpdateRect(control->Window(), &dirty, FALSE));

    // Advising for PNG data makes the next put deliver a data change with a non-zero value to the
    // sink.
    FORMATETC png{AtlPngClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    DWORD cookie = 0;
    ASSERT_EQ(face<IDataObject>()->DAdvise(&png, 0, &container.sink, &cookie), S_OK);
    ASSERT_EQ(put("SelOpPrimary", CComVariant(0)), S_OK);
    ASSERT_EQ(container.sink.dataChanges.size(), 1u);
    EXPECT_GT(container.sink.dataChanges[0], 0u) << "the new picture came along";
    ASSERT_EQ(face<IDataObject>()->DUnadvise(cookie), S_OK);
}

TEST_F(OleEmbedding, ThePropertiesVerbAsksTheContainersFrameFirst) {
    // With no client site the control's own pages are shown.
    ASSERT_EQ(verb(OLEIVERB_PROPERTIES), S_OK);
    EXPECT_EQ(control->pagesShown, 1) << "no site: the control's own pages";

    ASSERT_EQ(object()->SetClientSite(container.ClientSite()), S_OK);
    // A site whose property frame succeeds shows the pages itself, so the control's count stays at
    // 1.
    container.site.propertyFrameResult = S_OK;
    ASSERT_EQ(verb(OLEIVERB_PROPERTIES), S_OK);
    EXPECT_EQ(container.site.calls, std::vector<std::string>{"property frame"});
    EXPECT_EQ(control->pagesShown, 1);

    container.site.propertyFrameResult = E_NOTIMPL;
    ASSERT_EQ(verb(OLEIVERB_PROPERTIES), S_OK);
    EXPECT_EQ(control->pagesShown, 2) << "a container without a frame: the control's pages";

    // With controlSite off the control shows its own pages again, whatever the frame would answer.
    container.site.controlSite = false;
    ASSERT_EQ(verb(OLEIVERB_PROPERTIES), S_OK);
    EXPECT_EQ(control->pagesShown, 3);
}

TEST_F(OleEmbedding, GetDataHandsOverThePictureAtTheExtent) {
    ASSERT_EQ(put("BackgroundColor", CComVariant(CComBSTR::FromUtf8("0x102030"))), S_OK);
    ASSERT_EQ(bind("Cars Weight \"Miles per gallon\""), S_OK);
    FORMATETC png{AtlPngClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    STGMEDIUM medium{};
    ASSERT_EQ(face<IDataObject>()->GetData(&png, &medium), S_OK);
    // The image is read from the stream before the medium is released; 200 by 150 matches the
    // control's natural extent.
    ContainerImage image(medium.pstm);
    ReleaseStgMedium(&medium);
    ASSERT_TRUE(image.Valid());
    EXPECT_EQ(image.Width(), 200);
    EXPECT_EQ(image.Height(), 150);
    EXPECT_EQ(image.Pixel(1, 1), kBackground);
}

TEST_F(OleEmbedding, EveryInterfaceOfTheTableAnswersAndTheFacesShareParts) {
    // All twenty IIDs of the control's COM map; the check expects MissingInterfaces to return an
    // empty list for them.
    const IID* table[] = {&IID_IKvView4,
                          &IID_IKvView3,
                          &IID_IKvView2,
                          &IID_IKvView,
                          &IID_IDispatch,
                          &IID_IViewObjectEx,
                          &IID_IViewObject2,
                          &IID_IViewObject,
                          &IID_IOleInPlaceObjectWindowless,
                          &IID_IOleInPlaceObject,
                          &IID_IOleWindow,
                          &IID_IOleInPlaceActiveObject,
                          &IID_IOleControl,
                          &IID_IOleObject,
                          &IID_IQuickActivate,
                          &IID_IPersistStreamInit,
                          &IID_ISpecifyPropertyPages,
                          &IID_IDataObject,
                          &IID_IConnectionPointContainer,
                          &IID_IObjectSafety};
    EXPECT_EQ(MissingInterfaces(control->GetUnknown(), table), std::vector<std::string>{});
    // IIDs mapped onto IViewObjectEx, or onto IOleInPlaceObjectWindowless, answer with the same
    // pointer as that interface.
    EXPECT_EQ(static_cast<void*>(face<IViewObject>().p),
              static_cast<void*>(face<IViewObjectEx>().p));
    EXPECT_EQ(static_cast<void*>(face<IOleWindow>().p),
              static_cast<void*>(face<IOleInPlaceObject>().p));

    // Every property map entry has CLSID_NULL, so no page is listed and no array is allocated.
    CAUUID pages{};
    ASSERT_EQ(face<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    EXPECT_EQ(pages.cElems, 0u) << "no entry of the test control's map names a page";
    EXPECT_EQ(pages.pElems, nullptr);
}

} // namespace
