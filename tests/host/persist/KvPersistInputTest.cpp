// Restores read only regular files within their limit: a link to a device, a named pipe, a
// folder, a file over the limit, a missing file and a path with a NUL are refused at once in
// every form, with the storage code of the refusal and a description naming what was wrong,
// and nothing hangs or is read. The writers refuse a path with a NUL as well.
#include "host/persist/KvCompoundStorage.h"
#include "host/persist/KvFileStream.h"
#include "host/persist/KvPersistError.h"
#include "host/persist/KvPropertyBag.h"
#include "tests/host/persist/PersistTestSupport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

struct Form {
    const char* name;
    std::function<HRESULT(const std::string& path, std::uint64_t limit)> open;
};

const Form kForms[] = {
    {"bag",
     [](const std::string& path, std::uint64_t limit) {
         CComPtr<IPropertyBag> bag;
         return KvPropertyBag::LoadFile(path, &bag, limit);
     }},
    {"stream",
     [](const std::string& path, std::uint64_t limit) {
         CComPtr<IStream> stream;
         return KvFileStream::Open(path, STGM_READ, &stream, limit);
     }},
    {"storage",
     [](const std::string& path, std::uint64_t limit) {
         CComPtr<IStorage> storage;
         return KvCompoundStorage::Open(path, STGM_READ, &storage, limit);
     }},
};

TEST(KvPersistInput, WhatIsNotARegularFileWithinTheLimitIsRefusedAtOnce) {
    ScratchFolder folder;
    fs::create_symlink("/dev/zero", folder.File("zero"));
    ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
    fs::create_directory(folder.File("folder"));
    WriteFileText(folder.File("large"),
                  "Orrel property bag 1\nText = \"" + std::string(100, 'x') + "\"\n");
    struct Case {
        std::string path;
        std::uint64_t limit;
        HRESULT result;
        const char* says;
    };
    const Case cases[] = {
        {folder.File("zero"), KvInputFile::kSavedLimit, STG_E_ACCESSDENIED, "is a device"},
        {folder.File("pipe"), KvInputFile::kSavedLimit, STG_E_ACCESSDENIED, "is a named pipe"},
        {folder.File("folder"), KvInputFile::kSavedLimit, STG_E_ACCESSDENIED, "is a folder"},
        {folder.File("large"), 64, KV_E_PERSIST_CORRUPT, "more than the limit of 64"},
        {folder.File("missing"), KvInputFile::kSavedLimit, STG_E_FILENOTFOUND, "missing"},
        {folder.File("large") + std::string(1, '\0') + ".bag", KvInputFile::kSavedLimit,
         STG_E_INVALIDNAME, "holds a NUL character"},
    };
    for (const Form& form : kForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form.name) + " " + c.path);
            EXPECT_EQ(form.open(c.path, c.limit), c.result);
            EXPECT_NE(TakeErrorDescription().find(c.says), std::string::npos);
        }
    }
    EXPECT_EQ(kForms[0].open(folder.File("large"), 1000), S_OK) << "within a larger limit";
}

// The writers refuse a path holding a NUL before anything is opened: the file named by the
// part before it keeps its bytes (a stream opened to be created would have emptied it).
TEST(KvPersistOutput, APathWithANulIsRefusedAndTheFileBeforeItKept) {
    ScratchFolder folder;
    const std::string kept = folder.File("control");
    WriteFileText(kept, "kept");
    const std::string path = kept + std::string(1, '\0') + ".stg";
    CComPtr<IStream> stream;
    EXPECT_EQ(KvFileStream::Open(path, STGM_CREATE | STGM_WRITE, &stream), STG_E_INVALIDNAME);
    EXPECT_NE(TakeErrorDescription().find("holds a NUL character"), std::string::npos);
    CComPtr<IStorage> storage;
    EXPECT_EQ(KvCompoundStorage::Create(path, &storage), STG_E_INVALIDNAME);
    TakeErrorDescription();
    CComPtr<IPropertyBag> bag;
    ASSERT_EQ(KvPropertyBag::Create(&bag), S_OK);
    EXPECT_EQ(KvPropertyBag::FromInterface(bag)->SaveFile(path), STG_E_INVALIDNAME);
    TakeErrorDescription();
    EXPECT_EQ(ReadFileText(kept), "kept");
}

} // namespace
