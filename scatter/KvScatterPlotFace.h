// The scatter plot's dual interface IKvScatterPlot2 (which also answers for IKvScatterPlot)
// as a C++ declaration, and the face through which a control implements it beside the
// control base's IKvView4 face: both derive from IDispatch, so the face renames its
// IDispatch members to keep the two faces' dispatch apart.
#pragma once

#include "platform/atl/CComTypeInfoHolder.h"
#include "platform/com/Dispatch.h"
#include "platform/typelib/OrrelGuids.h"
#include "platform/typelib/OrrelTypeLib.h"

// Members are reached through IDispatch; their ids and types are those of OrrelLib.
struct IKvScatterPlot2 : IDispatch {
    static constexpr const IID& kIid = IID_IKvScatterPlot2;

protected:
    ~IKvScatterPlot2() = default;
};

class KvScatterPlotFace : public IKvScatterPlot2 {
public:
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 1;
        return S_OK;
    }
    // IKvScatterPlot2's type information, shared by every scatter plot.
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        static CComTypeInfoHolder holder(IID_IKvScatterPlot2, &OrrelTypeLib);
        return holder.GetTypeInfo(index, lcid, info);
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return PlotIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override {
        return PlotInvoke(id, flags, params, result, exception, argError);
    }

protected:
    ~KvScatterPlotFace() = default;

    virtual HRESULT PlotIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) = 0;
    virtual HRESULT PlotInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* exception, UINT* argError) = 0;
};
