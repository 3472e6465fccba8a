// IConnectionPointImpl<T, &IID>: gives class T a connection point for one outgoing
// interface. T lists it in its connection point map (IConnectionPointContainerImpl.h), and
// finds it again through ConnectionPoint() to call the sinks. IPropertyNotifySinkCP<T> is
// the point through which controls announce property changes.
#pragma once

#include "platform/atl/CComConnectionPoint.h"
#include "platform/com/ConnectionPoint.h"

template <class T, const IID* piid>
class IConnectionPointImpl : private CComConnectionPoint::Owner {
public:
    IConnectionPointImpl() noexcept : m_point(*piid, *this) {}
    IConnectionPointImpl(const IConnectionPointImpl&) = delete;
    IConnectionPointImpl& operator=(const IConnectionPointImpl&) = delete;

    CComConnectionPoint& ConnectionPoint() noexcept { return m_point; }

protected:
    ~IConnectionPointImpl() = default;

private:
    IUnknown* ConnectionPointOwner() override { return static_cast<T*>(this)->GetUnknown(); }

    CComConnectionPoint m_point;
};

template <class T>
using IPropertyNotifySinkCP = IConnectionPointImpl<T, &IID_IPropertyNotifySink>;
