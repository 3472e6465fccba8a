// The platform's standard types that type libraries name without declaring them (IUnknown,
// IDispatch, IFontDisp, IPictureDisp), as the library "stdole" that they import. Only the
// names, identifiers, kinds and bases of these types are described: their members belong to
// the platform's own declarations.
#pragma once

#include "platform/com/TypeLib.h"
#include "platform/typelib/TypeLibModel.h"

const TypeLibraryDesc& StdOleLib();

// The process's one ITypeLib of StdOleLib, with one reference for the caller.
HRESULT StdOleTypeLib(ITypeLib** library);
