// Registry scripts: registering makes the keys and values with the replacements, a second
// registration gives the very same registry and drops stale keys below ForceRemove keys,
// unregistering keeps NoRemove keys and what others registered, and scripts that do not
// parse change nothing.
#include "platform/registry/Registrar.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// The script has one HKCR root, a key with a default string and a value-less subkey, a NoRemove
// CLSID key holding a ForceRemove class key, a named value via val, a %MODULE% replacement, and a
// d number written in hex.
constexpr const char* kScript = R"(HKCR
{
    KvLibrary.KvTessera.1 = s 'Norvane Tessera'
    {
        CLSID = s '{AB}'
        'Insertable'
    }
    NoRemove CLSID
    {
        ForceRemove {AB} = s 'Norvane Tessera'
        {
            ProgID = s 'KvLibrary.KvTessera.1'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'MiscStatus' = s '0'
            {
                '1' = s '131473'
            }
            Version = d '0x10'
        }
    }
}
)";

// Maps replacement names, written between percent signs in scripts, to their text. MODULE becomes
// the library path.
const Registrar kRegistrar(std::map<std::string, std::string>{
    {"MODULE", "/opt/orrel/liborrel.so"}});

TEST(Registrar, RegisteringMakesTheKeysAndValuesWithTheReplacements) {
    RegistryTree tree;
    kRegistrar.Register(kScript, tree);
    EXPECT_EQ(tree.Value("HKEY_CLASSES_ROOT\\KvLibrary.KvTessera.1", ""),
              RegistryValue::String("Norvane Tessera"));
    // A quoted name with no "= type value" creates a key that has no value.
    EXPECT_TRUE(tree.HasKey("HKEY_CLASSES_ROOT\\KvLibrary.KvTessera.1\\Insertable"));
    EXPECT_EQ(tree.Value("HKEY_CLASSES_ROOT\\CLSID\\{AB}\\InprocServer32", ""),
              RegistryValue::String("/opt/orrel/liborrel.so"));
    // A val line sets a named value on the enclosing key instead of creating a subkey.
    EXPECT_EQ(tree.Value("HKEY_CLASSES_ROOT\\CLSID\\{AB}\\InprocServer32", "ThreadingModel"),
              RegistryValue::String("Apartment"));
    EXPECT_EQ(tree.Value("HKEY_CLASSES_ROOT\\CLSID\\{AB}\\MiscStatus\\1", ""),
              RegistryValue::String("131473"));
    // The d value '0x10' is read as hexadecimal and stored as the number 16.
    EXPECT_EQ(tree.Value("HKEY_CLASSES_ROOT\\CLSID\\{AB}\\Version", ""), RegistryValue::Number(16));
}

TEST(Registrar, ASecondRegistrationGivesTheSameRegistryWithoutStaleKeys) {
    RegistryTree tree;
    kRegistrar.Register(kScript, tree);
    const std::string once = tree.Text();
    // The stray key sits under the ForceRemove key {AB}, so re-registering wipes {AB} and rebuilds
    // it without it.
    tree.CreateKey("HKEY_CLASSES_ROOT\\CLSID\\{AB}\\Stale");
    kRegistrar.Register(kScript, tree);
    EXPECT_EQ(tree.Text(), once);
}

TEST(Registrar, UnregisteringKeepsNoRemoveKeysAndWhatOthersRegistered) {
    RegistryTree tree;
    tree.SetValue("HKEY_CLASSES_ROOT\\CLSID\\{OTHER}", "", RegistryValue::String("another"));
    tree.CreateKey("HKEY_CLASSES_ROOT\\Component Categories\\{CAT}");
    const std::string before = tree.Text();
    kRegistrar.Register(kScript, tree);
    // Unregistering must restore the exact earlier text. It keeps the NoRemove CLSID key and the
    // {OTHER} and {CAT} keys that the script never named.
    kRegistrar.Unregister(kScript, tree);
    EXPECT_EQ(tree.Text(), before);
    EXPECT_TRUE(tree.HasKey("HKEY_CLASSES_ROOT\\CLSID"));
    kRegistrar.Register(kScript, tree);
    // A fresh tree with the same starting keys, registered once, gives the expected result for
    // unregister followed by register.
    RegistryTree again;
    again.SetValue("HKEY_CLASSES_ROOT\\CLSID\\{OTHER}", "", RegistryValue::String("another"));
    again.CreateKey("HKEY_CLASSES_ROOT\\Component Categories\\{CAT}");
    kRegistrar.Register(kScript, again);
    EXPECT_EQ(tree.Text(), again.Text()) << "unregister then register";
}

TEST(Registrar, DeleteRemovesAKeyOnRegistering) {
    RegistryTree tree;
    tree.CreateKey("HKEY_CLASSES_ROOT\\Old\\Thing");
    // Delete removes the named key together with everything below it during registration.
    kRegistrar.Register("HKCR\n{\n    Delete Old\n}\n", tree);
    EXPECT_FALSE(tree.HasKey("HKEY_CLASSES_ROOT\\Old"));
}

TEST(Registrar, ScriptsThatDoNotParseChangeNothing) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"HKXX\n{\n}\n", "names no root"},
        {"HKCR\n{\n    A = s 'unended\n}\n", "line 3 has an unended text"},
        {"HKCR\n{\n    A = q 'x'\n}\n", "unknown type"},
        {"HKCR\n{\n    A = d 'many'\n}\n", "bad number"},
        {"HKCR\n{\n    A = s '%NOPE%'\n}\n", "no replacement %NOPE%"},
        {"HKCR\n{\n    A\n    {\n", "ends too early"},
    };
    for (const Case& c : cases) {
        RegistryTree tree;
        // The starting tree is not empty, so "changes nothing" is checked against real content.
        tree.CreateKey("HKEY_CLASSES_ROOT\\Kept");
        const std::string before = tree.Text();
        try {
            kRegistrar.Register(c.script, tree);
            // Reaching this line means Register did not throw.
            ADD_FAILURE() << c.script;
        } catch (const RegistryError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        // The tree is compared even after the throw, so a partly applied script would fail here.
        EXPECT_EQ(tree.Text(), before);
    }
}

} // namespace
