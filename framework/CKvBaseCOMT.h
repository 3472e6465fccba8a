// CKvBaseCOMT<T>: what sits between the control base and every control class T. It gives
// the base's IKvView4 face its IDispatch (over one type-information holder per control
// class, and the base's one binding table), tells a control's property sinks of changes,
// and hands out T's persistence property map. T derives from it and implements the control
// contract of CKvBaseCOM (ManufactureView, ShowPropertyPages, DescribeView, ControlClsid,
// ControlIid, ControlDispatch); T's own dual faces (IKvPicture, IKvDataBrowser) dispatch
// through FaceDispatcher.
#pragma once

#include "framework/KvModuleResources.h"
#include "host/control/CKvBaseCOM.h"
#include "platform/atl/CComTypeInfoHolder.h"
#include "platform/atl/CFirePropNotifyEvent.h"
#include "platform/typelib/Dispatcher.h"
#include "platform/typelib/OrrelLib.h"
#include "platform/typelib/OrrelTypeLib.h"

#include <span>
#include <string_view>

template <class T>
class CKvBaseCOMT : public CKvBaseCOM {
public:
    // `window` is T's window handle member.
    // The module's resource instance becomes the host resource library's.
    explicit CKvBaseCOMT(HWND& window) : CKvBaseCOM(this, window) { KvModuleResources::Attach(); }

    // ---- IDispatch of the IKvView4 face ----

    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 1;
        return S_OK;
    }

    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        return TypeInfo().GetTypeInfo(index, lcid, info);
    }

    // A name resolved before comes from the holder's cache, the others from the type
    // information.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return TypeInfo().GetIDsOfNames(names, count, ids);
    }

    // Straight to the base's members: the type information's Invoke calls the control's own
    // IDispatch, which may be this one.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override {
        return FaceDispatcher("IKvView4").Invoke(id, flags, params, result, exception, argError);
    }

    // A dispatcher of the base's members as interface `name` of OrrelLib declares them
    // ("IKvView4", "IKvPicture", "IKvDataBrowser").
    Dispatcher FaceDispatcher(std::string_view name) {
        return Dispatcher(*OrrelDispatchInterface(name), CKvBaseCOM::View4Bindings(),
                          static_cast<CKvBaseCOM&>(*this));
    }

    // ---- IDispatch of T's own dual face ----

    // Names and members of T's interface `primary` (bound by `bindings`), then of the faces
    // IKvPicture, IKvView4 and IKvDataBrowser: the first face that has the name or the member
    // answers.
    HRESULT DualIDsOfNamesOver(std::string_view primary, std::span<const DispatchBinding> bindings,
                               LPOLESTR* names, UINT count, DISPID* ids) {
        HRESULT hr = Dispatcher(*OrrelDispatchInterface(primary), bindings, static_cast<T&>(*this))
                         .GetIDsOfNames(names, count, ids);
        for (const char* face : kSharedFaces) {
            if (hr != DISP_E_UNKNOWNNAME) {
                break;
            }
            hr = FaceDispatcher(face).GetIDsOfNames(names, count, ids);
        }
        return hr;
    }
    HRESULT DualInvokeOver(std::string_view primary, std::span<const DispatchBinding> bindings,
                           DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError) {
        HRESULT hr = Dispatcher(*OrrelDispatchInterface(primary), bindings, static_cast<T&>(*this))
                         .Invoke(id, flags, params, result, exception, argError);
        for (const char* face : kSharedFaces) {
            if (hr != DISP_E_MEMBERNOTFOUND) {
                break;
            }
            hr = FaceDispatcher(face).Invoke(id, flags, params, result, exception, argError);
        }
        return hr;
    }

    // ---- Hooks ----

    // Marks the control dirty and tells every IPropertyNotifySink connected to the control.
    void PropertyChanged(DISPID dispid) override {
        SetDirty(true);
        if constexpr (requires(T & t) { t.m_bRequiresSave = true; }) {
            static_cast<T*>(this)->m_bRequiresSave = true;
        }
        if (IDispatch* control = ControlDispatch()) {
            CFirePropNotifyEvent::FireOnChanged(control, dispid);
        }
    }

    // T's persistence property map.
    static auto GetPropertyMap() { return T::GetPropertyMap(); }

private:
    static constexpr const char* kSharedFaces[] = {"IKvPicture", "IKvView4", "IKvDataBrowser"};

    // The type information of the IKvView4 face and the names resolved through it, shared
    // by every control of class T.
    static CComTypeInfoHolder& TypeInfo() {
        static CComTypeInfoHolder holder(IID_IKvView4, &OrrelTypeLib);
        return holder;
    }
};
