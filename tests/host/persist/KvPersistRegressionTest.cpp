// Inputs that once broke a loader, kept by name under persist-regressions/ (bag/, stream/,
// storage/), and the fuzzers' seed corpus under fuzz/corpus/: every one is loaded into the
// test control; a seed must load, a regression input must be refused or loaded cleanly,
// and a refused one must leave the control untouched.
#include "host/persist/KvCompoundStorage.h"
#include "host/persist/KvPersistWalk.h"
#include "host/persist/KvPropertyBag.h"
#include "platform/com/MemoryStream.h"
#include "tests/host/persist/PersistTestControl.h"
#include "tests/host/persist/PersistTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

// libgsf leaks a directory entry of a compound file whose directory names one entry twice
// (tests/host/persist/persist-regressions/storage/libgsf-directory-entry-seen-twice.stg): a small
// leak inside the library, not ours to free. Full stacks let the suppression see libgsf
// below glib's allocator, which keeps no frame pointers.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:gsf_infile_msole_new\n";
}

namespace {

enum class Kind { Bag, Stream, Storage };

HRESULT Load(Kind kind, const std::string& bytes, PersistTestControl& control) {
    auto map = PersistTestControl::GetPropertyMap();
    switch (kind) {
    case Kind::Bag: {
        CComPtr<IPropertyBag> bag;
        HRESULT hr = KvPropertyBag::FromText(bytes, &bag);
        return FAILED(hr)
                   ? hr
                   : KvIPersistPropertyBag_Load(map, &control, control.Unknown(), bag, nullptr);
    }
    case Kind::Stream: {
        CComPtr<IStream> stream;
        MemoryStream::Create(std::vector<BYTE>(bytes.begin(), bytes.end()), &stream);
        return KvIPersistStreamInit_Load(map, &control, control.Unknown(), stream);
    }
    case Kind::Storage: {
        CComPtr<IStorage> storage;
        HRESULT hr = KvCompoundStorage::OpenMemory(
            {reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()}, &storage);
        return FAILED(hr) ? hr : KvIPersistStorage_Load(map, &control, control.Unknown(), storage);
    }
    }
    return E_UNEXPECTED;
}

struct Folder {
    const char* name;
    Kind kind;
};
constexpr Folder kFolders[] = {
    {"bag", Kind::Bag}, {"stream", Kind::Stream}, {"storage", Kind::Storage}};

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(KvPersistRegression, EverySeedLoads) {
    int seeds = 0;
    for (const Folder& folder : kFolders) {
        for (const auto& file : FilesIn(std::filesystem::path(ORREL_FUZZ_CORPUS) / folder.name)) {
            SCOPED_TRACE(file.string());
            PersistTestControl control;
            EXPECT_EQ(Load(folder.kind, ReadFileText(file.string()), control), S_OK)
                << TakeErrorDescription();
            EXPECT_FALSE(control.puts.empty());
            ++seeds;
        }
    }
    EXPECT_GT(seeds, 0) << "the seed corpus is missing";
}

TEST(KvPersistRegression, EveryKeptInputIsRefusedOrLoadedCleanly) {
    for (const Folder& folder : kFolders) {
        for (const auto& file :
             FilesIn(std::filesystem::path(ORREL_PERSIST_REGRESSIONS) / folder.name)) {
            SCOPED_TRACE(file.string());
            PersistTestControl control;
            HRESULT hr = Load(folder.kind, ReadFileText(file.string()), control);
            if (FAILED(hr)) {
                EXPECT_NE(TakeErrorDescription(), "(no error info)");
                EXPECT_TRUE(control.puts.empty());
            }
        }
    }
}

} // namespace
