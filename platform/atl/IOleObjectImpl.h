// IOleObjectImpl<T>: IOleObject of control T (a CComControl). The container's site, the
// verbs, closing, the extent in HIMETRIC, the advise connections for saves and closes, and
// the misc status the control classes are registered with. T gives GetObjectCLSID().
//
// Linking is outside what our hosts do: monikers, InitFromData and GetClipboardData
// answer E_NOTIMPL, as a control that cannot be linked does. The verb list and the user
// type names are the class's registration (OLE_S_USEREG tells the container to read them
// from there).
#pragma once

#include "platform/atl/CComControlBase.h"
#include "platform/com/OleObject.h"

template <class T>
class IOleObjectImpl : public IOleObject {
public:
    HRESULT SetClientSite(IOleClientSite* site) override {
        return control().IOleObject_SetClientSite(site);
    }
    HRESULT GetClientSite(IOleClientSite** out) override {
        return control().m_spClientSite.CopyTo(out);
    }
    // The control shows no title, so the names change nothing.
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT Close(DWORD saveOption) override { return control().IOleObject_Close(saveOption); }
    HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        return E_NOTIMPL;
    }

    // The window goes where the in-place site's GetWindowContext says; `parent` and
    // `position` only repeat what the site knows. A positive verb the control does not
    // have does the primary verb (OLEOBJ_S_INVALIDVERB); a negative one it does not have,
    // and OLEIVERB_OPEN (the control has no window of its own to open in), E_NOTIMPL.
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, const RECT*) override {
        CComControlBase& c = control();
        switch (verb) {
        case OLEIVERB_PRIMARY:
            return c.DoVerbPrimary();
        case OLEIVERB_SHOW:
            return c.DoVerbShow();
        case OLEIVERB_INPLACEACTIVATE:
        case OLEIVERB_UIACTIVATE:
            return c.InPlaceActivate(verb);
        case OLEIVERB_HIDE:
            return c.DoVerbHide();
        case OLEIVERB_PROPERTIES:
            return c.ShowControlProperties();
        case OLEIVERB_DISCARDUNDOSTATE:
            // The control keeps no undo state of its container's.
            return S_OK;
        default:
            break;
        }
        if (verb > 0) {
            const HRESULT hr = c.DoVerbPrimary();
            return FAILED(hr) ? hr : OLEOBJ_S_INVALIDVERB;
        }
        return E_NOTIMPL;
    }
    HRESULT EnumVerbs(IEnumOLEVERB** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        return OLE_S_USEREG;
    }
    // The control is always up to date: it draws from the data as it is.
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* clsid) override {
        if (clsid == nullptr) {
            return E_POINTER;
        }
        *clsid = T::GetObjectCLSID();
        return S_OK;
    }
    HRESULT GetUserType(DWORD, LPOLESTR* name) override {
        if (name == nullptr) {
            return E_POINTER;
        }
        *name = nullptr;
        return OLE_S_USEREG;
    }
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override {
        return control().IOleObject_SetExtent(aspect, size);
    }
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override {
        return control().IOleObject_GetExtent(aspect, size);
    }
    HRESULT Advise(IAdviseSink* sink, DWORD* connection) override {
        if (connection == nullptr) {
            return E_POINTER;
        }
        *connection = 0;
        const HRESULT hr = holder();
        return FAILED(hr) ? hr : control().m_spOleAdviseHolder->Advise(sink, connection);
    }
    HRESULT Unadvise(DWORD connection) override {
        CComControlBase& c = control();
        return c.m_spOleAdviseHolder ? c.m_spOleAdviseHolder->Unadvise(connection)
                                     : OLE_E_NOCONNECTION;
    }
    HRESULT EnumAdvise(IEnumSTATDATA** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        const HRESULT hr = holder();
        return FAILED(hr) ? hr : control().m_spOleAdviseHolder->EnumAdvise(out);
    }
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override {
        if (status == nullptr) {
            return E_POINTER;
        }
        *status = aspect == DVASPECT_CONTENT ? CComControlBase::kMiscStatus : 0;
        return S_OK;
    }
    // The control draws in its own colours.
    HRESULT SetColorScheme(void*) override { return E_NOTIMPL; }

protected:
    ~IOleObjectImpl() = default;

private:
    CComControlBase& control() { return static_cast<T&>(*this); }

    // Makes the advise holder on first use.
    HRESULT holder() {
        CComControlBase& c = control();
        return c.m_spOleAdviseHolder ? S_OK : CreateOleAdviseHolder(&c.m_spOleAdviseHolder);
    }
};
