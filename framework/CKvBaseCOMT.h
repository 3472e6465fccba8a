// CKvBaseCOMT<T>: what sits between the control base and every control class T. It gives
// the base's IKvView4 face its IDispatch (over one type-information holder per control
// class, and the base's one binding table), tells a control's property sinks of changes,
// and hands out T's persistence property map. T derives from it and implements the control
// contract of CKvBaseCOM (ManufactureView, ShowPropertyPages, DescribeView, ControlClsid,
// ControlIid, ControlDispatch); T's own dual faces (IKvPicture, IKvDataBrowser) dispatch
// through FaceDispatcher.
#pragma once

#include "host/CKvBaseCOM.h"
#include "platform/atl/CFirePropNotifyEvent.h"
#include "platform/typelib/Dispatcher.h"
#include "platform/typelib/OrrelLib.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

template <class T>
class CKvBaseCOMT : public CKvBaseCOM {
public:
    // `window` is T's window handle member.
    explicit CKvBaseCOMT(HWND& window) : CKvBaseCOM(this, window) {}

    // ---- IDispatch of the IKvView4 face ----

    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        // Members are described by OrrelLib's data, not by type-information objects.
        *count = 0;
        return S_OK;
    }

    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info == nullptr) {
            return E_POINTER;
        }
        *info = nullptr;
        return DISP_E_BADINDEX;
    }

    // Each name is looked up first in the holder's cache, then in the interface; the first
    // unknown name stops the lookup.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (names == nullptr || ids == nullptr) {
            return E_POINTER;
        }
        if (count == 1) {
            if (const auto cached = Holder().Cached(names[0])) {
                ids[0] = *cached;
                return S_OK;
            }
        }
        const HRESULT hr = FaceDispatcher("IKvView4").GetIDsOfNames(names, count, ids);
        if (SUCCEEDED(hr) && count == 1) {
            Holder().Remember(names[0], ids[0]);
        }
        return hr;
    }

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
    // The names already resolved for the IKvView4 face, shared by every control of class T.
    class TypeInfoHolder {
    public:
        std::optional<DISPID> Cached(LPOLESTR name) {
            std::lock_guard lock(mutex_);
            const auto it = ids_.find(key(name));
            return it == ids_.end() ? std::nullopt : std::optional<DISPID>(it->second);
        }
        void Remember(LPOLESTR name, DISPID id) {
            std::lock_guard lock(mutex_);
            ids_.emplace(key(name), id);
        }

    private:
        // Names compare without regard to ASCII case.
        static std::u16string key(LPOLESTR name) {
            std::u16string text = name == nullptr ? std::u16string() : std::u16string(name);
            for (char16_t& c : text) {
                if (c >= u'A' && c <= u'Z') {
                    c = static_cast<char16_t>(c - u'A' + u'a');
                }
            }
            return text;
        }

        std::mutex mutex_;
        std::map<std::u16string, DISPID> ids_;
    };

    static TypeInfoHolder& Holder() {
        static TypeInfoHolder holder;
        return holder;
    }
};
