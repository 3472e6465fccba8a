/*
 * Makes the host resource library the module's resource instance, and answers string lookups for
 * that instance from the library's strings.
 */
#include "framework/KvModuleResources.h"

#include "host/text/KvResourceLibrary.h"
#include "platform/atl/AtlErrorInfo.h"
#include "platform/atl/CAtlModule.h"

namespace {

// Handles are opaque to everyone but this file, which hands out the library's address.
HINSTANCE HandleOf(const KvResourceLibrary* library) {
    // The handle is the library's own address, so LibraryText can recognise its instance by
    // comparing handles.
    return reinterpret_cast<HINSTANCE>(const_cast<KvResourceLibrary*>(library));
}

std::optional<std::string> LibraryText(HINSTANCE instance, UINT resourceId) {
    const KvResourceLibrary* library = ghResourceLibrary.load();
    // Any other instance, or no loaded library, gives no text.
    if (library == nullptr || instance != HandleOf(library)) {
        return std::nullopt;
    }
    const char* text = library->String(static_cast<int>(resourceId));
    return text == nullptr ? std::nullopt : std::optional<std::string>(text);
}

} // namespace

HINSTANCE KvModuleResources::Instance() {
    const KvResourceLibrary* library = ghResourceLibrary.load();
    if (library == nullptr) {
        // Searches for the library when the global does not hold one yet.
        library = KvResourceLibrary::FindResourceLibrary();
    }
    return library == nullptr ? nullptr : HandleOf(library);
}

void KvModuleResources::Attach() {
    const HINSTANCE instance = Instance();
    // Without a library, neither the text lookup nor the resource instance is changed.
    if (instance == nullptr) {
        return;
    }
    AtlSetTextLookup(&LibraryText);
    if (CAtlModule* module = CAtlModule::Current()) {
        module->SetResourceInstance(instance);
    }
}
