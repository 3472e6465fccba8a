/*
 * Maps a host error's code to an HRESULT and sets a COM error object for the calling thread,
 * holding the class's GUID as source text, the interface and a UTF-16 description, then answers
 * the HRESULT.
 */
#include "host/text/KvReportException.h"

#include "host/base/KvTextSource.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"

#include <array>
#include <string>

namespace {

// The error codes that mean the caller passed something wrong.
constexpr std::array<std::string_view, 10> kArgumentCodes = {
    "Parm", "SLot", "Slot", "Case", "CatO", "Tabl", "VectorIndex", "Iter", "Dupl", "Colr"};

} // namespace

HRESULT KvErrorResult(const KvError& error) noexcept {
    for (std::string_view code : kArgumentCodes) {
        // Codes match exactly, letter case included; a code not listed gives E_FAIL.
        if (error.Code() == code) {
            return E_INVALIDARG;
        }
    }
    return E_FAIL;
}

HRESULT KvReportError(const CLSID& clsid, const IID& iid, HRESULT hr,
                      std::string_view description) {
    ICreateErrorInfo* create = nullptr;
    // Without an error object the HRESULT is still answered, only without a description.
    if (FAILED(CreateErrorInfo(&create))) {
        return hr;
    }
    const CComBSTR source(Utf8ToUtf16(clsid.ToString()));
    const CComBSTR text(Utf8ToUtf16(description));
    create->SetGUID(iid);
    create->SetSource(source.m_str);
    create->SetDescription(text.m_str);
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        // SetErrorInfo keeps its own reference, so the one QueryInterface gave is released here.
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
    return hr;
}

HRESULT KvReportException(const CLSID& clsid, const IID& iid, const KvError& error) {
    return KvReportError(clsid, iid, KvErrorResult(error), error.Message());
}

HRESULT KvReportException(const CLSID& clsid, const IID& iid) {
    // Failures that are not host errors always answer E_UNEXPECTED.
    return KvReportError(clsid, iid, E_UNEXPECTED,
                         KvTextSource::Text(8078, "?An unexpected error occurred"));
}
