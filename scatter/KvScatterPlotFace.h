// The scatter plot's dual interface IKvScatterPlot2 (which also answers for IKvScatterPlot)
// as a C++ declaration, and the face through which the control implements it.
#pragma once

#include "framework/KvDualFace.h"
#include "platform/typelib/OrrelGuids.h"

struct IKvScatterPlot2 : IDispatch {
    static constexpr const IID& kIid = IID_IKvScatterPlot2;

protected:
    ~IKvScatterPlot2() = default;
};

using KvScatterPlotFace = KvDualFace<IKvScatterPlot2>;
