// Turns a failure inside the host library into what crosses the automation boundary: an
// HRESULT, with the thread's error information naming the control's class, the interface
// called and a description.
#pragma once

#include "host/base/KvError.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <exception>
#include <string_view>

// A host error: E_INVALIDARG for errors about an argument (a case, a field, a slot, a
// parameter, an index), E_FAIL otherwise; the description is the filled message.
HRESULT KvReportException(const CLSID& clsid, const IID& iid, const KvError& error);
// A failure that is not a host error (the description names it as unexpected).
HRESULT KvReportException(const CLSID& clsid, const IID& iid);
// Sets the error information and answers `hr`.
HRESULT KvReportError(const CLSID& clsid, const IID& iid, HRESULT hr, std::string_view description);
// The HRESULT a host error stands for.
HRESULT KvErrorResult(const KvError& error) noexcept;
