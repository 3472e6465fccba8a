// The type library OrrelLib as type information: the one ITypeLib of the process over
// OrrelLib's description, importing the platform's standard types (StdOleLib.h). Built on
// first use; its type infos keep it alive for as long as a caller holds one.
#pragma once

#include "platform/com/TypeLib.h"

// The library, with one reference for the caller.
HRESULT OrrelTypeLib(ITypeLib** library);
