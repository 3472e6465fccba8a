// The error convention of every member that builds or changes a view: the body runs inside
// one guarded block, and what it throws becomes an HRESULT with error information naming the
// control's class and primary interface, by these clauses in order:
//   KvError             -> KvReportException (E_INVALIDARG or E_FAIL, the message)
//   std::bad_alloc      -> E_OUTOFMEMORY with the exception's text
//   any std::exception  -> E_UNEXPECTED with the exception's text
//   SE_Exception        -> KvReportException (E_UNEXPECTED, the code and description)
//   anything else       -> KvReportException (E_UNEXPECTED, "an unexpected error")
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

class KvErrorGuard {
public:
    // Runs `body` (which answers an HRESULT) under the convention.
    template <class Body>
    static HRESULT Run(const CLSID& clsid, const IID& iid, Body&& body) noexcept {
        try {
            return body();
        } catch (...) {
            return ReportCurrent(clsid, iid);
        }
    }

    // Reports the exception being handled; call only inside a catch block.
    static HRESULT ReportCurrent(const CLSID& clsid, const IID& iid) noexcept;
};
