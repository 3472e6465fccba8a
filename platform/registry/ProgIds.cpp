/*
 * Resolves ProgIDs and CLSIDs through default values in the class registry. Each name, whether it
 * comes from the caller or from the registry, is checked before it is joined into a key path.
 * Failures are reported as COM error codes rather than thrown.
 */
#include "platform/registry/ProgIds.h"

namespace {

constexpr std::string_view kRoot = "HKEY_CLASSES_ROOT\\";

// A ProgID is one key name: nothing that would reach another key.
bool isProgId(std::string_view progId) {
    return !progId.empty() && progId.size() <= 255 &&
           progId.find_first_of("\\[]\n") == std::string_view::npos &&
           progId.find('\0') == std::string_view::npos;
}

} // namespace

HRESULT CLSIDFromProgID(const RegistryTree& registry, std::string_view progId, CLSID* clsid) {
    if (clsid == nullptr) {
        return E_POINTER;
    }
    *clsid = GUID_NULL;
    // Because a backslash is refused, a ProgID stays one key level under the root.
    if (!isProgId(progId)) {
        return CO_E_CLASSSTRING;
    }
    std::string key = std::string(kRoot) + std::string(progId);
    auto value = registry.Value(key + "\\CLSID", "");
    if (!value) {
        // A version-independent ProgID may point at its current version only.
        const auto current = registry.Value(key + "\\CurVer", "");
        // Only one hop is followed, and the CurVer text must itself pass isProgId. A CurVer that
        // names another version-independent ProgID does not chain further.
        if (current && current->type == RegistryValue::Type::String && isProgId(current->text)) {
            value = registry.Value(std::string(kRoot) + current->text + "\\CLSID", "");
        }
    }
    if (!value || value->type != RegistryValue::Type::String) {
        return CO_E_CLASSSTRING;
    }
    const auto parsed = GUID::Parse(value->text);
    if (!parsed) {
        return CO_E_CLASSSTRING;
    }
    *clsid = *parsed;
    return S_OK;
}

HRESULT ProgIDFromCLSID(const RegistryTree& registry, const CLSID& clsid, std::string* progId) {
    if (progId == nullptr) {
        return E_POINTER;
    }
    progId->clear();
    const auto value =
        registry.Value(std::string(kRoot) + "CLSID\\" + clsid.ToString() + "\\ProgID", "");
    // An empty ProgID string counts as no ProgID, and progId stays cleared on every failure.
    if (!value || value->type != RegistryValue::Type::String || value->text.empty()) {
        return REGDB_E_CLASSNOTREG;
    }
    *progId = value->text;
    return S_OK;
}
