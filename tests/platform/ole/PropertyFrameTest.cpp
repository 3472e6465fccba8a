/*
 * Tests OleCreatePropertyFrame with test pages that the fixture registers as class objects. Each
 * test gives run a list of page class ids and a function that plays the user. The headless backend
 * calls that function with the frame's dialog window, and it types into page edit boxes and clicks
 * tabs, Apply, OK or Cancel. The pages record their events in order, the page windows as they are
 * made, the applied values and the locale in a shared Journal, which the tests check after the
 * frame returns.
 */
#include "platform/ole/PropertyFrame.h"

#include "platform/com/Bstr.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TaskMem.h"
#include "platform/win/Dialog.h"
#include "platform/win/DialogHandler.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/InjectInput.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "tests/platform/ole/TestPropertyPage.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using test_pages::Journal;
using test_pages::PageFactory;
using test_pages::TestPage;

// SetUp registers the first two ids; kMissingPage is never registered, so making that page fails.
constexpr CLSID kGeneralPage{0x5A1E0001u, 0x1u, 0x2u, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kWidePage{0x5A1E0002u, 0x1u, 0x2u, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kMissingPage{0x5A1E0003u, 0x1u, 0x2u, {1, 2, 3, 4, 5, 6, 7, 8}};

// The objects a frame edits: any object will do; the pages only count them.
class Target : public IUnknown {
public:
    Target() = default;
    virtual ~Target() = default;
    // Answers only IUnknown.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = iid == IID_IUnknown ? this : nullptr;
        return *object != nullptr ? S_OK : E_NOINTERFACE;
    }
    // These return fixed numbers and count nothing, so the fixture alone decides how long the
    // target lives.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

class PropertyFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [clsid, name] :
             {std::pair{kGeneralPage, "General"}, std::pair{kWidePage, "Wide"}}) {
            // Releases the creating reference once registration succeeds, which leaves the factory
            // to the registry.
            auto* factory = new PageFactory(name, journal);
            DWORD cookie = 0;
            ASSERT_EQ(CoRegisterClassObject(clsid, factory, &cookie), S_OK);
            factory->Release();
            cookies.push_back(cookie);
        }
    }
    void TearDown() override {
        for (DWORD cookie : cookies) {
            // Revoking every cookie keeps one test's page factories from answering in the next.
            EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
        }
        HeadlessBackend::Default().ResetProgram();
    }

    // Runs a frame over `pages` for one object; `user` works the frame's dialog.
    HRESULT run(std::vector<CLSID> pages, std::function<void(HWND)> user) {
        // The runner must be in place before the call, because the frame runs its dialog inside
        // OleCreatePropertyFrame.
        HeadlessBackend::Default().SetDialogRunner(std::move(user));
        IUnknown* objects[] = {&target};
        // Passes one object, the caption "Scatter" and locale 1033, which the pages receive.
        return OleCreatePropertyFrame(nullptr, u"Scatter", 1, objects,
                                      static_cast<ULONG>(pages.size()), pages.data(), 1033);
    }

    Journal journal;
    Target target;
    std::vector<DWORD> cookies;
};

} // namespace

TEST_F(PropertyFrameTest, OkAppliesTheEditedPageAndLetsGoOfEveryPage) {
    std::string title;
    bool applyEnabledBeforeTyping = true;
    bool applyEnabledAfterTyping = false;
    const HRESULT hr = run({kGeneralPage, kWidePage}, [&](HWND frame) {
        char text[64] = {};
        GetWindowText(frame, text, sizeof text);
        title = text;
        applyEnabledBeforeTyping =
            IsWindowEnabled(GetDlgItem(frame, PropertyFrame::kApplyId)) != FALSE;
        // When the user first sees the frame, only the first page's window exists.
        ASSERT_EQ(journal.pageWindows.size(), 1u) << "only the first page is made visible";
        TypeDlgItemText(journal.pageWindows[0], TestPage::kEditId, "12");
        applyEnabledAfterTyping =
            IsWindowEnabled(GetDlgItem(frame, PropertyFrame::kApplyId)) != FALSE;
        // OK applies the edited page and then closes the frame.
        ClickDlgItem(frame, static_cast<int>(IDOK));
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(title, "Scatter Properties");
    EXPECT_EQ(journal.locale, 1033u) << "the pages hear the frame's locale";
    EXPECT_FALSE(applyEnabledBeforeTyping);
    EXPECT_TRUE(applyEnabledAfterTyping);
    EXPECT_EQ(journal.applied, (std::vector<std::string>{"General=12"}));
    // First, every page gets its site and one object. Only General is then activated and shown. On
    // close, General is deactivated, each page is given zero objects and loses its site in page
    // order, and finally each page is released.
    const std::vector<std::string> expected = {
        "General site",     "General objects 1", "Wide site",          "Wide objects 1",
        "General activate", "General show",      "General deactivate", "General objects 0",
        "General no site",  "Wide objects 0",    "Wide no site",       "General released",
        "Wide released"};
    EXPECT_EQ(journal.events, expected) << "the unvisited page is never activated";
}

TEST_F(PropertyFrameTest, TabsSwitchPagesKeepingWhatWasTypedAndCancelAppliesNothing) {
    std::string firstTab;
    std::string keptText;
    const HRESULT hr = run({kGeneralPage, kWidePage}, [&](HWND frame) {
        char text[64] = {};
        GetDlgItemText(frame, PropertyFrame::kFirstTabId, text, sizeof text);
        firstTab = text;
        TypeDlgItemText(journal.pageWindows[0], TestPage::kEditId, "first");
        ClickDlgItem(frame, PropertyFrame::kFirstTabId + 1);
        ASSERT_EQ(journal.pageWindows.size(), 2u);
        EXPECT_FALSE(IsWindowVisible(journal.pageWindows[0]));
        EXPECT_TRUE(IsWindowVisible(journal.pageWindows[1]));
        ClickDlgItem(frame, PropertyFrame::kFirstTabId);
        // Going back to the first tab reuses its window, so the count stays 2 and the typed text
        // remains.
        EXPECT_EQ(journal.pageWindows.size(), 2u) << "a page is made once";
        GetDlgItemText(journal.pageWindows[0], TestPage::kEditId, text, sizeof text);
        keptText = text;
        ClickDlgItem(frame, static_cast<int>(IDCANCEL));
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(firstTab, "General");
    EXPECT_EQ(keptText, "first");
    EXPECT_TRUE(journal.applied.empty());
}

TEST_F(PropertyFrameTest, ApplyKeepsTheFrameOpenAndARefusingPageKeepsItOpenOnOk) {
    bool applyEnabledAfterApply = true;
    bool endedAfterRefusedOk = true;
    const HRESULT hr = run({kGeneralPage}, [&](HWND frame) {
        TypeDlgItemText(journal.pageWindows[0], TestPage::kEditId, "7");
        ClickDlgItem(frame, PropertyFrame::kApplyId);
        applyEnabledAfterApply =
            IsWindowEnabled(GetDlgItem(frame, PropertyFrame::kApplyId)) != FALSE;
        TypeDlgItemText(journal.pageWindows[0], TestPage::kEditId, "8");
        // The page refuses the next apply, so OK leaves the frame open; clearing the flag lets the
        // second OK apply 8 and close.
        journal.refuseApply = true;
        ClickDlgItem(frame, static_cast<int>(IDOK));
        endedAfterRefusedOk = IsDialogEnded(frame) != FALSE;
        journal.refuseApply = false;
        ClickDlgItem(frame, static_cast<int>(IDOK));
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_FALSE(applyEnabledAfterApply);
    EXPECT_FALSE(endedAfterRefusedOk);
    EXPECT_EQ(journal.applied, (std::vector<std::string>{"General=7", "General=8"}));
}

TEST_F(PropertyFrameTest, PagesThatCannotBeMadeAreLeftOut) {
    std::string tab;
    bool secondTab = true;
    EXPECT_EQ(run({kMissingPage, kWidePage},
                  [&](HWND frame) {
                      char text[64] = {};
                      GetDlgItemText(frame, PropertyFrame::kFirstTabId, text, sizeof text);
                      tab = text;
                      secondTab = GetDlgItem(frame, PropertyFrame::kFirstTabId + 1) != nullptr;
                      ClickDlgItem(frame, static_cast<int>(IDCANCEL));
                  }),
              S_OK);
    // The missing page is skipped, so Wide takes the first tab and there is no second tab.
    EXPECT_EQ(tab, "Wide");
    EXPECT_FALSE(secondTab);
}

TEST_F(PropertyFrameTest, RefusalsSayWhy) {
    bool ran = false;
    const auto user = [&](HWND) { ran = true; };

    // When no page can be made, the call fails with REGDB_E_CLASSNOTREG and sets error info whose
    // description names the missing class id.
    EXPECT_EQ(run({kMissingPage}, user), REGDB_E_CLASSNOTREG);
    CComPtr<IErrorInfo> error;
    ASSERT_EQ(GetErrorInfo(0, &error), S_OK);
    BSTR description = nullptr;
    error->GetDescription(&description);
    EXPECT_NE(BstrToUtf8(description).find("no property page could be made"), std::string::npos);
    EXPECT_NE(BstrToUtf8(description).find(kMissingPage.ToString()), std::string::npos);
    SysFreeString(description);

    // An empty page list, a null object array, a null object inside the array, and a null page
    // list are each refused before any frame is shown.
    EXPECT_EQ(run({}, user), E_INVALIDARG);
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, u"x", 1, nullptr, 1, &kGeneralPage, 0), E_POINTER);
    IUnknown* none[] = {nullptr};
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, u"x", 1, none, 1, &kGeneralPage, 0), E_POINTER);
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, u"x", 0, nullptr, 1, nullptr, 0), E_POINTER);
    EXPECT_FALSE(ran) << "no frame is shown for a refused call";
}
