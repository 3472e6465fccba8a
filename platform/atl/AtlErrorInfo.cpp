/*
 * Builds COM error objects for the template library's objects and makes each one the thread's
 * current error. The text overload fills an ICreateErrorInfo and hands it to SetErrorInfo. The
 * resource overload first turns the number into text through the lookup the host installs, then
 * calls the text overload. Both return the HRESULT they were given, changed into a failure when it
 * is S_OK.
 */
#include "platform/atl/AtlErrorInfo.h"

#include "platform/atl/CAtlModule.h"
#include "platform/com/Bstr.h"

#include <atomic>

namespace {

// Atomic, so the host may install or remove the lookup while other threads are loading text.
std::atomic<AtlTextLookup> textLookup{nullptr};

// The interface-specific failure codes (facility 4) that numbered messages stand for.
constexpr std::uint32_t kInterfaceFailure = 0x80040000u;

std::u16string SourceOf(const CLSID& clsid) {
    if (CAtlModule* module = CAtlModule::Current()) {
        const std::string_view progId = module->ProgIdOf(clsid);
        if (!progId.empty()) {
            return Utf8ToUtf16(progId);
        }
    }
    // Without a module, or for a class missing from its table, the source is the CLSID's text.
    return Utf8ToUtf16(clsid.ToString());
}

HINSTANCE ResourceInstance(HINSTANCE instance) {
    // A null instance resolves to the current module's resource instance, and stays null when
    // there is no module.
    if (instance == nullptr) {
        if (CAtlModule* module = CAtlModule::Current()) {
            return module->GetResourceInstance();
        }
    }
    return instance;
}

} // namespace

void AtlSetTextLookup(AtlTextLookup lookup) noexcept {
    textLookup.store(lookup);
}

std::optional<std::string> AtlLoadText(HINSTANCE instance, UINT resourceId) {
    const AtlTextLookup lookup = textLookup.load();
    if (lookup == nullptr) {
        return std::nullopt;
    }
    return lookup(instance, resourceId);
}

HRESULT AtlSetErrorInfo(const CLSID& clsid, LPCOLESTR description, DWORD helpContext,
                        LPCOLESTR helpFile, const IID& iid, HRESULT hr, HINSTANCE) {
    if (hr == S_OK) {
        hr = DISP_E_EXCEPTION;
    }
    CComPtr<ICreateErrorInfo> create;
    // When no error object can be made, the caller still gets its failure code, only without error
    // information.
    if (FAILED(CreateErrorInfo(&create))) {
        return hr;
    }
    const std::u16string source = SourceOf(clsid);
    create->SetDescription(description);
    create->SetSource(source.c_str());
    create->SetGUID(iid);
    create->SetHelpFile(helpFile);
    create->SetHelpContext(helpContext);
    CComPtr<IErrorInfo> info;
    if (SUCCEEDED(create.QueryInterface(&info))) {
        SetErrorInfo(0, info);
    }
    return hr;
}

HRESULT AtlSetErrorInfo(const CLSID& clsid, UINT resourceId, DWORD helpContext, LPCOLESTR helpFile,
                        const IID& iid, HRESULT hr, HINSTANCE instance) {
    if (hr == S_OK) {
        // Only the low 16 bits of the number are kept: resource 1234 (0x4D2) gives 0x800404D2.
        hr = MakeHResult(kInterfaceFailure | (resourceId & 0xFFFFu));
    }
    const std::optional<std::string> text = AtlLoadText(ResourceInstance(instance), resourceId);
    // With no text found, the description is the number in decimal, "1234" in that example.
    const std::u16string description = Utf8ToUtf16(text ? *text : std::to_string(resourceId));
    return AtlSetErrorInfo(clsid, description.c_str(), helpContext, helpFile, iid, hr, instance);
}
