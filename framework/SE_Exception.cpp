/*
 * Turns a translated structured exception into E_UNEXPECTED, with error information giving its
 * code as eight hex digits and its description.
 */
#include "framework/SE_Exception.h"

#include "host/text/KvReportException.h"

#include <cstdio>

HRESULT KvReportException(const CLSID& clsid, const IID& iid, const SE_Exception& exception) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", exception.Code());
    return KvReportError(clsid, iid, E_UNEXPECTED,
                         "A system exception " + std::string(code) +
                             " occurred: " + exception.Description());
}
