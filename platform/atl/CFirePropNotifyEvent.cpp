/*
 * Both fire functions first collect the sinks into a vector of their own references through
 * ConnectedSinks, and only then call them. The walk is over that vector, so connections made or
 * dropped during a call do not change it. Failing to reach the container, the point or the
 * enumerator is returned before any sink is called.
 */
#include "platform/atl/CFirePropNotifyEvent.h"

#include <vector>

namespace {

// The sinks connected to `object`'s IPropertyNotifySink point, in connection order.
HRESULT ConnectedSinks(IUnknown* object, std::vector<CComPtr<IPropertyNotifySink>>& sinks) {
    if (object == nullptr) {
        return E_POINTER;
    }
    CComPtr<IConnectionPointContainer> container;
    HRESULT hr =
        object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IConnectionPoint> point;
    hr = container->FindConnectionPoint(IID_IPropertyNotifySink, &point);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IEnumConnections> connections;
    hr = point->EnumConnections(&connections);
    if (FAILED(hr)) {
        return hr;
    }
    CONNECTDATA data{};
    // A count of 1 allows a null fetched. The loop ends on S_FALSE (no more connections) or on any
    // failure.
    while (connections->Next(1, &data, nullptr) == S_OK) {
        CComPtr<IUnknown> unknown;
        // Attach takes over the reference that Next handed out, so it is released when unknown
        // leaves scope. A sink without IPropertyNotifySink is skipped.
        unknown.Attach(data.pUnk);
        CComPtr<IPropertyNotifySink> sink;
        if (unknown && SUCCEEDED(unknown.QueryInterface(&sink))) {
            sinks.push_back(std::move(sink));
        }
    }
    return S_OK;
}

} // namespace

HRESULT CFirePropNotifyEvent::FireOnChanged(IUnknown* object, DISPID dispid) {
    std::vector<CComPtr<IPropertyNotifySink>> sinks;
    const HRESULT hr = ConnectedSinks(object, sinks);
    if (FAILED(hr)) {
        return hr;
    }
    for (const CComPtr<IPropertyNotifySink>& sink : sinks) {
        sink->OnChanged(dispid);
    }
    return S_OK;
}

HRESULT CFirePropNotifyEvent::FireOnRequestEdit(IUnknown* object, DISPID dispid) {
    std::vector<CComPtr<IPropertyNotifySink>> sinks;
    const HRESULT hr = ConnectedSinks(object, sinks);
    if (FAILED(hr)) {
        return hr;
    }
    for (const CComPtr<IPropertyNotifySink>& sink : sinks) {
        // Only S_FALSE counts as a refusal. An error from a sink lets the loop go on to the next
        // one.
        if (sink->OnRequestEdit(dispid) == S_FALSE) {
            return S_FALSE;
        }
    }
    return S_OK;
}
