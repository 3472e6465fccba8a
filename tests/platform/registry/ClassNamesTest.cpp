// Classes by name in the registry: ProgIDs to CLSIDs (through CurVer too) and back, the
// refusals, and component categories with the classes that implement them.
#include "platform/registry/ComponentCategories.h"
#include "platform/registry/ProgIds.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The Parse result is dereferenced without a check, so both literals must be well-formed GUIDs.
const GUID kClsid = *GUID::Parse("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
const GUID kCategory = *GUID::Parse("{0FEDCBA9-8765-4321-0FED-CBA987654321}");

// Builds a versioned ProgID that names kClsid, a version-independent ProgID whose CurVer points at
// it, the CLSID's ProgID back-link, and a ProgID whose CLSID value is not a GUID.
RegistryTree registered() {
    RegistryTree tree;
    tree.SetValue("HKEY_CLASSES_ROOT\\KvLibrary.KvTessera.1\\CLSID", "",
                  RegistryValue::String(kClsid.ToString()));
    tree.SetValue("HKEY_CLASSES_ROOT\\KvLibrary.KvTessera\\CurVer", "",
                  RegistryValue::String("KvLibrary.KvTessera.1"));
    tree.SetValue("HKEY_CLASSES_ROOT\\CLSID\\" + kClsid.ToString() + "\\ProgID", "",
                  RegistryValue::String("KvLibrary.KvTessera.1"));
    tree.SetValue("HKEY_CLASSES_ROOT\\Broken\\CLSID", "", RegistryValue::String("not a guid"));
    return tree;
}

TEST(ProgIds, AProgIdNamesItsClassDirectlyOrThroughItsCurrentVersion) {
    const RegistryTree tree = registered();
    // Covers the versioned name, the name resolved through CurVer, and the lower-case spelling of
    // the CurVer name.
    for (const char* progId :
         {"KvLibrary.KvTessera.1", "KvLibrary.KvTessera", "kvlibrary.kvtessera"}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(tree, progId, &clsid), S_OK) << progId;
        EXPECT_EQ(clsid, kClsid) << progId;
    }
    std::string progId;
    EXPECT_EQ(ProgIDFromCLSID(tree, kClsid, &progId), S_OK);
    EXPECT_EQ(progId, "KvLibrary.KvTessera.1");
}

TEST(ProgIds, UnknownBrokenAndMalformedNamesAreRefused) {
    const RegistryTree tree = registered();
    for (const char* progId :
         {"KvLibrary.Nothing", "Broken", "", "KvLibrary.KvTessera.1\\CLSID", "a]b"}) {
        // The output starts as kClsid, so the check below proves that each refusal resets it to
        // GUID_NULL rather than leaving it untouched.
        CLSID clsid = kClsid;
        EXPECT_EQ(CLSIDFromProgID(tree, progId, &clsid), CO_E_CLASSSTRING) << progId;
        EXPECT_EQ(clsid, GUID_NULL);
    }
    EXPECT_EQ(CLSIDFromProgID(tree, "KvLibrary.KvTessera", nullptr), E_POINTER);
    std::string progId = "stale";
    // kCategory has no CLSID entry. The lookup must also clear the stale output string.
    EXPECT_EQ(ProgIDFromCLSID(tree, kCategory, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progId, "");
}

TEST(ComponentCategories, CategoriesAndTheClassesThatImplementThem) {
    RegistryTree tree;
    ComponentCategories categories(tree);
    // The locale is 1033. Descriptions are stored per locale.
    categories.RegisterCategory(kCategory, 1033, "Norvane Tools");
    EXPECT_EQ(categories.Description(kCategory, 1033), "Norvane Tools");
    // 1033 is written as the value name "409", its hexadecimal form.
    EXPECT_TRUE(
        tree.Value("HKEY_CLASSES_ROOT\\Component Categories\\" + kCategory.ToString(), "409")
            .has_value())
        << "the locale's name is hexadecimal";
    // No description was registered for locale 1036, so the result is empty.
    EXPECT_EQ(categories.Description(kCategory, 1036), "");
    categories.RegisterClassImplCategory(kClsid, kCategory);
    EXPECT_TRUE(categories.Implements(kClsid, kCategory));
    EXPECT_TRUE(categories.UnRegisterClassImplCategory(kClsid, kCategory));
    EXPECT_FALSE(categories.Implements(kClsid, kCategory));
    EXPECT_TRUE(categories.UnRegisterCategory(kCategory));
    // A second unregistration returns false because the category key is already gone.
    EXPECT_FALSE(categories.UnRegisterCategory(kCategory));
}

} // namespace
