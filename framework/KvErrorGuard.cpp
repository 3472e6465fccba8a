/*
 * Turns the exception being handled into a reported HRESULT, naming the control's class and
 * interface.
 */
#include "framework/KvErrorGuard.h"

#include "framework/SE_Exception.h"
#include "host/base/KvError.h"
#include "host/text/KvReportException.h"

#include <new>

HRESULT KvErrorGuard::ReportCurrent(const CLSID& clsid, const IID& iid) noexcept {
    try {
        // Rethrowing lets the clauses sort it by type; std::bad_alloc comes before std::exception
        // because it derives from it.
        throw;
    } catch (const KvError& error) {
        return KvReportException(clsid, iid, error);
    } catch (const std::bad_alloc& error) {
        return KvReportError(clsid, iid, E_OUTOFMEMORY, error.what());
    } catch (const std::exception& error) {
        return KvReportError(clsid, iid, E_UNEXPECTED, error.what());
    } catch (const SE_Exception& error) {
        return KvReportException(clsid, iid, error);
    } catch (...) {
        return KvReportException(clsid, iid);
    }
}
