// IClassFactory, the class object through which a server makes instances of one class.
#pragma once

#include "platform/com/Unknown.h"

struct IClassFactory : IUnknown {
    static constexpr const IID& kIid = IID_IClassFactory;

    // A new instance's interface `iid` in *object. `outer` is the controlling object when the
    // instance is aggregated; a class that cannot be aggregated answers
    // CLASS_E_NOAGGREGATION for a non-null `outer`.
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    // TRUE keeps the server loaded until a matching FALSE.
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};
