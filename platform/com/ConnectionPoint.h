// Connection points: how an object calls back its clients. A client finds the object's
// connection point for an outgoing interface (IConnectionPointContainer) and gives it a sink
// implementing that interface (IConnectionPoint::Advise); the object then calls every
// connected sink. IPropertyNotifySink is the outgoing interface through which controls
// announce property changes.
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/com/Unknown.h"

struct IConnectionPoint;
struct IConnectionPointContainer;

// One connection: the sink and the cookie Advise gave for it.
struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
    static constexpr const IID& kIid = IID_IEnumConnections;

    // Up to `count` connections into `items` (each sink with a reference for the caller);
    // S_OK when all were there, S_FALSE when fewer. `fetched` may be null for count 1.
    virtual HRESULT Next(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** out) = 0;

protected:
    ~IEnumConnections() = default;
};

struct IEnumConnectionPoints : IUnknown {
    static constexpr const IID& kIid = IID_IEnumConnectionPoints;

    virtual HRESULT Next(ULONG count, IConnectionPoint** items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** out) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};

struct IConnectionPoint : IUnknown {
    static constexpr const IID& kIid = IID_IConnectionPoint;

    // The outgoing interface this point calls.
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
    // Connects `sink` (which must answer the outgoing interface, else
    // CONNECT_E_CANNOTCONNECT) and gives the cookie that disconnects it.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    // CONNECT_E_NOCONNECTION for a cookie that is not connected.
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** out) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr const IID& kIid = IID_IConnectionPointContainer;

    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;
    // CONNECT_E_NOCONNECTION when the object has no point for `iid`.
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

struct IPropertyNotifySink : IUnknown {
    static constexpr const IID& kIid = IID_IPropertyNotifySink;

    // Property `id` has changed (DISPID_UNKNOWN: several may have).
    virtual HRESULT OnChanged(DISPID id) = 0;
    // Asks whether property `id` may change: S_OK allows it, S_FALSE refuses.
    virtual HRESULT OnRequestEdit(DISPID id) = 0;

protected:
    ~IPropertyNotifySink() = default;
};
