// What the advise holders keep of one connection, and the enumerators that list them
// (EnumAdvise) and the formats of a data object (EnumFormatEtc).
#pragma once

#include "platform/com/DataObject.h"
#include "platform/com/SnapshotEnum.h"

#include <memory>
#include <vector>

// One connection: the format asked for (its target device, if any, copied into `device`),
// the advise flags, the sink and the cookie.
struct AdviseConnection {
    FORMATETC format{};
    std::vector<BYTE> device;
    DWORD advf = 0;
    CComPtr<IAdviseSink> sink;
    DWORD cookie = 0;

    // Keeps `asked` with a copy of its target device; DV_E_DVTARGETDEVICE for a device
    // record shorter than its header.
    HRESULT SetFormat(const FORMATETC& asked);
    // The format with its target device pointing into `device` (valid while this lives).
    FORMATETC Format() const;
};

// The connection for a caller of EnumAdvise: the format with a device of its own and the
// sink with a reference.
HRESULT CopyOut(const AdviseConnection& from, STATDATA* to);
// A format for a caller of EnumFormatEtc, with a device of its own.
HRESULT CopyOut(const FORMATETC& from, FORMATETC* to);

using StatDataEnumerator = SnapshotEnum<IEnumSTATDATA, STATDATA, AdviseConnection>;
using FormatEtcEnumerator = SnapshotEnum<IEnumFORMATETC, FORMATETC, FORMATETC>;

// A new enumerator (one reference) over a copy of `connections`.
HRESULT EnumAdviseConnections(const std::vector<AdviseConnection>& connections,
                              IEnumSTATDATA** out);
