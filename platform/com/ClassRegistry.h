// The process's table of class objects: a server registers the class object of each class
// it serves, and clients find classes by CLSID through it (a property frame creating its
// pages, a host creating a control) without knowing which server holds them.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/com/WinTypes.h"

// Registers `classObject` (one reference is taken) as the class object of `clsid` and gives
// the registration's cookie. A later registration of the same CLSID is found first until it
// is revoked.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD* cookie);
// Ends registration `cookie` and releases its class object; E_INVALIDARG for a cookie that
// is not registered.
HRESULT CoRevokeClassObject(DWORD cookie);
// Interface `iid` of the class object of `clsid`; REGDB_E_CLASSNOTREG when none is
// registered.
HRESULT CoGetClassObject(REFCLSID clsid, REFIID iid, void** object);
// A new instance of `clsid` made by its class object's IClassFactory.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object);
