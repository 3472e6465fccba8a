/*
 * Maps category and class-category calls onto keys and values of the RegistryTree it was given.
 * Each method builds a path from the GUIDs' text form and makes one tree call, so the class keeps
 * no state beyond that tree.
 */
#include "platform/registry/ComponentCategories.h"

#include <cstdio>

std::string ComponentCategories::categoryKey(const GUID& catid) {
    return "HKEY_CLASSES_ROOT\\Component Categories\\" + catid.ToString();
}

std::string ComponentCategories::implementedKey(const CLSID& clsid, const GUID& catid) {
    return "HKEY_CLASSES_ROOT\\CLSID\\" + clsid.ToString() + "\\Implemented Categories\\" +
           catid.ToString();
}

// Formats the locale as lowercase hexadecimal without leading zeros, so locale 1033 is stored
// under the value name "409". The buffer holds the 8 digits of any 32-bit value.
std::string ComponentCategories::localeName(unsigned locale) {
    char name[16];
    std::snprintf(name, sizeof name, "%x", locale);
    return name;
}

void ComponentCategories::RegisterCategory(const GUID& catid, unsigned locale,
                                           std::string_view description) {
    registry_.SetValue(categoryKey(catid), localeName(locale),
                       RegistryValue::String(std::string(description)));
}

bool ComponentCategories::UnRegisterCategory(const GUID& catid) {
    return registry_.DeleteKey(categoryKey(catid));
}

std::string ComponentCategories::Description(const GUID& catid, unsigned locale) const {
    const auto value = registry_.Value(categoryKey(catid), localeName(locale));
    // A missing value and a non-string value both read as "".
    return value && value->type == RegistryValue::Type::String ? value->text : std::string();
}

void ComponentCategories::RegisterClassImplCategory(const CLSID& clsid, const GUID& catid) {
    // Only the key's presence counts, and Implements checks nothing else.
    registry_.CreateKey(implementedKey(clsid, catid));
}

bool ComponentCategories::UnRegisterClassImplCategory(const CLSID& clsid, const GUID& catid) {
    return registry_.DeleteKey(implementedKey(clsid, catid));
}

bool ComponentCategories::Implements(const CLSID& clsid, const GUID& catid) const {
    return registry_.HasKey(implementedKey(clsid, catid));
}
