// A property page for tests: one edit box that makes the page dirty when typed in, a journal
// of what the frame asked of it, and a class object that makes such pages, to register
// under any CLSID.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/PropertyPage.h"
#include "platform/com/TaskMem.h"
#include "platform/win/Dialog.h"
#include "platform/win/DialogHandler.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace test_pages {

// What the pages of one frame did, in order, and what they applied.
struct Journal {
    // Each page appends entries of the form "<name> <event>" here. Release logs "<name> released",
    // so the journal must outlive every page that refers to it.
    std::vector<std::string> events;
    // Activate appends the handle before checking it, so a failed dialog creation still adds a
    // null entry here.
    std::vector<HWND> pageWindows; // in the order the pages were activated
    std::vector<std::string> applied;
    // While this is true, every page's Apply returns E_FAIL, records nothing and leaves the page
    // dirty.
    bool refuseApply = false;
    // SetPageSite writes this whenever a page gets a non-null site, so the last page to get a site
    // sets the value.
    LCID locale = 0; // what the frame's site said
};

// A page with one edit box; typing in it makes the page dirty, Apply records its text.
class TestPage : public IPropertyPage, public DialogHandler {
public:
    // This is the only control in the page template. Apply reads its text back by this id.
    static constexpr int kEditId = 500;

    // The journal is held by reference. The object starts with one reference, which belongs to
    // whoever called new.
    TestPage(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}

    // Only IUnknown and IPropertyPage are answered, and both return the IPropertyPage base. The
    // DialogHandler base cannot be reached through QueryInterface.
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
        // The decremented value is kept in a local variable because the members are gone once
        // delete runs.
        const ULONG left = --references_;
        if (left == 0) {
            // The release is logged before delete, because name_ is destroyed with the object.
            journal_.events.push_back(name_ + " released");
            delete this;
        }
        return left;
    }

    // The site is stored without AddRef, so it must stay alive until the frame passes null, which
    // is logged as " no site".
    HRESULT SetPageSite(IPropertyPageSite* site) override {
        site_ = site;
        if (site != nullptr) {
            site->GetLocaleID(&journal_.locale);
        }
        journal_.events.push_back(name_ + (site != nullptr ? " site" : " no site"));
        return S_OK;
    }
    // Builds a one-edit dialog sized to the frame's rectangle and creates it with this page as its
    // handler. The modal flag is ignored.
    HRESULT Activate(HWND parent, const RECT* rect, BOOL) override {
        DialogTemplate page;
        // The size comes from the rectangle: {10, 20, 260, 140} gives a 250 by 120 page.
        page.width = rect->right - rect->left;
        page.height = rect->bottom - rect->top;
        page.controls = {{kEditId, DialogControlKind::Edit, "", {10, 10, 200, 30}}};
        window_ = CreateDialogIndirectParam(nullptr, page, parent, this, 0);
        journal_.pageWindows.push_back(window_);
        // Places the page at the rectangle's top-left corner. FALSE skips the repaint.
        MoveWindow(window_, rect->left, rect->top, page.width, page.height, FALSE);
        journal_.events.push_back(name_ + " activate");
        // The window and the " activate" event are already recorded even when this returns E_FAIL.
        return window_ != nullptr ? S_OK : E_FAIL;
    }
    HRESULT Deactivate() override {
        // Clearing window_ afterwards means a later Show or Apply acts on a null handle rather
        // than on the destroyed window.
        DestroyWindow(window_);
        window_ = nullptr;
        journal_.events.push_back(name_ + " deactivate");
        return S_OK;
    }
    HRESULT GetPageInfo(PROPPAGEINFO* info) override {
        const std::u16string title = Utf8ToUtf16(name_);
        // The title is allocated with CoTaskMemAlloc, so the caller owns it. The terminator is
        // included: "Wide" takes 5 OLECHARs.
        info->pszTitle =
            static_cast<LPOLESTR>(CoTaskMemAlloc((title.size() + 1) * sizeof(OLECHAR)));
        std::memcpy(info->pszTitle, title.c_str(), (title.size() + 1) * sizeof(OLECHAR));
        info->pszDocString = nullptr;
        info->pszHelpFile = nullptr;
        // The page named "Wide" asks for 400 by 120. Every other page asks for 250 by 120.
        info->size = SIZE{name_ == "Wide" ? 400 : 250, 120};
        return S_OK;
    }
    HRESULT SetObjects(ULONG count, IUnknown**) override {
        // Only the count is logged. The objects themselves are never looked at.
        journal_.events.push_back(name_ + " objects " + std::to_string(count));
        return S_OK;
    }
    HRESULT Show(UINT command) override {
        ShowWindow(window_, static_cast<int>(command));
        // Only SW_SHOW is logged as " show". Every other command is logged as " hide".
        journal_.events.push_back(name_ + (command == SW_SHOW ? " show" : " hide"));
        return S_OK;
    }
    HRESULT Move(const RECT*) override { return S_OK; }
    // S_OK means dirty and S_FALSE means clean, as IsPageDirty requires.
    HRESULT IsPageDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Apply() override {
        if (journal_.refuseApply) {
            return E_FAIL;
        }
        // The buffer is zeroed and holds 64 chars, so longer text is cut to 63 characters plus the
        // terminator.
        char text[64] = {};
        GetDlgItemText(window_, kEditId, text, sizeof text);
        journal_.applied.push_back(name_ + "=" + text);
        // The dirty flag is cleared only on success. A refused Apply leaves it set.
        dirty_ = false;
        return S_OK;
    }
    HRESULT Help(LPCOLESTR) override { return E_NOTIMPL; }
    // S_FALSE tells the frame the key was not handled.
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }

    INT_PTR DialogProc(HWND, UINT message, WPARAM wParam, LPARAM) override {
        // Any EN_CHANGE marks the page dirty, but only while a site is set. Typing before
        // SetPageSite, or after the site is cleared, leaves the page clean.
        if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && site_ != nullptr) {
            dirty_ = true;
            site_->OnStatusChange(PROPPAGESTATUS_DIRTY);
            return TRUE;
        }
        return FALSE;
    }

private:
    // The destructor is private, so only Release can delete a page.
    virtual ~TestPage() = default;

    std::string name_;
    Journal& journal_;
    IPropertyPageSite* site_ = nullptr;
    // This handle is null except between Activate and Deactivate.
    HWND window_ = nullptr;
    bool dirty_ = false;
    std::atomic<ULONG> references_{1};
};

// A class object whose pages all carry the same name and write to the same journal.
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
        // The new page starts with one reference. QueryInterface adds one for the caller, and the
        // Release below drops the creation reference. If QueryInterface fails, the count reaches
        // zero and the journal gets "<name> released".
        auto* page = new TestPage(name_, journal_);
        const HRESULT hr = page->QueryInterface(iid, object);
        page->Release();
        return hr;
    }
    // Locking is accepted and has no effect.
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    virtual ~PageFactory() = default;

    std::string name_;
    Journal& journal_;
    std::atomic<ULONG> references_{1};
};

} // namespace test_pages
