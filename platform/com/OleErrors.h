// The result codes of embedding: what objects, their views and their data answer a
// container (OLE_*, OLEOBJ_*, DV_*, VIEW_*), beside the general codes of HResult.h.
#pragma once

#include "platform/com/HResult.h"

// Not an error: the caller should read the answer from the class's registration.
inline constexpr HRESULT OLE_S_USEREG = 0x00040000;
// DoVerb of a positive verb the object does not know: it did its primary verb instead.
inline constexpr HRESULT OLEOBJ_S_INVALIDVERB = 0x00040180;

inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = MakeHResult(0x80040003u);
// Unadvise of a cookie that names no connection.
inline constexpr HRESULT OLE_E_NOCONNECTION = MakeHResult(0x80040004u);
// The object has nothing to show for what was asked (no extent, no picture).
inline constexpr HRESULT OLE_E_BLANK = MakeHResult(0x80040007u);
inline constexpr HRESULT OLE_E_INVALIDRECT = MakeHResult(0x8004000Du);
inline constexpr HRESULT OLE_E_NOT_INPLACEACTIVE = MakeHResult(0x80040010u);

inline constexpr HRESULT DV_E_FORMATETC = MakeHResult(0x80040064u);
inline constexpr HRESULT DV_E_DVTARGETDEVICE = MakeHResult(0x80040065u);
inline constexpr HRESULT DV_E_STGMEDIUM = MakeHResult(0x80040066u);
inline constexpr HRESULT DV_E_STATDATA = MakeHResult(0x80040067u);
inline constexpr HRESULT DV_E_LINDEX = MakeHResult(0x80040068u);
inline constexpr HRESULT DV_E_TYMED = MakeHResult(0x80040069u);
inline constexpr HRESULT DV_E_CLIPFORMAT = MakeHResult(0x8004006Au);
inline constexpr HRESULT DV_E_DVASPECT = MakeHResult(0x8004006Bu);

inline constexpr HRESULT VIEW_E_DRAW = MakeHResult(0x80040140u);

inline constexpr HRESULT OLEOBJ_E_NOVERBS = MakeHResult(0x80040180u);
inline constexpr HRESULT OLEOBJ_E_INVALIDVERB = MakeHResult(0x80040181u);
