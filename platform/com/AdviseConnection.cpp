/*
 * Keeps a connection's format together with a private copy of its target device, builds a
 * FORMATETC that points back into that copy, and copies connections or formats out for enumerator
 * callers. EnumAdviseConnections copies the whole vector, so the enumerator keeps listing what was
 * there when it was made.
 */
#include "platform/com/AdviseConnection.h"

#include "platform/com/TaskMem.h"

#include <cstddef>
#include <cstring>
#include <new>

HRESULT AdviseConnection::SetFormat(const FORMATETC& asked) {
    // A tdSize smaller than the device header is rejected before anything is assigned, so a
    // failure leaves the connection as it was.
    if (asked.ptd != nullptr && asked.ptd->tdSize < offsetof(DVTARGETDEVICE, tdData)) {
        return DV_E_DVTARGETDEVICE;
    }
    format = asked;
    // The caller's device pointer is not kept; Format() points it at `device` instead.
    format.ptd = nullptr;
    device.clear();
    if (asked.ptd != nullptr) {
        const auto* bytes = reinterpret_cast<const BYTE*>(asked.ptd);
        device.assign(bytes, bytes + asked.ptd->tdSize);
    }
    return S_OK;
}

FORMATETC AdviseConnection::Format() const {
    FORMATETC result = format;
    if (!device.empty()) {
        // The copy is only read through the pointer: the caller's FORMATETC is not const.
        result.ptd = reinterpret_cast<DVTARGETDEVICE*>(const_cast<BYTE*>(device.data()));
    }
    return result;
}

HRESULT CopyOut(const AdviseConnection& from, STATDATA* to) {
    const HRESULT hr = CopyFormatEtc(from.Format(), &to->formatetc);
    if (FAILED(hr)) {
        return hr;
    }
    to->advf = from.advf;
    to->dwConnection = from.cookie;
    to->pAdvSink = nullptr;
    from.sink.CopyTo(&to->pAdvSink);
    return S_OK;
}

HRESULT CopyOut(const FORMATETC& from, FORMATETC* to) {
    return CopyFormatEtc(from, to);
}

HRESULT EnumAdviseConnections(const std::vector<AdviseConnection>& connections,
                              IEnumSTATDATA** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    try {
        // A bad_alloc from this copy or from creating the enumerator becomes E_OUTOFMEMORY, with
        // *out left null.
        auto items = std::make_shared<const std::vector<AdviseConnection>>(connections);
        return StatDataEnumerator::Create(std::move(items), 0, out);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
