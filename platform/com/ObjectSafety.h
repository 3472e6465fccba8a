// IObjectSafety: lets a host that runs untrusted scripts ask an object to behave safely for
// them, interface by interface.
#pragma once

#include "platform/com/Unknown.h"

// Safe whatever a script does through the interface.
inline constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x1;
// Safe whatever data the object is initialised from.
inline constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_DATA = 0x2;
inline constexpr DWORD INTERFACE_USES_DISPEX = 0x4;
inline constexpr DWORD INTERFACE_USES_SECURITY_MANAGER = 0x8;

struct IObjectSafety : IUnknown {
    static constexpr const IID& kIid = IID_IObjectSafety;

    // The options the object supports for `iid`, and those now in force; E_NOINTERFACE
    // when it has no such interface.
    virtual HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) = 0;
    // Sets the options in `mask` to their bits in `enabled`; E_FAIL when the object cannot
    // honour an option asked for.
    virtual HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) = 0;

protected:
    ~IObjectSafety() = default;
};
