/*
 * Frees storage media and deep-copies format descriptions, so that a copied FORMATETC owns its own
 * target device record.
 */
#include "platform/com/DataObject.h"

#include "platform/com/TaskMem.h"

#include <cstddef>
#include <cstring>

void ReleaseStgMedium(STGMEDIUM* medium) noexcept {
    if (medium == nullptr) {
        return;
    }
    if (medium->tymed == TYMED_ISTREAM && medium->pstm != nullptr) {
        medium->pstm->Release();
    } else if (medium->tymed == TYMED_ISTORAGE && medium->pstg != nullptr) {
        medium->pstg->Release();
    }
    if (medium->pUnkForRelease != nullptr) {
        medium->pUnkForRelease->Release();
    }
    // Clearing the fields makes a second call on the same medium do nothing rather than release
    // its objects twice.
    medium->tymed = TYMED_NULL;
    medium->pstm = nullptr;
    medium->pUnkForRelease = nullptr;
}

HRESULT CopyFormatEtc(const FORMATETC& from, FORMATETC* to) noexcept {
    if (to == nullptr) {
        return E_POINTER;
    }
    FORMATETC copy = from;
    if (from.ptd != nullptr) {
        const DWORD size = from.ptd->tdSize;
        // tdSize counts the whole record, header included. A size below the offset of tdData
        // cannot hold the header, so the copy is refused before memcpy reads that many bytes.
        if (size < offsetof(DVTARGETDEVICE, tdData)) {
            return DV_E_DVTARGETDEVICE;
        }
        copy.ptd = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(size));
        if (copy.ptd == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::memcpy(copy.ptd, from.ptd, size);
    }
    *to = copy;
    return S_OK;
}
