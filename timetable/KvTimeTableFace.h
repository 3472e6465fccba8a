// The time table's dual interface IKvTimeTable as a C++ declaration, and the face through
// which the control implements it.
#pragma once

#include "framework/KvDualFace.h"
#include "platform/typelib/OrrelGuids.h"

struct IKvTimeTable : IDispatch {
    static constexpr const IID& kIid = IID_IKvTimeTable;

protected:
    ~IKvTimeTable() = default;
};

using KvTimeTableFace = KvDualFace<IKvTimeTable>;
