// KvDualFace<I>: the face through which a control implements its own dual interface I beside
// the control base's IKvView4 face. Both derive from IDispatch, so the face renames its
// IDispatch members (DualIDsOfNames, DualInvoke) to keep the two faces' dispatch apart. I
// is a declaration deriving from IDispatch with its IID as `kIid`; its members are reached
// through IDispatch, with the ids and types of OrrelLib.
#pragma once

#include "platform/atl/CComTypeInfoHolder.h"
#include "platform/com/Dispatch.h"
#include "platform/typelib/OrrelTypeLib.h"

template <class I>
class KvDualFace : public I {
public:
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 1;
        return S_OK;
    }
    // I's type information, shared by every control of the class.
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        static CComTypeInfoHolder holder(I::kIid, &OrrelTypeLib);
        return holder.GetTypeInfo(index, lcid, info);
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return DualIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override {
        return DualInvoke(id, flags, params, result, exception, argError);
    }

protected:
    ~KvDualFace() = default;

    virtual HRESULT DualIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) = 0;
    virtual HRESULT DualInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* exception, UINT* argError) = 0;
};
