// The class registry: keys without regard to case, values, the canonical text and its
// refusals, and the file shared by processes: byte-for-byte rewrites, damaged files left as
// they are, two writers at once losing nothing, and where the file lives.
#include "platform/registry/RegistryStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A CLSID path used by most tests. Its trailing digits make the key name easy to find in SubKeys
// results.
constexpr const char* kClsid = "HKEY_CLASSES_ROOT\\CLSID\\{12345678-0000-0000-0000-000000000001}";

std::string contents(const std::string& path) {
    // The file is opened in binary mode so comparisons see the exact bytes.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a folder of its own under the temp directory. The path lies in a "sub" folder
// that does not exist at the start.
class RegistryFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps test runs in parallel processes apart.
        folder = fs::temp_directory_path() / ("orrel-registry-" + std::to_string(getpid()));
        // Clears leftovers from an earlier run with the same process id.
        fs::remove_all(folder);
        path = (folder / "sub" / "registry").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    std::string path;
};

TEST(RegistryTree, KeysIgnoreCaseAndKeepTheirFirstSpelling) {
    RegistryTree tree;
    tree.SetValue(std::string(kClsid) + "\\InprocServer32", "", RegistryValue::String("lib.so"));
    tree.SetValue(std::string(kClsid) + "\\InprocServer32", "ThreadingModel",
                  RegistryValue::String("Apartment"));
    EXPECT_TRUE(tree.HasKey("hkey_classes_root\\clsid"));
    // The lookup uses a different case, but the subkey comes back in the spelling it was created
    // with.
    EXPECT_EQ(tree.SubKeys("HKEY_CLASSES_ROOT\\Clsid"),
              (std::vector<std::string>{"{12345678-0000-0000-0000-000000000001}"}));
    EXPECT_EQ(tree.Value(std::string(kClsid) + "\\INPROCSERVER32", "threadingmodel"),
              RegistryValue::String("Apartment"));
    // The default value, with an empty name, is listed before named values.
    EXPECT_EQ(tree.ValueNames(std::string(kClsid) + "\\InprocServer32"),
              (std::vector<std::string>{"", "ThreadingModel"}));
    EXPECT_TRUE(tree.DeleteValue(std::string(kClsid) + "\\InprocServer32", ""));
    EXPECT_FALSE(tree.Value(std::string(kClsid) + "\\InprocServer32", "").has_value());
    // Deleting a key removes its subkeys and leaves its parent. A second delete of the same key
    // returns false.
    EXPECT_TRUE(tree.DeleteKey(kClsid));
    EXPECT_FALSE(tree.HasKey(std::string(kClsid) + "\\InprocServer32")) << "keys below go too";
    EXPECT_TRUE(tree.HasKey("HKEY_CLASSES_ROOT\\CLSID"));
    EXPECT_FALSE(tree.DeleteKey(kClsid));
}

TEST(RegistryTree, TheTextIsCanonicalAndReadBackExactly) {
    RegistryTree a;
    a.SetValue("HKEY_CLASSES_ROOT\\b", "x", RegistryValue::Number(42));
    // The string mixes a quote, a backslash and a tab, so the text must escape each of them and
    // read them back.
    a.SetValue("HKEY_CLASSES_ROOT\\A", "", RegistryValue::String("quote \" back \\ tab\t end"));
    RegistryTree b;
    b.SetValue("HKEY_CLASSES_ROOT\\A", "", RegistryValue::String("quote \" back \\ tab\t end"));
    b.SetValue("HKEY_CLASSES_ROOT\\b", "x", RegistryValue::Number(42));
    // The trees were built in opposite orders, yet their text must match.
    EXPECT_EQ(a.Text(), b.Text()) << "the order of the changes does not show";
    const RegistryTree parsed = RegistryTree::Parse(a.Text());
    EXPECT_EQ(parsed, a);
    EXPECT_EQ(parsed.Text(), a.Text());
}

TEST(RegistryTree, ForeignAndDamagedTextsAndBadPathsAreRefused) {
    const std::string magic = std::string(RegistryTree::kMagic) + "\n";
    // Refused texts: empty, a foreign header, a value before any key, an unclosed key, an unknown
    // root, a bad dword, an unended string, trailing text after a value, and a final line with no
    // newline.
    for (const std::string& text :
         {std::string(), std::string("REGEDIT4\n"), magic + "\"x\"=sz:\"outside\"\n",
          magic + "[HKEY_CLASSES_ROOT\\A\n", magic + "[HKEY_NOWHERE\\A]\n",
          magic + "[HKEY_CLASSES_ROOT\\A]\n\"x\"=dword:zz\n",
          magic + "[HKEY_CLASSES_ROOT\\A]\n\"x\"=sz:\"unended\n",
          magic + "[HKEY_CLASSES_ROOT\\A]\n\"x\"=sz:\"a\" trailing\n",
          magic + "[HKEY_CLASSES_ROOT\\A]"}) {
        EXPECT_THROW(RegistryTree::Parse(text), RegistryError) << text;
    }
    RegistryTree tree;
    // Refused paths: one with no root, one with an empty component, and one ending in a backslash.
    for (const char* path : {"CLSID\\x", "HKEY_CLASSES_ROOT\\\\x", "HKEY_CLASSES_ROOT\\x\\"}) {
        EXPECT_THROW(tree.CreateKey(path), RegistryError) << path;
    }
}

TEST_F(RegistryFileTest, ChangesPersistAndTheSameChangesGiveTheSameBytes) {
    RegistryStore store(path);
    // When the file is missing, reading gives an empty registry and does not throw.
    EXPECT_EQ(store.Read(), RegistryTree()) << "no file yet: an empty registry";
    const auto registration = [](RegistryTree& tree) {
        tree.SetValue(std::string(kClsid) + "\\InprocServer32", "", RegistryValue::String("m.so"));
        tree.SetValue("HKEY_CLASSES_ROOT\\KvLibrary.KvTessera\\CLSID", "",
                      RegistryValue::String("{12345678-0000-0000-0000-000000000001}"));
    };
    store.Change(registration);
    const std::string first = contents(path);
    // Applying the same change again must rewrite the file with identical bytes.
    store.Change(registration);
    EXPECT_EQ(contents(path), first);
    // A second store on the same path must read back what the first one wrote.
    EXPECT_EQ(RegistryStore(path).Read().Value(std::string(kClsid) + "\\InprocServer32", ""),
              RegistryValue::String("m.so"));
    // Deleting the key and registering again must give the first file's bytes.
    store.Change([](RegistryTree& tree) { tree.DeleteKey(kClsid); });
    store.Change(registration);
    EXPECT_EQ(contents(path), first) << "unregister then register";
}

TEST_F(RegistryFileTest, AForeignFileIsRefusedAndLeftAsItIs) {
    fs::create_directories(fs::path(path).parent_path());
    // The file has no magic line, so the store must refuse it.
    std::ofstream(path) << "[HKEY_CLASSES_ROOT\\Something]\n";
    RegistryStore store(path);
    EXPECT_THROW(store.Read(), RegistryError);
    EXPECT_THROW(store.Change([](RegistryTree& tree) { tree.CreateKey("HKEY_CLASSES_ROOT\\A"); }),
                 RegistryError);
    // The failed Change must leave the foreign file exactly as it was.
    EXPECT_EQ(contents(path), "[HKEY_CLASSES_ROOT\\Something]\n");
    fs::remove(path);
    // A folder at the registry's path must also be refused on read.
    fs::create_directory(path);
    EXPECT_THROW(store.Read(), RegistryError) << "a folder is no registry";
}

TEST_F(RegistryFileTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kEach = 40;
    // An empty change creates the file before either child starts.
    RegistryStore(path).Change([](RegistryTree&) {});
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        // Each child adds 40 keys under its own parent, P0 or P1, with one Change call per key. A
        // lost update from either child would leave fewer than 40.
        children[k] = fork();
        if (children[k] == 0) {
            RegistryStore store(path);
            for (int i = 0; i < kEach; ++i) {
                store.Change([k, i](RegistryTree& tree) {
                    tree.CreateKey("HKEY_CLASSES_ROOT\\P" + std::to_string(k) + "\\K" +
                                   std::to_string(i));
                });
            }
            // _exit ends the child without running atexit handlers or static destructors, so the
            // test framework's shutdown runs only in the parent.
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // Each child must have ended normally with status 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const RegistryTree tree = RegistryStore(path).Read();
    EXPECT_EQ(tree.SubKeys("HKEY_CLASSES_ROOT\\P0").size(), static_cast<std::size_t>(kEach));
    EXPECT_EQ(tree.SubKeys("HKEY_CLASSES_ROOT\\P1").size(), static_cast<std::size_t>(kEach));
}

TEST(RegistryStore, TheFileLivesWhereTheEnvironmentSays) {
    // Saves the previous value, or its absence, so the test can restore the environment
    // afterwards.
    const auto keep = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto registry = keep("ORREL_REGISTRY");
    const auto data = keep("XDG_DATA_HOME");
    const auto home = keep("HOME");
    // ORREL_REGISTRY is used exactly as given, without any folder added.
    setenv("ORREL_REGISTRY", "/tmp/a/registry", 1);
    EXPECT_EQ(RegistryStore::DefaultPath(), "/tmp/a/registry");
    unsetenv("ORREL_REGISTRY");
    // With ORREL_REGISTRY unset, the path becomes XDG_DATA_HOME followed by orrel/registry.
    setenv("XDG_DATA_HOME", "/tmp/data", 1);
    EXPECT_EQ(RegistryStore::DefaultPath(), "/tmp/data/orrel/registry");
    unsetenv("XDG_DATA_HOME");
    // With both variables unset, HOME followed by .local/share/orrel/registry is the fallback.
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(RegistryStore::DefaultPath(), "/home/someone/.local/share/orrel/registry");
    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    };
    // Restoring every variable keeps these changes from reaching later tests in the same process.
    restore("ORREL_REGISTRY", registry);
    restore("XDG_DATA_HOME", data);
    restore("HOME", home);
}

} // namespace
