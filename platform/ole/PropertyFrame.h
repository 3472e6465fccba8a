// The property frame: a modal dialog that shows property pages for a set of objects, one
// tab button per page above the page area and OK, Cancel and Apply below it. Pages are made
// by CLSID through the class registry; a page that cannot be made is left out, and the
// frame fails only when no page can be made. OK applies every dirty page and closes (a page
// whose Apply fails is shown instead and the frame stays open); Apply applies without
// closing; Cancel closes without applying.
#pragma once

#include "platform/com/PropertyPage.h"
#include "platform/win/DialogHandler.h"
#include "platform/win/DialogTemplate.h"

#include <string>
#include <vector>

class PropertyFrame : public DialogHandler {
public:
    // Dialog control numbers: the tab of page i is kFirstTabId + i.
    static constexpr int kApplyId = 3;
    static constexpr int kFirstTabId = 100;

    PropertyFrame(std::u16string caption, std::vector<IUnknown*> objects, LCID locale);
    ~PropertyFrame() override;
    PropertyFrame(const PropertyFrame&) = delete;
    PropertyFrame& operator=(const PropertyFrame&) = delete;

    // Makes the pages of `pages` and runs the frame over `owner` until it is closed. S_OK
    // whether it closed by OK or by Cancel; a failure (with error information) when no page
    // could be made or the dialog could not be created.
    HRESULT Run(HWND owner, const std::vector<CLSID>& pages);

    INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Called by a page's site.
    void PageStatusChanged(DWORD flags);
    LCID Locale() const noexcept { return locale_; }

private:
    class Site;
    struct Page {
        CComPtr<IPropertyPage> page;
        Site* site = nullptr;
        std::u16string title;
        SIZE size{};
        bool active = false;
    };

    HRESULT makePages(const std::vector<CLSID>& clsids);
    DialogTemplate layout() const;
    RECT pageArea() const;
    void show(std::size_t index);
    // Applies every dirty page; false (with that page shown) when one refuses.
    bool applyAll();
    void updateApply();
    void releasePages() noexcept;

    std::u16string caption_;
    std::vector<IUnknown*> objects_;
    LCID locale_;
    std::vector<Page> pages_;
    HWND dialog_ = nullptr;
    std::size_t current_ = 0;
};

// Shows a property frame titled after `caption` for `objects` with the pages `pages`, over
// `owner`, and returns when the user closes it.
HRESULT OleCreatePropertyFrame(HWND owner, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, LCID locale);
