// CComConnectionPoint: one connection point of an object, for one outgoing interface. It
// lives inside its object (IConnectionPointImpl holds it) and has no life of its own:
// AddRef and Release count on the object, while QueryInterface answers for the point itself
// (a connection point is an object of its own to its clients). Sinks are kept in the order
// they were connected; cookies are never 0 and not reused.
#pragma once

#include "platform/atl/AtlConnection.h"
#include "platform/com/ConnectionPoint.h"

#include <mutex>
#include <vector>

class CComConnectionPoint final : public IConnectionPoint {
public:
    // The object a point belongs to, asked when the point needs it.
    class Owner {
    public:
        virtual IUnknown* ConnectionPointOwner() = 0;

    protected:
        ~Owner() = default;
    };

    CComConnectionPoint(const IID& iid, Owner& owner) noexcept : iid_(iid), owner_(owner) {}
    CComConnectionPoint(const CComConnectionPoint&) = delete;
    CComConnectionPoint& operator=(const CComConnectionPoint&) = delete;
    virtual ~CComConnectionPoint() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** out) override;

    // The connected sinks (each as the outgoing interface), in the order they came.
    std::vector<CComPtr<IUnknown>> Sinks() const;

private:
    const IID& iid_;
    Owner& owner_;
    mutable std::mutex mutex_;
    std::vector<AtlConnection> connections_;
    DWORD nextCookie_ = 1;
};
