// ISupportErrorInfoImpl<&IID_A, &IID_B, ...>: tells callers that failures of the listed
// interfaces come with error information (S_OK), and of any other not (S_FALSE).
#pragma once

#include "platform/com/ErrorInfo.h"

template <const IID*... piids>
class ISupportErrorInfoImpl : public ISupportErrorInfo {
public:
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
        return (... || (iid == *piids)) ? S_OK : S_FALSE;
    }

protected:
    ~ISupportErrorInfoImpl() = default;
};
