/*
 * Builds persistence errors from resource text and publishes their descriptions as the calling
 * thread's COM error information, mapping a file refusal's reason to the storage code it answers.
 */
#include "host/persist/KvPersistError.h"

#include "host/files/KvFileRefusal.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Unknown.h"

KvPersistError KvPersistError::FromResource(HRESULT hr, int textId, std::string_view fallback,
                                            KvValueList values) {
    return KvPersistError(
        hr, KvError::FromResource(textId, fallback, "Pers", std::move(values)).Message());
}

HRESULT KvSetPersistErrorInfo(HRESULT hr, const std::string& description, const IID& iid) {
    CComPtr<ICreateErrorInfo> create;
    // Without an error object the code still goes back to the caller, only without a description.
    if (FAILED(CreateErrorInfo(&create))) {
        return hr;
    }
    std::u16string text = Utf8ToUtf16(description);
    create->SetDescription(text.c_str());
    create->SetSource(u"Orrel");
    create->SetGUID(iid);
    CComPtr<IErrorInfo> info;
    // SetErrorInfo takes the IErrorInfo view of the object just made; if that query fails, the
    // thread's error information is left as it was.
    if (SUCCEEDED(create.QueryInterface(&info))) {
        SetErrorInfo(0, info);
    }
    return hr;
}

KvPersistError KvPersistError::OutOfMemory(const std::string& what) {
    return FromResource(E_OUTOFMEMORY, 8549, "?There is not enough memory for %1%", {what});
}

HRESULT KvSetFileRefusalInfo(const KvFileRefusal& refusal, const IID& iid) {
    // STG_E_READFAULT stays for Unreadable and for any reason the switch does not name.
    HRESULT hr = STG_E_READFAULT;
    switch (refusal.Why()) {
    case KvFileRefusal::Reason::BadPath:
        hr = STG_E_INVALIDNAME;
        break;
    case KvFileRefusal::Reason::Missing:
        hr = STG_E_FILENOTFOUND;
        break;
    case KvFileRefusal::Reason::Denied:
    case KvFileRefusal::Reason::NotAFile:
        hr = STG_E_ACCESSDENIED;
        break;
    case KvFileRefusal::Reason::TooLarge:
        hr = KV_E_PERSIST_CORRUPT;
        break;
    case KvFileRefusal::Reason::Unreadable:
        break;
    }
    return KvSetPersistErrorInfo(hr, refusal.Message(), iid);
}
