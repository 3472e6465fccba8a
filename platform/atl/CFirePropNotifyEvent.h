// Calls the IPropertyNotifySink sinks connected to an object, found the way any client
// would find them: through the object's IConnectionPointContainer, its point for
// IPropertyNotifySink and that point's connections. The connections are taken before the
// first call, so a sink may disconnect (or connect another) while it is being called.
#pragma once

#include "platform/com/ConnectionPoint.h"

class CFirePropNotifyEvent {
public:
    // Tells every sink that property `dispid` changed (DISPID_UNKNOWN: several may have).
    // A failing sink does not keep the others from being told.
    static HRESULT FireOnChanged(IUnknown* object, DISPID dispid);
    // Asks every sink whether property `dispid` may change: S_FALSE as soon as one refuses,
    // S_OK when all allow it (or there is none).
    static HRESULT FireOnRequestEdit(IUnknown* object, DISPID dispid);
};
