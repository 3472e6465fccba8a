// The scatter plot embedded by a container: in-place in the container's window, drawn into
// the container's image with its points where the data puts them (before and after its
// window goes), handed over as PNG, its property-notify sink told of puts, its page list and
// property frame, its class information, and every interface of its table.
#include "framework/KvPropertyFrame.h"
#include "host/pool/CKvDataPoolClient.h"
#include "platform/atl/AtlPicture.h"
#include "platform/atl/CComObject.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/TaskMem.h"
#include "platform/ole/PropertyFrame.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/InjectInput.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "scatter/CScatter.h"
#include "scatter/KvScatter.h"
#include "tests/platform/atl/TestContainer.h"
#include "tests/platform/ole/TestPropertyPage.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using Scatter = KvScatter<double, double>;

// The image's colour before any drawing; pixels outside the drawn bounds must keep it.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
// The unselected-point colour put in SetUp, read back with full alpha.
constexpr std::uint32_t kPoint = 0xFFC01020;
// The background colour put in SetUp, read back with full alpha.
constexpr std::uint32_t kBackground = 0xFF203040;

// Four rows: X rises from 1 to 4 while Y goes 1, 4, 2, 3, so the points' heights on screen have a
// known order.
KvLoadedTable Points() {
    KvLoadedTable t;
    t.name = "Points";
    t.rows = 4;
    KvLoadedColumn x;
    x.name = "X";
    x.type = KvDatatypeReal;
    x.reals = {1, 2, 3, 4};
    KvLoadedColumn y = x;
    y.name = "Y";
    y.reals = {1, 4, 2, 3};
    t.columns.push_back(std::move(x));
    t.columns.push_back(std::move(y));
    return t;
}

class ScatterEmbedding : public testing::Test {
protected:
    void SetUp() override {
        CComObject<CScatter>* made = nullptr;
        ASSERT_EQ(CComObject<CScatter>::CreateInstance(&made), S_OK);
        control = made;
        // The pool is set before Data is put, because Data names a table of the pool.
        control->SetDataPool(pool);
        CComBSTR data = CComBSTR::FromUtf8("Points X Y");
        ASSERT_EQ(control->put_Data(data), S_OK);
        CComBSTR color = CComBSTR::FromUtf8("0xC01020");
        ASSERT_EQ(control->put_ElemColor(KvResource::KVCOLOR_UNSELECTED, color), S_OK);
        CComBSTR background = CComBSTR::FromUtf8("0x203040");
        ASSERT_EQ(control->put_ElemColor(KvResource::KVCOLOR_BACKGROUND, background), S_OK);
    }
    void TearDown() override {
        // Closing and dropping the client site let the control let go of the container's site and
        // sink. Pumping then runs whatever the closing posted, and the zero counts show that
        // nothing kept a reference.
        object()->Close(OLECLOSE_NOSAVE);
        object()->SetClientSite(nullptr);
        control = nullptr;
        PumpPendingMessages();
        EXPECT_EQ(container.site.refs, 0u);
        EXPECT_EQ(container.propertySink.refs, 0u);
    }

    template <class I>
    CComPtr<I> face() {
        // found stays null if QueryInterface fails, so a test that asks for an interface the
        // control lacks fails at the call.
        CComPtr<I> found;
        control->GetUnknown()->QueryInterface(I::kIid, reinterpret_cast<void**>(&found));
        return found;
    }
    CComPtr<IOleObject> object() { return face<IOleObject>(); }
    HRESULT activate() {
        // Activates in place in the container's window at the site's position; an lindex of -1
        // asks for the whole content.
        return object()->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, container.ClientSite(), -1,
                                container.hwnd, &container.site.position);
    }
    HRESULT draw(ContainerImage& image, const RECTL& bounds) {
        // Draws the content aspect into the image's device context within bounds, with no target
        // device and no callback.
        return face<IViewObject>()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr,
                                         image.dc(), &bounds, nullptr, nullptr, 0);
    }
    // The dynamic_cast to a reference throws if the view is not a Scatter.
    Scatter& view() { return dynamic_cast<Scatter&>(*control->View()); }
    // Whether a glyph of the points' colour covers (x, y) or a pixel next to it: a point on
    // the plot's edge shares its centre with the frame line.
    static bool PointAt(const ContainerImage& image, int x, int y) {
        // Checks the 3 by 3 block of pixels centred on (x, y).
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (image.Pixel(x + dx, y + dy) == kPoint) {
                    return true;
                }
            }
        }
        return false;
    }

    // Members are built in declaration order: the pool first, then the table it adopts, so points
    // is valid by the time SetUp runs.
    CKvDataPoolClient pool;
    KvTable* points = pool.Adopt(Points());
    TestContainer container;
    CComPtr<CScatter> control;
};

TEST_F(ScatterEmbedding, DrawPutsThePointsWhereTheDataSaysActiveOrNot) {
    // The site is set before activation so that the control can find the container's window and
    // its place.
    ASSERT_EQ(object()->SetClientSite(container.ClientSite()), S_OK);
    ASSERT_EQ(activate(), S_OK);
    ASSERT_NE(control->View(), nullptr);
    EXPECT_EQ(GetParent(control->Window()), container.hwnd);

    // The site's place is 200 x 150: drawn at that size the view lays out as in its window.
    ContainerImage image(260, 190);
    const RECTL bounds{30, 20, 230, 170};
    ASSERT_EQ(draw(image, bounds), S_OK);
    std::vector<std::pair<int, int>> at;
    for (int row = 0; row < 4; ++row) {
        int px = 0;
        int py = 0;
        // PixelOf gives a point relative to the view's top-left corner, so the corner of the
        // bounds is added to place it in the image.
        ASSERT_TRUE(view().PixelOf(row, px, py));
        at.emplace_back(bounds.left + px, bounds.top + py);
        EXPECT_TRUE(PointAt(image, at.back().first, at.back().second)) << "row " << row;
    }
    // X rises row by row; Y is highest for row 1 and lowest for row 0 (up is smaller y).
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    // With Y = 1, 4, 2, 3 for rows 0 to 3, the order from the top of the screen is row 1, row 3,
    // row 2, row 0.
    EXPECT_LT(at[1].second, at[3].second);
    EXPECT_LT(at[3].second, at[2].second);
    EXPECT_LT(at[2].second, at[0].second);
    EXPECT_EQ(image.Pixel(30, 20), kBackground) << "the control's background fills its bounds";
    // RECTL's right and bottom edges are exclusive: (229, 169) is the last pixel inside, and (230,
    // 170) the first outside.
    EXPECT_EQ(image.Pixel(229, 169), kBackground);
    EXPECT_EQ(image.Pixel(29, 20), kWhite) << "and nothing outside them";
    EXPECT_EQ(image.Pixel(230, 170), kWhite);

    // Deactivating removes the view, so the next draw must lay out the plot without a window.
    ASSERT_EQ(face<IOleInPlaceObject>()->InPlaceDeactivate(), S_OK);
    EXPECT_EQ(control->View(), nullptr);
    ContainerImage again(260, 190);
    ASSERT_EQ(draw(again, bounds), S_OK);
    for (const auto& [x, y] : at) {
        EXPECT_TRUE(PointAt(again, x, y)) << "drawn the same without a window";
    }
}

TEST_F(ScatterEmbedding, GetDataIsAPngOfTheExtent) {
    // SetExtent takes hundredths of a millimetre, 2540 to the inch. That makes 3 by 2 inches,
    // which at 96 pixels per inch gives the 288 by 192 expected below.
    SIZEL size{2540 * 3, 2540 * 2};
    ASSERT_EQ(object()->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    FORMATETC png{AtlPngClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    STGMEDIUM medium{};
    ASSERT_EQ(face<IDataObject>()->GetData(&png, &medium), S_OK);
    // The image is read from the stream before ReleaseStgMedium releases it.
    ContainerImage image(medium.pstm);
    ReleaseStgMedium(&medium);
    ASSERT_TRUE(image.Valid());
    EXPECT_EQ(image.Width(), 288);
    EXPECT_EQ(image.Height(), 192);
    int pointPixels = 0;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            pointPixels += image.Pixel(x, y) == kPoint ? 1 : 0;
        }
    }
    // At least four point pixels are required, since a glyph may cover more than one pixel.
    EXPECT_GE(pointPixels, 4) << "the points are in the picture";
}

TEST_F(ScatterEmbedding, QuickActivatedPropertySinkHearsPuts) {
    QACONTAINER qa{};
    qa.cbSize = sizeof qa;
    qa.pClientSite = container.ClientSite();
    qa.pPropertyNotifySink = &container.propertySink;
    QACONTROL answer{};
    answer.cbSize = sizeof answer;
    // QuickActivate hands over the client site and the property-notify sink in one call.
    ASSERT_EQ(face<IQuickActivate>()->QuickActivate(&qa, &answer), S_OK);
    EXPECT_EQ(answer.dwMiscStatus, 131473u);
    ASSERT_EQ(control->put_XJitters(2), S_OK);
    // The sink records the id of each property it is told has changed; the put must add the
    // XJitters id.
    EXPECT_NE(std::find(container.propertySink.changed.begin(),
                        container.propertySink.changed.end(), 0x4F),
              container.propertySink.changed.end());
}

TEST_F(ScatterEmbedding, ThePageListIsTheMapsPagesInOrderOfFirstUse) {
    CAUUID pages{};
    ASSERT_EQ(face<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    // The CLSIDs are copied out before the task-memory array is freed.
    const std::vector<CLSID> listed(pages.pElems, pages.pElems + pages.cElems);
    CoTaskMemFree(pages.pElems);
    const std::vector<CLSID> expected = {CLSID_KvDataPage, CLSID_ScatPPg, CLSID_KvColorPage,
                                         CLSID_KvViewPage};
    EXPECT_EQ(listed, expected);
}

TEST_F(ScatterEmbedding, ThePropertiesVerbShowsTheContainersFrameElseOursWithThePagesThatExist) {
    test_pages::Journal journal;
    std::string title;
    std::vector<std::string> tabs;
    // The runner is given the frame in place of a modal loop. It reads the title and the tab
    // labels, whose ids run up from kFirstTabId until one is missing, then presses Cancel.
    HeadlessBackend::Default().SetDialogRunner([&](HWND frame) {
        char text[80] = {};
        GetWindowText(frame, text, sizeof text);
        title = text;
        for (int id = PropertyFrame::kFirstTabId; GetDlgItem(frame, id) != nullptr; ++id) {
            GetDlgItemText(frame, id, text, sizeof text);
            tabs.push_back(text);
        }
        ClickDlgItem(frame, static_cast<int>(IDCANCEL));
    });
    // The destructor resets the backend even when an ASSERT below ends the test early.
    struct Cleanup {
        ~Cleanup() { HeadlessBackend::Default().ResetProgram(); }
    } cleanup;

    // With no page class registered, the verb fails before any frame is shown, as the empty title
    // confirms.
    EXPECT_EQ(object()->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr),
              REGDB_E_CLASSNOTREG)
        << "no page of the list exists in this process";
    EXPECT_TRUE(title.empty());

    auto* factory = new test_pages::PageFactory("Scatter Plot", journal);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_ScatPPg, factory, &cookie), S_OK);
    // The registration keeps its own reference, so the test's reference is dropped here.
    factory->Release();
    EXPECT_EQ(object()->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(title, "Scatter Plot Properties");
    EXPECT_EQ(journal.locale, KvPropertyFrame::kUserDefaultLocale)
        << "without a container, the user's locale";
    EXPECT_EQ(tabs, std::vector<std::string>{"Scatter Plot"}) << "the host pages are left out";
    EXPECT_NE(std::find(journal.events.begin(), journal.events.end(), "Scatter Plot objects 1"),
              journal.events.end())
        << "the page edits the control";

    title.clear();
    ASSERT_EQ(object()->SetClientSite(container.ClientSite()), S_OK);
    // The test site's answer for a property frame is S_OK, so the control leaves the showing to
    // the container.
    container.site.propertyFrameResult = S_OK;
    EXPECT_EQ(control->ShowPropertyPages(), S_OK);
    EXPECT_TRUE(title.empty()) << "the container showed its own frame";
    // Revoking the class object keeps the factory out of later tests.
    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(ScatterEmbedding, ClassInfoNamesTheScatterPlotClassAndItsEventSource) {
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(face<IProvideClassInfo2>()->GetClassInfo(&info), S_OK);
    BSTR name = nullptr;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    // MEMBERID_NIL asks for the documentation of the type itself, so name is the class's name.
    EXPECT_EQ(BstrToUtf8(name), "KvScatterPlotTool");
    SysFreeString(name);
    GUID source{};
    ASSERT_EQ(face<IProvideClassInfo2>()->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, IID_IKvEventSource);
}

TEST_F(ScatterEmbedding, EveryInterfaceOfTheTableAnswers) {
    const IID* table[] = {&IID_IKvScatterPlot2,
                          &IID_IKvScatterPlot,
                          &IID_IKvView,
                          &IID_IKvView2,
                          &IID_IKvView3,
                          &IID_IKvPicture,
                          &IID_IKvDataBrowser,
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
                          &IID_IPersistStorage,
                          &IID_IPersistStreamInit,
                          &IID_ISpecifyPropertyPages,
                          &IID_IDataObject,
                          &IID_IProvideClassInfo,
                          &IID_IProvideClassInfo2,
                          &IID_ISupportErrorInfo,
                          &IID_IConnectionPointContainer,
                          &IID_IPersistPropertyBag,
                          &IID_IPersist,
                          &IID_IObjectSafety};
    // MissingInterfaces lists each IID of the table that QueryInterface refuses; an empty list
    // means every one answers.
    EXPECT_EQ(MissingInterfaces(control->GetUnknown(), table), std::vector<std::string>{});
    // The three view-object interfaces come back as one pointer.
    EXPECT_EQ(static_cast<void*>(face<IViewObject>().p),
              static_cast<void*>(face<IViewObject2>().p));
    EXPECT_EQ(static_cast<void*>(face<IViewObject2>().p),
              static_cast<void*>(face<IViewObjectEx>().p));
}

} // namespace
