#include "host/persist/KvPersistError.h"

#include "platform/com/ErrorInfo.h"
#include "platform/com/Unknown.h"

HRESULT KvSetPersistErrorInfo(HRESULT hr, const std::string& description, const IID& iid) {
    CComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(&create))) {
        return hr;
    }
    std::u16string text = Utf8ToUtf16(description);
    create->SetDescription(text.c_str());
    create->SetSource(u"Orrel");
    create->SetGUID(iid);
    CComPtr<IErrorInfo> info;
    if (SUCCEEDED(create.QueryInterface(&info))) {
        SetErrorInfo(0, info);
    }
    return hr;
}
