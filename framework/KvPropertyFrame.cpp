/*
 * Shows a control's property pages. It first asks the container, through the site's
 * IOleControlSite, to show its own frame. When there is no site, the site lacks that interface, or
 * the call fails, it builds a frame with OleCreatePropertyFrame from the pages the control lists
 * through ISpecifyPropertyPages. That frame uses the locale AmbientLocale reads from the site's
 * IDispatch.
 */
#include "framework/KvPropertyFrame.h"

#include "platform/com/Bstr.h"
#include "platform/com/TaskMem.h"
#include "platform/ole/PropertyFrame.h"

HRESULT KvPropertyFrame::Show(IUnknown* control, IOleClientSite* site, HWND owner,
                              std::string_view caption) {
    if (control == nullptr) {
        return E_POINTER;
    }
    if (site != nullptr) {
        CComPtr<IOleControlSite> controlSite;
        // If the container's own frame cannot be shown, the code falls through to a frame of ours
        // instead of returning the container's error.
        if (SUCCEEDED(site->QueryInterface(IID_IOleControlSite,
                                           reinterpret_cast<void**>(&controlSite))) &&
            SUCCEEDED(controlSite->ShowPropertyFrame())) {
            return S_OK;
        }
    }
    CComPtr<ISpecifyPropertyPages> specify;
    HRESULT hr =
        control->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify));
    if (FAILED(hr)) {
        return hr;
    }
    CAUUID pages{};
    hr = specify->GetPages(&pages);
    if (FAILED(hr)) {
        return hr;
    }
    const std::u16string title = Utf8ToUtf16(caption);
    hr = OleCreatePropertyFrame(owner, title.c_str(), 1, &control, pages.cElems, pages.pElems,
                                AmbientLocale(site));
    // GetPages hands the caller a page array from the task allocator, so it is freed here whatever
    // the frame answered.
    CoTaskMemFree(pages.pElems);
    return hr;
}

LCID KvPropertyFrame::AmbientLocale(IOleClientSite* site) {
    CComPtr<IDispatch> ambient;
    if (site == nullptr ||
        FAILED(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)))) {
        return kUserDefaultLocale;
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant locale;
    if (FAILED(ambient->Invoke(DISPID_AMBIENT_LOCALEID, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                               &locale, nullptr, nullptr)) ||
        FAILED(locale.ChangeType(VT_I4))) {
        return kUserDefaultLocale;
    }
    return static_cast<LCID>(locale.lVal);
}
