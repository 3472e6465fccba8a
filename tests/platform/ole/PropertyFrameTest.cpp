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

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the pages of one frame did, in order, and what they applied.
struct Journal {
    std::vector<std::string> events;
    std::vector<HWND> pageWindows; // in the order the pages were activated
    std::vector<std::string> applied;
    bool refuseApply = false;
};

// A page with one edit box; typing in it makes the page dirty, Apply records its text.
class TestPage : public IPropertyPage, public DialogHandler {
public:
    static constexpr int kEditId = 500;

    TestPage(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IPropertyPage) {
            *object = static_cast<IPropertyPage*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            journal_.events.push_back(name_ + " released");
            delete this;
        }
        return left;
    }

    HRESULT SetPageSite(IPropertyPageSite* site) override {
        site_ = site;
        journal_.events.push_back(name_ + (site != nullptr ? " site" : " no site"));
        return S_OK;
    }
    HRESULT Activate(HWND parent, const RECT* rect, BOOL) override {
        DialogTemplate page;
        page.width = rect->right - rect->left;
        page.height = rect->bottom - rect->top;
        page.controls = {{kEditId, DialogControlKind::Edit, "", {10, 10, 200, 30}}};
        window_ = CreateDialogIndirectParam(nullptr, page, parent, this, 0);
        journal_.pageWindows.push_back(window_);
        MoveWindow(window_, rect->left, rect->top, page.width, page.height, FALSE);
        journal_.events.push_back(name_ + " activate");
        return window_ != nullptr ? S_OK : E_FAIL;
    }
    HRESULT Deactivate() override {
        DestroyWindow(window_);
        window_ = nullptr;
        journal_.events.push_back(name_ + " deactivate");
        return S_OK;
    }
    HRESULT GetPageInfo(PROPPAGEINFO* info) override {
        const std::u16string title = Utf8ToUtf16(name_);
        info->pszTitle =
            static_cast<LPOLESTR>(CoTaskMemAlloc((title.size() + 1) * sizeof(OLECHAR)));
        std::memcpy(info->pszTitle, title.c_str(), (title.size() + 1) * sizeof(OLECHAR));
        info->pszDocString = nullptr;
        info->pszHelpFile = nullptr;
        info->size = SIZE{name_ == "Wide" ? 400 : 250, 120};
        return S_OK;
    }
    HRESULT SetObjects(ULONG count, IUnknown**) override {
        journal_.events.push_back(name_ + " objects " + std::to_string(count));
        return S_OK;
    }
    HRESULT Show(UINT command) override {
        ShowWindow(window_, static_cast<int>(command));
        journal_.events.push_back(name_ + (command == SW_SHOW ? " show" : " hide"));
        return S_OK;
    }
    HRESULT Move(const RECT*) override { return S_OK; }
    HRESULT IsPageDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Apply() override {
        if (journal_.refuseApply) {
            return E_FAIL;
        }
        char text[64] = {};
        GetDlgItemText(window_, kEditId, text, sizeof text);
        journal_.applied.push_back(name_ + "=" + text);
        dirty_ = false;
        return S_OK;
    }
    HRESULT Help(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }

    INT_PTR DialogProc(HWND, UINT message, WPARAM wParam, LPARAM) override {
        if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && site_ != nullptr) {
            dirty_ = true;
            site_->OnStatusChange(PROPPAGESTATUS_DIRTY);
            return TRUE;
        }
        return FALSE;
    }

private:
    virtual ~TestPage() = default;

    std::string name_;
    Journal& journal_;
    IPropertyPageSite* site_ = nullptr;
    HWND window_ = nullptr;
    bool dirty_ = false;
    std::atomic<ULONG> references_{1};
};

class PageFactory : public IClassFactory {
public:
    PageFactory(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override {
        auto* page = new TestPage(name_, journal_);
        const HRESULT hr = page->QueryInterface(iid, object);
        page->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    virtual ~PageFactory() = default;

    std::string name_;
    Journal& journal_;
    std::atomic<ULONG> references_{1};
};

constexpr CLSID kGeneralPage{0x5A1E0001u, 0x1u, 0x2u, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kWidePage{0x5A1E0002u, 0x1u, 0x2u, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kMissingPage{0x5A1E0003u, 0x1u, 0x2u, {1, 2, 3, 4, 5, 6, 7, 8}};

// The objects a frame edits: any object will do; the pages only count them.
class Target : public IUnknown {
public:
    Target() = default;
    virtual ~Target() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = iid == IID_IUnknown ? this : nullptr;
        return *object != nullptr ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

class PropertyFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [clsid, name] :
             {std::pair{kGeneralPage, "General"}, std::pair{kWidePage, "Wide"}}) {
            auto* factory = new PageFactory(name, journal);
            DWORD cookie = 0;
            ASSERT_EQ(CoRegisterClassObject(clsid, factory, &cookie), S_OK);
            factory->Release();
            cookies.push_back(cookie);
        }
    }
    void TearDown() override {
        for (DWORD cookie : cookies) {
            EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
        }
        HeadlessBackend::Default().ResetProgram();
    }

    // Runs a frame over `pages` for one object; `user` works the frame's dialog.
    HRESULT run(std::vector<CLSID> pages, std::function<void(HWND)> user) {
        HeadlessBackend::Default().SetDialogRunner(std::move(user));
        IUnknown* objects[] = {&target};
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
        ASSERT_EQ(journal.pageWindows.size(), 1u) << "only the first page is made visible";
        TypeDlgItemText(journal.pageWindows[0], TestPage::kEditId, "12");
        applyEnabledAfterTyping =
            IsWindowEnabled(GetDlgItem(frame, PropertyFrame::kApplyId)) != FALSE;
        ClickDlgItem(frame, static_cast<int>(IDOK));
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(title, "Scatter Properties");
    EXPECT_FALSE(applyEnabledBeforeTyping);
    EXPECT_TRUE(applyEnabledAfterTyping);
    EXPECT_EQ(journal.applied, (std::vector<std::string>{"General=12"}));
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
    EXPECT_EQ(tab, "Wide");
    EXPECT_FALSE(secondTab);
}

TEST_F(PropertyFrameTest, RefusalsSayWhy) {
    bool ran = false;
    const auto user = [&](HWND) { ran = true; };

    EXPECT_EQ(run({kMissingPage}, user), REGDB_E_CLASSNOTREG);
    CComPtr<IErrorInfo> error;
    ASSERT_EQ(GetErrorInfo(0, &error), S_OK);
    BSTR description = nullptr;
    error->GetDescription(&description);
    EXPECT_NE(BstrToUtf8(description).find("no property page could be made"), std::string::npos);
    EXPECT_NE(BstrToUtf8(description).find(kMissingPage.ToString()), std::string::npos);
    SysFreeString(description);

    EXPECT_EQ(run({}, user), E_INVALIDARG);
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, u"x", 1, nullptr, 1, &kGeneralPage, 0), E_POINTER);
    IUnknown* none[] = {nullptr};
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, u"x", 1, none, 1, &kGeneralPage, 0), E_POINTER);
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, u"x", 0, nullptr, 1, nullptr, 0), E_POINTER);
    EXPECT_FALSE(ran) << "no frame is shown for a refused call";
}
