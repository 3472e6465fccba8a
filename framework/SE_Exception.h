// A structured exception (a hardware fault or a system exception) translated into a C++
// exception, so the member that ran into it can report it as an HRESULT.
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <string>

class SE_Exception {
public:
    SE_Exception(unsigned code, std::string description)
        : code_(code), description_(std::move(description)) {}

    unsigned Code() const noexcept { return code_; }
    const std::string& Description() const noexcept { return description_; }

private:
    unsigned code_;
    std::string description_;
};

// E_UNEXPECTED, with error information naming the exception's code and description.
HRESULT KvReportException(const CLSID& clsid, const IID& iid, const SE_Exception& exception);
