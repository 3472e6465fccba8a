// Data transfer: how an object hands out its data in a format (FORMATETC) on a storage
// medium (STGMEDIUM) through IDataObject, how a client is told when the data or the
// picture changes (IAdviseSink), and the holder that keeps an object's data advise
// connections (IDataAdviseHolder, made by CreateDataAdviseHolder).
#pragma once

#include "platform/com/ClipboardFormat.h"
#include "platform/com/OleErrors.h"
#include "platform/com/Persist.h"
#include "platform/com/Unknown.h"

// Monikers name linked objects; our hosts link nothing, so they are only passed along.
struct IMoniker;

// A target device the data is rendered for: a size-prefixed record of the device's names
// and its mode. Our pictures are device independent, so it is only passed along.
struct DVTARGETDEVICE {
    DWORD tdSize;
    WORD tdDriverNameOffset;
    WORD tdDeviceNameOffset;
    WORD tdPortNameOffset;
    WORD tdExtDevmodeOffset;
    BYTE tdData[1];
};

// The aspects an object can be drawn or rendered in.
inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD DVASPECT_THUMBNAIL = 2;
inline constexpr DWORD DVASPECT_ICON = 4;
inline constexpr DWORD DVASPECT_DOCPRINT = 8;

// The media data travels on; a FORMATETC may allow several at once (or-ed).
inline constexpr DWORD TYMED_NULL = 0;
inline constexpr DWORD TYMED_HGLOBAL = 1;
inline constexpr DWORD TYMED_FILE = 2;
inline constexpr DWORD TYMED_ISTREAM = 4;
inline constexpr DWORD TYMED_ISTORAGE = 8;
inline constexpr DWORD TYMED_GDI = 16;
inline constexpr DWORD TYMED_MFPICT = 32;
inline constexpr DWORD TYMED_ENHMF = 64;

// A kind of data: format, device, aspect, part (lindex, -1 for all) and accepted media.
struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

// Data on a medium. The medium holds what `tymed` says: a stream or a storage (each with
// one reference for the receiver). Global memory, files and GDI handles are media of other
// platforms' programs; nothing here makes them. When pUnkForRelease is not null, releasing
// the medium releases it too.
struct STGMEDIUM {
    DWORD tymed;
    union {
        IStream* pstm;
        IStorage* pstg;
    };
    IUnknown* pUnkForRelease;
};

// Frees a medium the way its tymed says (releases the stream or storage, then
// pUnkForRelease) and leaves it TYMED_NULL. Null is allowed.
void ReleaseStgMedium(STGMEDIUM* medium) noexcept;

// Advise flags.
inline constexpr DWORD ADVF_NODATA = 1;
inline constexpr DWORD ADVF_PRIMEFIRST = 2;
inline constexpr DWORD ADVF_ONLYONCE = 4;
inline constexpr DWORD ADVF_DATAONSTOP = 64;

// Which formats EnumFormatEtc lists: those GetData gives or those SetData takes.
inline constexpr DWORD DATADIR_GET = 1;
inline constexpr DWORD DATADIR_SET = 2;

struct IAdviseSink;

// One advise connection, as EnumAdvise and EnumDAdvise list it.
struct STATDATA {
    FORMATETC formatetc;
    DWORD advf;
    IAdviseSink* pAdvSink;
    DWORD dwConnection;
};

struct IEnumFORMATETC : IUnknown {
    static constexpr const IID& kIid = IID_IEnumFORMATETC;

    // Up to `count` formats into `items` (a target device is the caller's, freed with
    // CoTaskMemFree); S_FALSE when fewer were left. `fetched` may be null for count 1.
    virtual HRESULT Next(ULONG count, FORMATETC* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** out) = 0;

protected:
    ~IEnumFORMATETC() = default;
};

struct IEnumSTATDATA : IUnknown {
    static constexpr const IID& kIid = IID_IEnumSTATDATA;

    // Up to `count` connections into `items`, each sink with a reference for the caller.
    virtual HRESULT Next(ULONG count, STATDATA* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumSTATDATA** out) = 0;

protected:
    ~IEnumSTATDATA() = default;
};

// What a container gives an object to hear of changes. The calls are notifications: they
// answer nothing, and the object goes on whatever the sink does.
struct IAdviseSink : IUnknown {
    static constexpr const IID& kIid = IID_IAdviseSink;

    // The data of `format` changed; `medium` holds the new data, or TYMED_NULL when the
    // connection asked for none (ADVF_NODATA). The medium stays the caller's.
    virtual void OnDataChange(FORMATETC* format, STGMEDIUM* medium) = 0;
    // The picture of `aspect` changed: the container draws the object again.
    virtual void OnViewChange(DWORD aspect, LONG lindex) = 0;
    virtual void OnRename(IMoniker* moniker) = 0;
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;

protected:
    ~IAdviseSink() = default;
};

struct IDataObject : IUnknown {
    static constexpr const IID& kIid = IID_IDataObject;

    // The data of `format` on a medium the object allocates; the caller frees it with
    // ReleaseStgMedium. DV_E_FORMATETC, DV_E_TYMED, DV_E_DVASPECT or DV_E_LINDEX for a
    // kind of data the object does not give.
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    // The same into a medium the caller allocated.
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    // S_OK when GetData would give `format`, else the DV_E_ code it would answer.
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) = 0;
    // Takes data; `release` says whether the object frees the medium.
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) = 0;
    // Connects `sink` to changes of the data of `format`; `connection` gets the cookie.
    virtual HRESULT DAdvise(FORMATETC* format, DWORD advf, IAdviseSink* sink,
                            DWORD* connection) = 0;
    // OLE_E_NOCONNECTION for a cookie that names no connection.
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** out) = 0;

protected:
    ~IDataObject() = default;
};

// The data advise connections of one object: a data object keeps its DAdvise callers here
// and tells them all with SendOnDataChange.
struct IDataAdviseHolder : IUnknown {
    static constexpr const IID& kIid = IID_IDataAdviseHolder;

    // Connects `sink` to the data of `format` (E_INVALIDARG for a null sink or format).
    // ADVF_PRIMEFIRST sends the data (or, with ADVF_NODATA, the notice) at once; with
    // ADVF_ONLYONCE as well the connection ends there and `connection` is 0.
    virtual HRESULT Advise(IDataObject* data, FORMATETC* format, DWORD advf, IAdviseSink* sink,
                           DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** out) = 0;
    // Tells every sink: each gets the data of its format from `data` (none with
    // ADVF_NODATA); ADVF_ONLYONCE connections end after their call. `advf` may add
    // ADVF_NODATA for all.
    virtual HRESULT SendOnDataChange(IDataObject* data, DWORD reserved, DWORD advf) = 0;

protected:
    ~IDataAdviseHolder() = default;
};

// A new, empty data advise holder (one reference).
HRESULT CreateDataAdviseHolder(IDataAdviseHolder** out);

// A copy of `from` into *to whose target device (when there is one) is a new block from
// CoTaskMemAlloc, which the receiver frees. DV_E_DVTARGETDEVICE for a device record
// shorter than its own header, E_OUTOFMEMORY when the copy cannot be made.
HRESULT CopyFormatEtc(const FORMATETC& from, FORMATETC* to) noexcept;
