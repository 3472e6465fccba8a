/*
 * Shows a modal property frame over a set of objects. OleCreatePropertyFrame checks its arguments
 * and hands them to a PropertyFrame. Its Run creates one property page per class, builds a dialog
 * template with a row of tab buttons, the page area and OK, Cancel and Apply, and runs it modally.
 * Each page gets its own Site, through which it reports status changes and asks for the locale.
 * The site's back pointer to the frame is cleared by releasePages, so a page that keeps its site
 * afterwards reaches nothing. Pages are activated lazily by show and applied in tab order by
 * applyAll.
 */
#include "platform/ole/PropertyFrame.h"

#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Guid.h"
#include "platform/com/TaskMem.h"
#include "platform/win/Dialog.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// Layout metrics shared by pageArea and layout, in the dialog template's units.
constexpr int kMargin = 8;
constexpr int kTabWidth = 110;
constexpr int kButtonWidth = 80;
constexpr int kRowHeight = 24;

// Records the description as the thread's error info and returns `hr` unchanged, so callers can
// write `return Fail(...)`; if the error object cannot be made, `hr` is still returned.
HRESULT Fail(HRESULT hr, const std::string& description) {
    CComPtr<ICreateErrorInfo> info;
    if (SUCCEEDED(CreateErrorInfo(&info))) {
        info->SetSource(u"PropertyFrame");
        info->SetDescription(Utf8ToUtf16(description).c_str());
        CComPtr<IErrorInfo> error;
        if (SUCCEEDED(info.QueryInterface(&error))) {
            SetErrorInfo(0, error);
        }
    }
    return hr;
}

// Copies a task-allocated string (null gives an empty string) and frees the original, so each
// PROPPAGEINFO string is freed once even when its text is not used.
std::u16string TakeTaskString(LPOLESTR text) {
    std::u16string taken = text == nullptr ? std::u16string() : std::u16string(text);
    CoTaskMemFree(text);
    return taken;
}

} // namespace

// ---- Site: what each page talks to; it outlives the frame if a page holds on to it ----

class PropertyFrame::Site final : public IPropertyPageSite {
public:
    // The count starts at 1 for the Page that holds the site; that reference is dropped in
    // releasePages or in makePages' failure path.
    explicit Site(PropertyFrame* frame) : frame_(frame) {}

    // Called before the frame drops its reference, so a page still holding the site makes
    // OnStatusChange a no-op and GetLocaleID answer 0.
    void Detach() noexcept { frame_ = nullptr; }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IPropertyPageSite) {
            *object = static_cast<IPropertyPageSite*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    // The destructor is private, so deletion happens only here, when the last reference goes.
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT OnStatusChange(DWORD flags) override {
        if (frame_ != nullptr) {
            frame_->PageStatusChanged(flags);
        }
        return S_OK;
    }
    HRESULT GetLocaleID(LCID* locale) override {
        if (locale == nullptr) {
            return E_POINTER;
        }
        *locale = frame_ != nullptr ? frame_->Locale() : 0;
        return S_OK;
    }
    HRESULT GetPageContainer(IUnknown** container) override {
        if (container != nullptr) {
            *container = nullptr;
        }
        return E_NOTIMPL;
    }
    // S_FALSE tells the page that the frame did not handle the keystroke.
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }

private:
    ~Site() = default;

    PropertyFrame* frame_;
    std::atomic<ULONG> references_{1};
};

// ---- The frame ----

PropertyFrame::PropertyFrame(std::u16string caption, std::vector<IUnknown*> objects, LCID locale)
    : caption_(std::move(caption)), objects_(std::move(objects)), locale_(locale) {}

PropertyFrame::~PropertyFrame() {
    releasePages();
}

// Returns before any dialog is made when no page could be created. Pages are released whether or
// not the dialog was created, and -1 is the only result treated as failure, so both OK and Cancel
// give S_OK.
HRESULT PropertyFrame::Run(HWND owner, const std::vector<CLSID>& pages) {
    const HRESULT made = makePages(pages);
    if (FAILED(made)) {
        return made;
    }
    const INT_PTR result = DialogBoxIndirectParam(nullptr, layout(), owner, this, 0);
    releasePages();
    if (result == -1) {
        return Fail(E_FAIL, "the property frame could not be created");
    }
    return S_OK;
}

// Each class goes through create, SetPageSite, SetObjects and GetPageInfo. The first failing step
// unwinds that page and skips it. For example, A failing with E_NOINTERFACE and B succeeding gives
// S_OK with one page. Only when every page fails is the first failure reported, with its class.
HRESULT PropertyFrame::makePages(const std::vector<CLSID>& clsids) {
    HRESULT firstFailure = S_OK;
    CLSID failedClass{};
    for (const CLSID& clsid : clsids) {
        Page page;
        HRESULT hr = CoCreateInstance(clsid, nullptr, IID_IPropertyPage,
                                      reinterpret_cast<void**>(&page.page));
        if (SUCCEEDED(hr)) {
            page.site = new Site(this);
            hr = page.page->SetPageSite(page.site);
        }
        if (SUCCEEDED(hr)) {
            hr = page.page->SetObjects(static_cast<ULONG>(objects_.size()), objects_.data());
        }
        PROPPAGEINFO info{};
        info.cb = sizeof info;
        if (SUCCEEDED(hr)) {
            hr = page.page->GetPageInfo(&info);
        }
        if (SUCCEEDED(hr)) {
            page.title = TakeTaskString(info.pszTitle);
            // The doc string and help file are unused but still owned by the caller and must be
            // freed.
            TakeTaskString(info.pszDocString);
            TakeTaskString(info.pszHelpFile);
            page.size = info.size;
            pages_.push_back(std::move(page));
            continue;
        }
        if (page.page) {
            page.page->SetObjects(0, nullptr);
            page.page->SetPageSite(nullptr);
        }
        if (page.site != nullptr) {
            page.site->Detach();
            page.site->Release();
        }
        if (SUCCEEDED(firstFailure)) {
            firstFailure = hr;
            failedClass = clsid;
        }
    }
    if (!pages_.empty()) {
        return S_OK;
    }
    if (clsids.empty()) {
        return Fail(E_INVALIDARG, "the property frame was given no pages");
    }
    return Fail(firstFailure, "no property page could be made (the first refused was " +
                                  failedClass.ToString() + ")");
}

// Width is the largest of the button row (3*80+2*8 = 256), the widest page and the tab row. Three
// tabs need 3*118-8 = 346. Height is the tallest page, and the area starts below the tabs at
// 8+24+8 = 40.
RECT PropertyFrame::pageArea() const {
    LONG width = 3 * kButtonWidth + 2 * kMargin;
    LONG height = 0;
    for (const Page& page : pages_) {
        width = std::max(width, page.size.cx);
        height = std::max(height, page.size.cy);
    }
    width = std::max(width, static_cast<LONG>(pages_.size()) * (kTabWidth + kMargin) - kMargin);
    const LONG top = kMargin + kRowHeight + kMargin;
    return RECT{kMargin, top, kMargin + width, top + height};
}

// Tab ids are kFirstTabId plus the page index, so DialogProc can map a click back to its page. The
// buttons are right-aligned to the page area's right edge. Apply starts disabled until a page
// reports itself dirty.
DialogTemplate PropertyFrame::layout() const {
    const RECT area = pageArea();
    DialogTemplate frame;
    frame.title = Utf16ToUtf8(caption_) + " Properties";
    frame.width = area.right + kMargin;
    frame.height = area.bottom + kMargin + kRowHeight + kMargin;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const int left = kMargin + static_cast<int>(i) * (kTabWidth + kMargin);
        frame.controls.push_back({kFirstTabId + static_cast<int>(i), DialogControlKind::PushButton,
                                  Utf16ToUtf8(pages_[i].title),
                                  RECT{left, kMargin, left + kTabWidth, kMargin + kRowHeight}});
    }
    const int buttonsTop = area.bottom + kMargin;
    const std::pair<int, const char*> buttons[] = {{static_cast<int>(IDOK), "OK"},
                                                   {static_cast<int>(IDCANCEL), "Cancel"},
                                                   {kApplyId, "Apply"}};
    int left = area.right - 3 * kButtonWidth - 2 * kMargin;
    for (const auto& [id, text] : buttons) {
        DialogControlTemplate button{
            id, DialogControlKind::PushButton, text,
            RECT{left, buttonsTop, left + kButtonWidth, buttonsTop + kRowHeight}};
        button.disabled = id == kApplyId;
        frame.controls.push_back(button);
        left += kButtonWidth + kMargin;
    }
    return frame;
}

INT_PTR PropertyFrame::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Stored before show(0), because page activation and updateApply need the dialog handle.
        dialog_ = dialog;
        show(0);
        return TRUE;
    }
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) {
        return FALSE;
    }
    const int id = LOWORD(wParam);
    if (id == static_cast<int>(IDOK)) {
        // OK closes only when every dirty page applied; otherwise the dialog stays open on the
        // failing page.
        if (applyAll()) {
            EndDialog(dialog, IDOK);
        }
    } else if (id == static_cast<int>(IDCANCEL)) {
        EndDialog(dialog, IDCANCEL);
    } else if (id == kApplyId) {
        applyAll();
    } else if (id >= kFirstTabId && static_cast<std::size_t>(id - kFirstTabId) < pages_.size()) {
        show(static_cast<std::size_t>(id - kFirstTabId));
    } else {
        return FALSE;
    }
    return TRUE;
}

// A page's window is made the first time its tab is chosen and then only hidden, so what
// the user typed on it survives switching tabs.
void PropertyFrame::show(std::size_t index) {
    // current_ may start out of range, hence the bound check; the old page is hidden only if it
    // was activated and is not the one being shown.
    if (current_ < pages_.size() && current_ != index && pages_[current_].active) {
        pages_[current_].page->Show(SW_HIDE);
    }
    current_ = index;
    Page& page = pages_[index];
    if (!page.active) {
        const RECT area = pageArea();
        // If Activate fails, active stays false and the area stays empty; choosing the tab again
        // retries.
        page.active = SUCCEEDED(page.page->Activate(dialog_, &area, TRUE));
    }
    if (page.active) {
        page.page->Show(SW_SHOW);
    }
}

// Pages are checked in tab order and only dirty ones are applied. The first failed Apply shows
// that page, skips the rest and returns false.
bool PropertyFrame::applyAll() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        IPropertyPage* page = pages_[i].page;
        if (page->IsPageDirty() == S_OK && FAILED(page->Apply())) {
            show(i);
            updateApply();
            return false;
        }
    }
    updateApply();
    return true;
}

void PropertyFrame::updateApply() {
    if (dialog_ == nullptr) {
        return;
    }
    // Apply stays enabled while any page still reports itself dirty.
    const bool dirty = std::any_of(pages_.begin(), pages_.end(), [](const Page& page) {
        return page.page->IsPageDirty() == S_OK;
    });
    EnableWindow(GetDlgItem(dialog_, kApplyId), dirty ? TRUE : FALSE);
}

// Dirty enables Apply directly; clean re-asks every page, since another page may still be dirty.
void PropertyFrame::PageStatusChanged(DWORD flags) {
    if ((flags & PROPPAGESTATUS_DIRTY) != 0 && dialog_ != nullptr) {
        EnableWindow(GetDlgItem(dialog_, kApplyId), TRUE);
    } else if ((flags & PROPPAGESTATUS_CLEAN) != 0) {
        updateApply();
    }
}

// Only activated pages are deactivated; objects and site are cleared before the site is detached
// and released. Emptying pages_ and dialog_ makes the destructor's second call do nothing.
void PropertyFrame::releasePages() noexcept {
    for (Page& page : pages_) {
        if (page.active) {
            page.page->Deactivate();
        }
        page.page->SetObjects(0, nullptr);
        page.page->SetPageSite(nullptr);
        page.site->Detach();
        page.site->Release();
    }
    pages_.clear();
    dialog_ = nullptr;
}

// E_POINTER for a null array with a nonzero count or any null object; a null caption becomes
// empty, and zero pages ends in E_INVALIDARG from makePages.
HRESULT OleCreatePropertyFrame(HWND owner, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, LCID locale) {
    if ((objectCount > 0 && objects == nullptr) || (pageCount > 0 && pages == nullptr)) {
        return E_POINTER;
    }
    std::vector<IUnknown*> held(objects, objects + objectCount);
    if (std::find(held.begin(), held.end(), nullptr) != held.end()) {
        return E_POINTER;
    }
    PropertyFrame frame(caption == nullptr ? std::u16string() : std::u16string(caption),
                        std::move(held), locale);
    return frame.Run(owner, std::vector<CLSID>(pages, pages + pageCount));
}
