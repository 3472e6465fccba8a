// The Tessera's dual interface IKvTessera2 (over IKvTessera) as a C++ declaration, and the
// face through which the control implements it and its 3D, lighting and calculated-measure
// faces.
#pragma once

#include "framework/KvDualFace.h"
#include "platform/typelib/OrrelGuids.h"

struct IKvTessera2 : IDispatch {
    static constexpr const IID& kIid = IID_IKvTessera2;

protected:
    ~IKvTessera2() = default;
};

using KvTesseraFace = KvDualFace<IKvTessera2>;
