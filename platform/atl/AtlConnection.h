// The connections of a connection point as the point keeps them, and the enumerators of
// connections and connection points: snapshots taken when asked for, so a caller may walk
// them while the source changes (a sink disconnecting itself while it is being called).
#pragma once

#include "platform/com/ConnectionPoint.h"
#include "platform/com/SnapshotEnum.h"

// One connection of a connection point.
struct AtlConnection {
    CComPtr<IUnknown> sink;
    DWORD cookie = 0;
};

// Hand one held item out to a caller, who gets a reference of its own.
inline HRESULT CopyOut(const AtlConnection& from, CONNECTDATA* to) noexcept {
    to->dwCookie = from.cookie;
    to->pUnk = nullptr;
    from.sink.CopyTo(&to->pUnk);
    return S_OK;
}
inline HRESULT CopyOut(const CComPtr<IConnectionPoint>& from, IConnectionPoint** to) noexcept {
    *to = nullptr;
    from.CopyTo(to);
    return S_OK;
}

using CComEnumConnections = SnapshotEnum<IEnumConnections, CONNECTDATA, AtlConnection>;
using CComEnumConnectionPoints =
    SnapshotEnum<IEnumConnectionPoints, IConnectionPoint*, CComPtr<IConnectionPoint>>;
