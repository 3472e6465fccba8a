/*
 * Keeps one connection point's sinks in a mutex-guarded list, with cookies counted up from 1.
 * Advise stores each sink as its outgoing interface and Unadvise removes it by cookie.
 * EnumConnections and Sinks copy the list, so callers walk it without the lock. Reference counting
 * goes to the owning object, so the point lives exactly as long as that object.
 */
#include "platform/atl/CComConnectionPoint.h"

#include <algorithm>
#include <memory>
#include <utility>

HRESULT CComConnectionPoint::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CComConnectionPoint::AddRef() {
    return owner_.ConnectionPointOwner()->AddRef();
}

ULONG CComConnectionPoint::Release() {
    return owner_.ConnectionPointOwner()->Release();
}

HRESULT CComConnectionPoint::GetConnectionInterface(IID* iid) {
    if (iid == nullptr) {
        return E_POINTER;
    }
    *iid = iid_;
    return S_OK;
}

HRESULT CComConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    return owner_.ConnectionPointOwner()->QueryInterface(IID_IConnectionPointContainer,
                                                         reinterpret_cast<void**>(out));
}

HRESULT CComConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (cookie == nullptr) {
        return E_POINTER;
    }
    *cookie = 0;
    if (sink == nullptr) {
        return E_POINTER;
    }
    void* outgoing = nullptr;
    // The sink is asked for the outgoing interface itself, so a sink lacking it is refused and the
    // kept pointer is the one events are called on; the reference this query added becomes the
    // connection's through Attach.
    if (FAILED(sink->QueryInterface(iid_, &outgoing))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    AtlConnection connection;
    connection.sink.Attach(static_cast<IUnknown*>(outgoing));
    std::lock_guard lock(mutex_);
    // nextCookie_ reaches 0 only by wrapping past the largest DWORD; returning here destroys
    // `connection`, which releases the reference taken above.
    if (nextCookie_ == 0) {
        // Every cookie has been given out: refuse rather than hand out one in use.
        return CONNECT_E_ADVISELIMIT;
    }
    connection.cookie = nextCookie_++;
    *cookie = connection.cookie;
    connections_.push_back(std::move(connection));
    return S_OK;
}

HRESULT CComConnectionPoint::Unadvise(DWORD cookie) {
    CComPtr<IUnknown> sink;
    {
        std::lock_guard lock(mutex_);
        const auto found = std::find_if(connections_.begin(), connections_.end(),
                                        [&](const AtlConnection& c) { return c.cookie == cookie; });
        if (cookie == 0 || found == connections_.end()) {
            return CONNECT_E_NOCONNECTION;
        }
        sink = std::move(found->sink);
        connections_.erase(found);
    }
    // Released here, outside the lock: the sink's release may call back into this point.
    return S_OK;
}

HRESULT CComConnectionPoint::EnumConnections(IEnumConnections** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    std::shared_ptr<const CComEnumConnections::Items> items;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock into an immutable shared list, so the enumerator sees the
        // connections as they were at this moment, whatever later Advise or Unadvise calls do.
        items = std::make_shared<const CComEnumConnections::Items>(connections_);
    }
    return CComEnumConnections::Create(std::move(items), 0, out);
}

// Each CComPtr copy adds a reference, so callers can call the sinks after the lock is released,
// even if one is unadvised meanwhile.
std::vector<CComPtr<IUnknown>> CComConnectionPoint::Sinks() const {
    std::lock_guard lock(mutex_);
    std::vector<CComPtr<IUnknown>> sinks;
    sinks.reserve(connections_.size());
    for (const AtlConnection& connection : connections_) {
        sinks.push_back(connection.sink);
    }
    return sinks;
}
