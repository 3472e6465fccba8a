// IQuickActivateImpl<T>: IQuickActivate of control T (a CComControl). One call does what a
// container would otherwise do in several: it gives the control its site, connects the
// container's view sink and property-notify sink, and learns the control's misc and view
// status. The control's event interface carries no events and has no connection point,
// so a container's event sink is not connected (its cookie stays 0).
#pragma once

#include "platform/atl/CComControlBase.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/OleControl.h"

#include <cstddef>

template <class T>
class IQuickActivateImpl : public IQuickActivate {
public:
    // E_INVALIDARG when either record is too short for the members the call reads and
    // writes (older containers' shorter QACONTAINER is fine up to the ambient flags).
    HRESULT QuickActivate(QACONTAINER* container, QACONTROL* answer) override {
        if (container == nullptr || answer == nullptr) {
            return E_POINTER;
        }
        if (container->cbSize < offsetof(QACONTAINER, colorFore) ||
            answer->cbSize < offsetof(QACONTROL, dwPointerActivationPolicy)) {
            return E_INVALIDARG;
        }
        CComControlBase& c = control();
        HRESULT hr = c.IOleObject_SetClientSite(container->pClientSite);
        if (FAILED(hr)) {
            return hr;
        }
        if (container->pAdviseSink != nullptr) {
            c.m_spAdviseSink = container->pAdviseSink;
            c.m_dwViewAdviseAspects = DVASPECT_CONTENT;
            c.m_dwViewAdviseFlags = 0;
        }
        answer->dwMiscStatus = CComControlBase::kMiscStatus;
        answer->dwViewStatus = CComControlBase::kViewStatus;
        answer->dwEventCookie = 0;
        answer->dwPropNotifyCookie = 0;
        if (answer->cbSize >= sizeof(QACONTROL)) {
            answer->dwPointerActivationPolicy = 0;
        }
        if (container->pPropertyNotifySink != nullptr) {
            hr = connectPropertySink(container->pPropertyNotifySink, answer->dwPropNotifyCookie);
        }
        return hr;
    }
    HRESULT SetContentExtent(SIZEL* size) override {
        return control().IOleObject_SetExtent(DVASPECT_CONTENT, size);
    }
    HRESULT GetContentExtent(SIZEL* size) override {
        return control().IOleObject_GetExtent(DVASPECT_CONTENT, size);
    }

protected:
    ~IQuickActivateImpl() = default;

private:
    CComControlBase& control() { return static_cast<T&>(*this); }

    // Connects the sink the way any client would, through the control's
    // IConnectionPointContainer.
    HRESULT connectPropertySink(IPropertyNotifySink* sink, DWORD& cookie) {
        CComPtr<IConnectionPointContainer> points;
        HRESULT hr = control().ControlUnknown()->QueryInterface(IID_IConnectionPointContainer,
                                                                reinterpret_cast<void**>(&points));
        if (FAILED(hr)) {
            return hr;
        }
        CComPtr<IConnectionPoint> point;
        hr = points->FindConnectionPoint(IID_IPropertyNotifySink, &point);
        if (FAILED(hr)) {
            return hr;
        }
        return point->Advise(sink, &cookie);
    }
};
