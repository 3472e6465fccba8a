// Property pages: IPropertyPage, the object that edits properties of one or more objects
// inside a property frame, and IPropertyPageSite, what the frame gives each page.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/win/WinDefs.h"

// {B196B28D-BAB4-101A-B69C-00AA00341D07}
inline constexpr IID IID_IPropertyPage{
    0xB196B28Du, 0xBAB4u, 0x101Au, {0xB6u, 0x9Cu, 0x00u, 0xAAu, 0x00u, 0x34u, 0x1Du, 0x07u}};
// {B196B28C-BAB4-101A-B69C-00AA00341D07}
inline constexpr IID IID_IPropertyPageSite{
    0xB196B28Cu, 0xBAB4u, 0x101Au, {0xB6u, 0x9Cu, 0x00u, 0xAAu, 0x00u, 0x34u, 0x1Du, 0x07u}};

// What a page tells of itself. The strings are the caller's, freed with CoTaskMemFree.
struct PROPPAGEINFO {
    ULONG cb;
    LPOLESTR pszTitle;
    SIZE size; // the page's area in pixels
    LPOLESTR pszDocString;
    LPOLESTR pszHelpFile;
    DWORD dwHelpContext;
};

// OnStatusChange's flags.
inline constexpr DWORD PROPPAGESTATUS_DIRTY = 0x1;
inline constexpr DWORD PROPPAGESTATUS_VALIDATE = 0x2;
inline constexpr DWORD PROPPAGESTATUS_CLEAN = 0x4;

struct IPropertyPageSite : IUnknown {
    static constexpr const IID& kIid = IID_IPropertyPageSite;

    // The page's state changed (PROPPAGESTATUS_*): a dirty page lets the frame offer Apply.
    virtual HRESULT OnStatusChange(DWORD flags) = 0;
    virtual HRESULT GetLocaleID(LCID* locale) = 0;
    // The frame has no object of its own to hand out: E_NOTIMPL, as frames answer.
    virtual HRESULT GetPageContainer(IUnknown** container) = 0;
    // S_FALSE: the frame took no keystroke.
    virtual HRESULT TranslateAccelerator(MSG* message) = 0;

protected:
    ~IPropertyPageSite() = default;
};

struct IPropertyPage : IUnknown {
    static constexpr const IID& kIid = IID_IPropertyPage;

    // The frame's site, or null when the frame lets go of the page.
    virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
    // Creates the page's window as a child of `parent` in `rect`.
    virtual HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) = 0;
    // Destroys the page's window.
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
    // The objects whose properties the page edits; a count of 0 lets go of them.
    virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
    // SW_SHOW or SW_HIDE of the page's window.
    virtual HRESULT Show(UINT command) = 0;
    virtual HRESULT Move(const RECT* rect) = 0;
    // S_OK when the page holds changes not yet applied, else S_FALSE.
    virtual HRESULT IsPageDirty() = 0;
    // Writes the page's changes to its objects.
    virtual HRESULT Apply() = 0;
    virtual HRESULT Help(LPCOLESTR helpDirectory) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message) = 0;

protected:
    ~IPropertyPage() = default;
};
