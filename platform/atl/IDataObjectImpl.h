// IDataObjectImpl<T>: IDataObject of control T (a CComControl). The control gives one kind
// of data: its picture at its extent as the bytes of a PNG file in a stream (clipboard
// format "PNG", content aspect, TYMED_ISTREAM). It takes no data and has no canonical
// forms (E_NOTIMPL, as a data object without them answers), and keeps its data sinks in a
// data advise holder, told when the control changes.
#pragma once

#include "platform/atl/AtlPicture.h"
#include "platform/atl/CComControlBase.h"
#include "platform/com/AdviseConnection.h"
#include "platform/com/DataObject.h"

#include <algorithm>
#include <memory>
#include <new>

template <class T>
class IDataObjectImpl : public IDataObject {
public:
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) {
            return E_POINTER;
        }
        medium->tymed = TYMED_NULL;
        medium->pstm = nullptr;
        medium->pUnkForRelease = nullptr;
        HRESULT hr = check(*format, true);
        if (FAILED(hr)) {
            return hr;
        }
        CComControlBase& c = control();
        hr = AtlRenderPngStream(
            static_cast<LONG>(std::min<ULONG>(c.m_sizeExtent.cx, kAtlMaxPictureSize + 1)),
            static_cast<LONG>(std::min<ULONG>(c.m_sizeExtent.cy, kAtlMaxPictureSize + 1)),
            [&](HDC dc, const RECT& bounds) { return c.DrawControl(dc, bounds); }, &medium->pstm);
        if (SUCCEEDED(hr)) {
            medium->tymed = TYMED_ISTREAM;
        }
        return hr;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override {
        return format == nullptr ? E_POINTER : check(*format, true);
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* canonical) override {
        if (canonical != nullptr) {
            canonical->ptd = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        if (direction != DATADIR_GET) {
            return E_NOTIMPL;
        }
        try {
            auto formats =
                std::make_shared<const std::vector<FORMATETC>>(std::vector<FORMATETC>{pngFormat()});
            return FormatEtcEnumerator::Create(std::move(formats), 0, out);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    // A sink asking for no data (ADVF_NODATA) may name no medium.
    HRESULT DAdvise(FORMATETC* format, DWORD advf, IAdviseSink* sink, DWORD* connection) override {
        if (connection == nullptr) {
            return E_POINTER;
        }
        *connection = 0;
        if (format == nullptr || sink == nullptr) {
            return E_INVALIDARG;
        }
        HRESULT hr = check(*format, (advf & ADVF_NODATA) == 0);
        if (FAILED(hr)) {
            return hr;
        }
        CComControlBase& c = control();
        if (!c.m_spDataAdviseHolder) {
            hr = CreateDataAdviseHolder(&c.m_spDataAdviseHolder);
            if (FAILED(hr)) {
                return hr;
            }
        }
        return c.m_spDataAdviseHolder->Advise(this, format, advf, sink, connection);
    }
    HRESULT DUnadvise(DWORD connection) override {
        CComControlBase& c = control();
        return c.m_spDataAdviseHolder ? c.m_spDataAdviseHolder->Unadvise(connection)
                                      : OLE_E_NOCONNECTION;
    }
    HRESULT EnumDAdvise(IEnumSTATDATA** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        CComControlBase& c = control();
        if (!c.m_spDataAdviseHolder) {
            return EnumAdviseConnections({}, out);
        }
        return c.m_spDataAdviseHolder->EnumAdvise(out);
    }

protected:
    ~IDataObjectImpl() = default;

private:
    CComControlBase& control() { return static_cast<T&>(*this); }

    static FORMATETC pngFormat() {
        return FORMATETC{AtlPngClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    }

    // Whether `format` asks for the PNG picture; `needMedium` asks that it takes a stream.
    // The picture does not depend on a target device, so any device is accepted.
    static HRESULT check(const FORMATETC& format, bool needMedium) {
        if (format.cfFormat != AtlPngClipboardFormat()) {
            return DV_E_FORMATETC;
        }
        if (format.dwAspect != DVASPECT_CONTENT) {
            return DV_E_DVASPECT;
        }
        if (format.lindex != -1) {
            return DV_E_LINDEX;
        }
        if (needMedium && (format.tymed & TYMED_ISTREAM) == 0) {
            return DV_E_TYMED;
        }
        return S_OK;
    }
};
