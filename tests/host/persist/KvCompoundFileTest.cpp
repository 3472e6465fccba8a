// The compound-file reader against files libgsf writes and the same files damaged: a directory
// of tens of thousands of storages read in one pass without recursion, streams that share one
// sector chain refused before anything is read, only the streams a restore needs read, and
// every damaged number in a header or directory refused with its reason instead of being
// allocated, followed or recursed on.
#include "host/persist/KvCompoundFile.h"

#include "host/persist/KvCompoundStorage.h"
#include "host/persist/KvPersistError.h"
#include "host/persist/KvPersistWalk.h"
#include "platform/com/MemoryStream.h"
#include "tests/host/persist/PersistTestControl.h"
#include "tests/host/persist/PersistTestSupport.h"

#include <functional>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;

// A compound file libgsf writes with sectors of `sectorSize` bytes, as its bytes; `fill` adds
// the elements to the root.
std::string Written(const std::function<void(GsfOutfile*)>& fill, guint sectorSize = 512) {
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* root = gsf_outfile_msole_new_full(memory, sectorSize, 64);
    fill(root);
    gsf_output_close(GSF_OUTPUT(root));
    const auto* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    std::string bytes(reinterpret_cast<const char*>(data),
                      static_cast<std::size_t>(gsf_output_size(memory)));
    g_object_unref(root);
    g_object_unref(memory);
    return bytes;
}

GsfOutfile* AddStorage(GsfOutfile* parent, const std::string& name) {
    return GSF_OUTFILE(gsf_outfile_new_child(parent, name.c_str(), TRUE));
}

void Close(GsfOutfile* storage) {
    gsf_output_close(GSF_OUTPUT(storage));
    g_object_unref(storage);
}

void AddStream(GsfOutfile* parent, const std::string& name, const std::string& bytes) {
    GsfOutput* stream = gsf_outfile_new_child(parent, name.c_str(), FALSE);
    gsf_output_write(stream, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
    gsf_output_close(stream);
    g_object_unref(stream);
}

std::uint32_t Get32(const std::string& file, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(file[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

void Put32(std::string& file, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        file[at + i] = static_cast<char>(value >> (8 * i));
    }
}

// libgsf writes the directory in one run of sectors: where entry `index` starts.
std::size_t EntryAt(const std::string& file, std::size_t index) {
    return 512 + (std::size_t{Get32(file, 0x30)} << 9) + index * 128;
}

// Where the directory entry named `name` starts.
std::size_t EntryNamed(const std::string& file, const std::string& name) {
    std::string units;
    for (char c : name) {
        units += c;
        units += '\0';
    }
    units += std::string(2, '\0');
    for (std::size_t index = 0;; ++index) {
        if (file.compare(EntryAt(file, index), units.size(), units) == 0) {
            return EntryAt(file, index);
        }
    }
}

// The control's stream form, as a storage's "Contents" holds it.
std::string ControlStream() {
    PersistTestControl control;
    control.text = CComBSTR(u"saved");
    control.count = 7;
    CComPtr<IStream> stream;
    MemoryStream::Create(&stream);
    KvIPersistStreamInit_Save(PersistTestControl::GetPropertyMap(), &control, control.Unknown(),
                              stream);
    std::vector<BYTE> bytes;
    MemoryStream::Contents(stream, bytes);
    return std::string(bytes.begin(), bytes.end());
}

HRESULT Open(const std::string& file, CComPtr<IStorage>& storage) {
    return KvCompoundStorage::OpenMemory({reinterpret_cast<const BYTE*>(file.data()), file.size()},
                                         &storage);
}

// A stream's bytes, different at every offset a sector boundary could fall on.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

std::string ReadStream(IStorage& storage, const char16_t* name) {
    CComPtr<IStream> stream;
    EXPECT_EQ(storage.OpenStream(name, nullptr, STGM_READ, 0, &stream), S_OK)
        << TakeErrorDescription();
    std::vector<BYTE> bytes;
    if (stream) {
        MemoryStream::Contents(stream, bytes);
    }
    return std::string(bytes.begin(), bytes.end());
}

// With 512-byte sectors the large stream needs more allocation sectors than the header lists
// (109), so their list goes on in sectors of its own.
TEST(KvCompoundFile, StreamsOfBothKindsReadBackExactlyWithEitherSectorSize) {
    for (const guint sectorSize : {512u, 4096u}) {
        SCOPED_TRACE(sectorSize);
        const std::size_t large = sectorSize == 512 ? 8000000 : 100000;
        const std::string file = Written(
            [large](GsfOutfile* root) {
                AddStream(root, "Small", Pattern(4095));
                AddStream(root, "Large", Pattern(large));
                AddStream(root, "Empty", "");
                GsfOutfile* inner = AddStorage(root, "Inner");
                AddStream(inner, "Tiny", Pattern(3));
                Close(inner);
            },
            sectorSize);
        CComPtr<IStorage> root;
        ASSERT_EQ(Open(file, root), S_OK) << TakeErrorDescription();
        EXPECT_EQ(ReadStream(*root, u"Small"), Pattern(4095));
        EXPECT_TRUE(ReadStream(*root, u"Large") == Pattern(large));
        if (sectorSize == 512) {
            EXPECT_GT(Get32(file, 0x2C), 109u) << "allocation sectors";
        }
        EXPECT_EQ(ReadStream(*root, u"Empty"), "");
        CComPtr<IStorage> inner;
        ASSERT_EQ(root->OpenStorage(u"Inner", nullptr, STGM_READ, nullptr, 0, &inner), S_OK);
        EXPECT_EQ(ReadStream(*inner, u"Tiny"), Pattern(3));
    }
}

// 200 storages of 200 storages each, then the same entries made siblings of the root in one
// list of forty thousand: libgsf's own reader recursed once per sibling and sorted them in
// time growing with the square.
TEST(KvCompoundFile, FortyThousandStoragesAreReadInOnePass) {
    constexpr int kGroups = 200;
    std::string file = Written([](GsfOutfile* root) {
        for (int g = 0; g < kGroups; ++g) {
            GsfOutfile* group = AddStorage(root, "g" + std::to_string(g));
            for (int s = 0; s < kGroups; ++s) {
                Close(AddStorage(group, "g" + std::to_string(g) + "-" + std::to_string(s)));
            }
            Close(group);
        }
    });
    {
        CComPtr<IStorage> root;
        ASSERT_EQ(Open(file, root), S_OK) << TakeErrorDescription();
        CComPtr<IStorage> group;
        ASSERT_EQ(root->OpenStorage(u"g199", nullptr, STGM_READ, nullptr, 0, &group), S_OK);
        CComPtr<IStorage> inner;
        EXPECT_EQ(group->OpenStorage(u"g199-7", nullptr, STGM_READ, nullptr, 0, &inner), S_OK);
    }
    constexpr std::size_t kEntries = kGroups * (kGroups + 1);
    Put32(file, EntryAt(file, 0) + 0x4C, 1);
    for (std::size_t i = 1; i <= kEntries; ++i) {
        const std::size_t at = EntryAt(file, i);
        Put32(file, at + 0x44, kNoEntry);
        Put32(file, at + 0x48, i < kEntries ? static_cast<std::uint32_t>(i + 1) : kNoEntry);
        Put32(file, at + 0x4C, kNoEntry);
    }
    CComPtr<IStorage> root;
    ASSERT_EQ(Open(file, root), S_OK) << TakeErrorDescription();
    for (int g = 0; g < kGroups; ++g) {
        for (const std::string& name :
             {"g" + std::to_string(g), "g" + std::to_string(g) + "-" + std::to_string(g)}) {
            CComPtr<IStorage> found;
            const std::u16string wide(name.begin(), name.end());
            EXPECT_EQ(root->OpenStorage(wide.c_str(), nullptr, STGM_READ, nullptr, 0, &found), S_OK)
                << name;
        }
    }
}

// Three hundred streams whose entries all name the sectors of one 256 KB stream claim 75 MB of
// a file of about 1.5 MB; read whole, as every element once was, they cost fifty times the
// file. They are refused before a byte of them is read.
TEST(KvCompoundFile, StreamsThatShareOneSectorChainAreRefused) {
    std::string file = Written([](GsfOutfile* root) {
        AddStream(root, "Big", std::string(256 * 1024, 'b'));
        for (int i = 0; i < 300; ++i) {
            AddStream(root, "s" + std::to_string(i), std::string(4096, 's'));
        }
    });
    const std::size_t big = EntryNamed(file, "Big");
    for (int i = 0; i < 300; ++i) {
        const std::size_t at = EntryNamed(file, "s" + std::to_string(i));
        Put32(file, at + 0x74, Get32(file, big + 0x74));
        Put32(file, at + 0x78, Get32(file, big + 0x78));
    }
    CComPtr<IStorage> storage;
    EXPECT_EQ(Open(file, storage), KV_E_PERSIST_CORRUPT);
    const std::string description = TakeErrorDescription();
    EXPECT_NE(description.find("its streams claim 154112 sectors of 512 bytes, but it holds"),
              std::string::npos)
        << description;
}

// A restore reads the stream Contents and nothing else: a damaged stream beside it is only
// noticed when it is opened.
TEST(KvCompoundFile, OnlyTheStreamsOpenedAreRead) {
    std::string file = Written([](GsfOutfile* root) {
        AddStream(root, "Contents", ControlStream());
        AddStream(root, "Junk", std::string(8192, 'j'));
    });
    Put32(file, EntryNamed(file, "Junk") + 0x74, 0x00FFFFF0u);
    CComPtr<IStorage> storage;
    ASSERT_EQ(Open(file, storage), S_OK) << TakeErrorDescription();
    PersistTestControl control;
    ASSERT_EQ(KvIPersistStorage_Load(PersistTestControl::GetPropertyMap(), &control,
                                     control.Unknown(), storage),
              S_OK)
        << TakeErrorDescription();
    EXPECT_EQ(control.count, 7);
    CComPtr<IStream> junk;
    EXPECT_EQ(storage->OpenStream(u"Junk", nullptr, STGM_READ, 0, &junk), KV_E_PERSIST_CORRUPT);
    EXPECT_NE(TakeErrorDescription().find("the sector chain of stream Junk"), std::string::npos);
}

// Each number libgsf's reader took as it came, damaged in a file that is otherwise whole.
TEST(KvCompoundFile, DamagedNumbersAreRefusedWithTheirReason) {
    const std::string whole = Written([](GsfOutfile* root) {
        AddStream(root, "Contents", ControlStream());
        GsfOutfile* views = AddStorage(root, "Views");
        AddStream(views, "Big", std::string(5000, 'v'));
        Close(views);
    });
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        HRESULT result;
        const char* says;
    };
    const Case cases[] = {
        {"no signature", [](std::string& f) { f[0] = 'X'; }, STG_E_INVALIDHEADER,
         "not a compound file"},
        {"too short", [](std::string& f) { f.resize(300); }, STG_E_INVALIDHEADER,
         "not a compound file"},
        {"sectors of 2^30 bytes", [](std::string& f) { Put32(f, 0x1E, 0x0006001E); },
         KV_E_PERSIST_CORRUPT, "sectors of 2^30 bytes"},
        {"mini sectors larger than sectors", [](std::string& f) { Put32(f, 0x1E, 0x000A0009); },
         KV_E_PERSIST_CORRUPT, "mini sectors of 2^10 bytes"},
        {"two billion allocation sectors", [](std::string& f) { Put32(f, 0x2C, 0x7FFFFFFF); },
         KV_E_PERSIST_CORRUPT, "lists 2147483647 allocation sectors"},
        {"allocation sector outside the file", [](std::string& f) { Put32(f, 0x4C, 0x00FFFFFF); },
         KV_E_PERSIST_CORRUPT, "the sector chain of the allocation table"},
        {"directory outside the file", [](std::string& f) { Put32(f, 0x30, 0x00FFFFFF); },
         KV_E_PERSIST_CORRUPT, "the sector chain of the directory"},
        {"an entry that is its own sibling",
         [](std::string& f) {
             const std::size_t at = EntryNamed(f, "Views");
             Put32(f, at + 0x48, static_cast<std::uint32_t>((at - EntryAt(f, 0)) / 128));
         },
         KV_E_PERSIST_CORRUPT, "is reached twice"},
        {"a link past the directory",
         [](std::string& f) { Put32(f, EntryNamed(f, "Views") + 0x4C, 0x00FFFFFF); },
         KV_E_PERSIST_CORRUPT, "directory entry 16777215"},
        {"a name without its end", [](std::string& f) { f[EntryNamed(f, "Views") + 0x40] = 65; },
         KV_E_PERSIST_CORRUPT, "malformed name"},
        {"a stream larger than the file",
         [](std::string& f) { Put32(f, EntryNamed(f, "Big") + 0x78, 0x7FFFFFFF); },
         KV_E_PERSIST_CORRUPT, "stream Big claims 2147483647 bytes"},
        {"a 4 GB small-stream threshold", [](std::string& f) { Put32(f, 0x38, 0xFFFFFFFF); },
         KV_E_PERSIST_CORRUPT, "sectors of 64 bytes, but it holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = whole;
        c.damage(file);
        CComPtr<IStorage> storage;
        EXPECT_EQ(Open(file, storage), c.result);
        const std::string description = TakeErrorDescription();
        EXPECT_NE(description.find(c.says), std::string::npos) << description;
    }
    CComPtr<IStorage> storage;
    EXPECT_EQ(Open(whole, storage), S_OK) << "the file undamaged";
}

TEST(KvCompoundFile, StoragesNestedDeeperThanTheLimitAreRefused) {
    for (const int depth : {KvCompoundFile::kMaxDepth, KvCompoundFile::kMaxDepth + 1}) {
        const std::string file = Written([depth](GsfOutfile* root) {
            std::vector<GsfOutfile*> chain{root};
            for (int i = 0; i < depth; ++i) {
                chain.push_back(AddStorage(chain.back(), "d" + std::to_string(i)));
            }
            for (std::size_t i = chain.size() - 1; i > 0; --i) {
                Close(chain[i]);
            }
        });
        CComPtr<IStorage> storage;
        const HRESULT hr = Open(file, storage);
        if (depth <= KvCompoundFile::kMaxDepth) {
            EXPECT_EQ(hr, S_OK) << TakeErrorDescription();
        } else {
            EXPECT_EQ(hr, KV_E_PERSIST_CORRUPT);
            EXPECT_NE(TakeErrorDescription().find("nested more than 32 deep"), std::string::npos);
        }
    }
}

} // namespace
