// Component categories in the class registry, as a category manager keeps them: a category
// is a key under "Component Categories" with its description for each locale (the locale in
// hexadecimal as the value's name), and a class names the categories it implements under its
// CLSID's "Implemented Categories".
#pragma once

#include "platform/com/Guid.h"
#include "platform/registry/RegistryTree.h"

#include <string_view>

class ComponentCategories {
public:
    explicit ComponentCategories(RegistryTree& registry) : registry_(registry) {}

    void RegisterCategory(const GUID& catid, unsigned locale, std::string_view description);
    bool UnRegisterCategory(const GUID& catid);
    // The description for a locale, or "" when the category has none.
    std::string Description(const GUID& catid, unsigned locale) const;

    void RegisterClassImplCategory(const CLSID& clsid, const GUID& catid);
    bool UnRegisterClassImplCategory(const CLSID& clsid, const GUID& catid);
    bool Implements(const CLSID& clsid, const GUID& catid) const;

private:
    static std::string categoryKey(const GUID& catid);
    static std::string implementedKey(const CLSID& clsid, const GUID& catid);
    static std::string localeName(unsigned locale);

    RegistryTree& registry_;
};
