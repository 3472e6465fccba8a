// A small control for the persistence tests and fuzzers: a dispatch interface over a few
// typed properties, an extent, and a property map, with a log of the puts it received. It
// lives on the caller's stack; its reference count only shows balance.
#pragma once

#include "platform/atl/PropertyMap.h"
#include "platform/com/ErrorInfo.h"

#include <new>
#include <string>
#include <vector>

// The control's class, and the property page for most map entries.
inline constexpr CLSID CLSID_PersistTestPage{
    0x6f72b0f0u, 0x1234u, 0x4321u, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

// A hand-written IDispatch with no type information: GetIDsOfNames knows no names, so callers
// reach properties only by DISPID through Invoke.
class PersistTestControl : public IDispatch {
public:
    virtual ~PersistTestControl() = default;

    // The DISPIDs also index kNames in Put, so that table must list the names in this order, with
    // index 0 unused.
    enum : DISPID { kText = 1, kReal = 2, kCount = 3, kFlag = 4, kTotal = 5, kLabel = 6 };

    // The entry order sets the order in which a load puts properties. Flag and Total carry
    // CLSID_NULL, and Total's type is given as VT_I4.
    BEGIN_PROP_MAP(PersistTestControl)
    PROP_ENTRY("Text", kText, CLSID_PersistTestPage)
    PROP_ENTRY("Real", kReal, CLSID_PersistTestPage)
    PROP_ENTRY("Count", kCount, CLSID_PersistTestPage)
    PROP_ENTRY("Flag", kFlag, CLSID_NULL)
    PROP_ENTRY_TYPE("Total", kTotal, CLSID_NULL, VT_I4)
    PROP_ENTRY("Label", kLabel, CLSID_PersistTestPage)
    PROP_PAGE(CLSID_PersistTestPage)
    END_PROP_MAP()

    struct {
        // Tests check that the default cx of 100 is still there to prove a refused load left the
        // extent alone.
        LONG cx = 100;
        LONG cy = 50;
    } m_sizeExtent;
    CComBSTR text;
    double real = 1.0;
    SHORT count = 0;
    bool flag = false;
    LONG total = 0;
    CComBSTR label;
    // The names of the properties put, in order. Count refuses a negative value with error
    // information, as a control's range check does. With `labelRunsOutOfMemory` a put of
    // Label throws std::bad_alloc, as copying its value does when memory runs out.
    std::vector<std::string> puts;
    bool labelRunsOutOfMemory = false;
    // Starts at 0. AddRef and Release only count and never delete, since the object lives on the
    // caller's stack.
    ULONG refs = 0;

    IUnknown* Unknown() { return static_cast<IDispatch*>(this); }

    // Only IUnknown and IDispatch are answered, both with the same pointer.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) override {
        // A get takes precedence when both flags are set.
        if ((flags & DISPATCH_PROPERTYGET) != 0) {
            return Get(id, result);
        }
        // A put must carry exactly one argument, named DISPID_PROPERTYPUT; anything else is
        // reported as an unknown member.
        if ((flags & DISPATCH_PROPERTYPUT) == 0 || params == nullptr || params->cArgs != 1 ||
            params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
            return DISP_E_MEMBERNOTFOUND;
        }
        return Put(id, params->rgvarg[0]);
    }

private:
    // Builds the value with its field's own variant type (Count as VT_I2, Total as VT_I4), then
    // copies it into the caller's result.
    HRESULT Get(DISPID id, VARIANT* result) {
        CComVariant value;
        switch (id) {
        case kText:
            value = CComVariant(text);
            break;
        case kReal:
            value = CComVariant(real);
            break;
        case kCount:
            value = CComVariant(count);
            break;
        case kFlag:
            value = CComVariant(flag);
            break;
        case kTotal:
            value = CComVariant(total);
            break;
        case kLabel:
            value = CComVariant(label);
            break;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
        return VariantCopy(result, &value);
    }

    static HRESULT As(const VARIANT& in, VARTYPE vt, CComVariant& out) {
        // Uses VariantChangeType with no flags, so "abc" asked for as VT_R8 gives
        // DISP_E_TYPEMISMATCH and 70000 asked for as VT_I2 gives DISP_E_OVERFLOW.
        return VariantChangeType(&out, &in, 0, vt);
    }

    // Each case converts first and assigns only on success, so a failed conversion leaves the
    // field unchanged and nothing is logged.
    HRESULT Put(DISPID id, const VARIANT& in) {
        CComVariant value;
        HRESULT hr = S_OK;
        switch (id) {
        case kText:
            if (SUCCEEDED(hr = As(in, VT_BSTR, value))) {
                text = CComBSTR(BstrView(value.bstrVal));
            }
            break;
        case kReal:
            if (SUCCEEDED(hr = As(in, VT_R8, value))) {
                real = value.dblVal;
            }
            break;
        case kCount:
            if (SUCCEEDED(hr = As(in, VT_I2, value))) {
                if (value.iVal < 0) {
                    // Returns before the log, so a refused Count never shows in puts.
                    return Refuse(E_INVALIDARG, u"Count must not be negative");
                }
                count = value.iVal;
            }
            break;
        case kFlag:
            if (SUCCEEDED(hr = As(in, VT_BOOL, value))) {
                flag = value.boolVal != VARIANT_FALSE;
            }
            break;
        case kTotal:
            if (SUCCEEDED(hr = As(in, VT_I4, value))) {
                total = value.lVal;
            }
            break;
        case kLabel:
            if (labelRunsOutOfMemory) {
                // Thrown before any conversion, so label and the log stay unchanged.
                throw std::bad_alloc();
            }
            if (SUCCEEDED(hr = As(in, VT_BSTR, value))) {
                label = CComBSTR(BstrView(value.bstrVal));
            }
            break;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
        if (SUCCEEDED(hr)) {
            static const char* const kNames[] = {"",     "Text",  "Real", "Count",
                                                 "Flag", "Total", "Label"};
            // Indexed by DISPID: a put of kCount (3) logs "Count".
            puts.push_back(kNames[id]);
        }
        return hr;
    }

    // Sets a description for the thread's error information, so a caller that reads it sees the
    // text, and returns hr unchanged.
    static HRESULT Refuse(HRESULT hr, const OLECHAR* description) {
        CComPtr<ICreateErrorInfo> create;
        CreateErrorInfo(&create);
        create->SetDescription(description);
        CComPtr<IErrorInfo> info;
        create.QueryInterface(&info);
        SetErrorInfo(0, info);
        return hr;
    }
};
