// Error information the way objects of the template library set it: AtlSetErrorInfo fills a
// new error object (description, source, interface, help) and makes it the thread's current
// error; ISupportErrorInfoImpl tells callers for which interfaces an object does that.
//
// A description may be given as a resource number. The text is then looked up through the
// text lookup the host installs (AtlSetTextLookup) in the resource instance given, or in the
// current module's resource instance; without a lookup, or when it has no such text, the
// description is the number itself.
#pragma once

#include "platform/com/ErrorInfo.h"
#include "platform/com/Guid.h"
#include "platform/win/WinDefs.h"

#include <optional>
#include <string>

// Text `resourceId` of resource instance `instance` (UTF-8), or nullopt when it has none.
using AtlTextLookup = std::optional<std::string> (*)(HINSTANCE instance, UINT resourceId);

// Installs the lookup for resource numbers (null removes it); any thread may call.
void AtlSetTextLookup(AtlTextLookup lookup) noexcept;
// Text `resourceId` of `instance` through the installed lookup; nullopt without one.
std::optional<std::string> AtlLoadText(HINSTANCE instance, UINT resourceId);

// Sets the thread's error information and answers `hr`. The source is the ProgID of `clsid`
// when the current module's class table has one, else the CLSID in braces; the GUID is
// `iid`. Since the call reports a failure, an `hr` of 0 becomes one: DISP_E_EXCEPTION for a
// text, and the interface-specific failure 0x80040000 + number for a resource number.
// `instance` null means the current module's resource instance.
HRESULT AtlSetErrorInfo(const CLSID& clsid, LPCOLESTR description, DWORD helpContext,
                        LPCOLESTR helpFile, const IID& iid, HRESULT hr, HINSTANCE instance);
HRESULT AtlSetErrorInfo(const CLSID& clsid, UINT resourceId, DWORD helpContext, LPCOLESTR helpFile,
                        const IID& iid, HRESULT hr, HINSTANCE instance);
