// Saving and loading a control through its property map: into property bags, streams,
// files and compound-file storages, exactly; the puts replayed in map order; missing
// properties skipped; bad input refused before anything is put; a refused put undone.
#include "host/persist/KvPersistWalk.h"

#include "host/persist/KvCompoundStorage.h"
#include "host/persist/KvFileStream.h"
#include "host/persist/KvPersistError.h"
#include "host/persist/KvPersistPropertyBagImpl.h"
#include "host/persist/KvPersistStorageImpl.h"
#include "host/persist/KvPersistStreamInitImpl.h"
#include "host/persist/KvPropertyBag.h"
#include "host/persist/KvStreamLayout.h"
#include "platform/com/MemoryStream.h"
#include "tests/host/persist/PersistTestControl.h"
#include "tests/host/persist/PersistTestSupport.h"

#include <bit>
#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

// A control whose every property differs from a fresh one's.
void Fill(PersistTestControl& control, double real) {
    // Each value differs from a fresh control's (extent 100 by 50, real 1.0, count 0, flag false,
    // total 0, empty strings), so comparing a freshly constructed loaded control against this one
    // fails if any property is not carried over.
    control.m_sizeExtent = {640, 480};
    // The text holds a newline, quotes, a backslash, non-ASCII letters and a control character;
    // the bag test checks the exact escaped spelling of each, and every form must bring them back
    // unchanged.
    control.text = CComBSTR(u"first line\nsecond \"quoted\" \\ Zürich 東京 \u0001");
    control.real = real;
    control.count = 12;
    control.flag = true;
    // -70000 does not fit in the 16 bits of count, so it tests the Total property, which the map
    // declares as VT_I4.
    control.total = -70000;
    control.label = CComBSTR(u"label");
}

// Compares the extent and the six map properties only; the put log and the reference count are
// left out, since a saved and a loaded control differ in both.
void ExpectSameProperties(const PersistTestControl& a, const PersistTestControl& b) {
    EXPECT_EQ(a.m_sizeExtent.cx, b.m_sizeExtent.cx);
    EXPECT_EQ(a.m_sizeExtent.cy, b.m_sizeExtent.cy);
    EXPECT_EQ(a.text, b.text);
    // Real is compared by bit pattern, so -0.0 must not come back as 0.0 and the subnormal 1e-310
    // must keep its exact bits; a plain double comparison would treat -0.0 and 0.0 as equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.real), std::bit_cast<std::uint64_t>(b.real))
        << a.real << " came back as " << b.real;
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.total, b.total);
    EXPECT_EQ(a.label, b.label);
}

// The order of the PROP_ENTRY lines in PersistTestControl's map. The extent never reaches Put, so
// _cx and _cy never appear in the log.
const Names kMapOrder{"Text", "Real", "Count", "Flag", "Total", "Label"};
// Values with no exact binary form (0.1, 1/3), a subnormal, negative zero and both finite
// extremes; each must round trip bit for bit.
const double kReals[] = {0.1, 1e-310, -0.0, DBL_MAX, -DBL_MAX, 1.0 / 3.0};

// The text is filled from the bag even when the save fails, and the save's own HRESULT is
// returned.
HRESULT SaveBag(PersistTestControl& control, std::string& text) {
    CComPtr<IPropertyBag> bag;
    KvPropertyBag::Create(&bag);
    HRESULT hr = KvIPersistPropertyBag_Save(PersistTestControl::GetPropertyMap(), &control,
                                            control.Unknown(), bag);
    text = KvPropertyBag::FromInterface(bag)->ToText();
    return hr;
}

HRESULT LoadBag(PersistTestControl& control, const std::string& text) {
    CComPtr<IPropertyBag> bag;
    HRESULT hr = KvPropertyBag::FromText(text, &bag);
    if (FAILED(hr)) {
        return hr;
    }
    return KvIPersistPropertyBag_Load(PersistTestControl::GetPropertyMap(), &control,
                                      control.Unknown(), bag, nullptr);
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning void;
// the whole memory stream is returned.
std::vector<BYTE> SaveStream(PersistTestControl& control) {
    CComPtr<IStream> stream;
    MemoryStream::Create(&stream);
    EXPECT_EQ(KvIPersistStreamInit_Save(PersistTestControl::GetPropertyMap(), &control,
                                        control.Unknown(), stream),
              S_OK);
    std::vector<BYTE> bytes;
    MemoryStream::Contents(stream, bytes);
    return bytes;
}

// Takes the bytes by value and moves them into the stream, so callers can pass a copy or a
// temporary.
HRESULT LoadStream(PersistTestControl& control, std::vector<BYTE> bytes) {
    CComPtr<IStream> stream;
    MemoryStream::Create(std::move(bytes), &stream);
    return KvIPersistStreamInit_Load(PersistTestControl::GetPropertyMap(), &control,
                                     control.Unknown(), stream);
}

TEST(KvPersistWalk, PropertyBagRoundTripsExactlyAndReplaysInMapOrder) {
    for (double real : kReals) {
        SCOPED_TRACE(real);
        PersistTestControl saved;
        Fill(saved, real);
        std::string text;
        ASSERT_EQ(SaveBag(saved, text), S_OK);
        // The bag text opens with a version line, then the extent as _cx and _cy with ui4 type
        // tags, then Text, where the newline, quotes, backslash and U+0001 are escaped while
        // Zürich and 東京 stay as raw characters.
        EXPECT_TRUE(text.starts_with("Orrel property bag 1\n_cx = ui4:640\n_cy = ui4:480\n"
                                     "Text = \"first line\\nsecond \\\"quoted\\\" \\\\ Zürich "
                                     "東京 \\u0001\"\n"))
            << text;
        // Saving only reads properties through Get, so the put log stays empty.
        EXPECT_TRUE(saved.puts.empty()) << "saving puts nothing";
        PersistTestControl loaded;
        ASSERT_EQ(LoadBag(loaded, text), S_OK) << TakeErrorDescription();
        ExpectSameProperties(saved, loaded);
        // Every map property is in the bag, so each is put exactly once, in map order.
        EXPECT_EQ(loaded.puts, kMapOrder);
    }
}

TEST(KvPersistWalk, StreamRoundTripsExactlyAndReplaysInMapOrder) {
    for (double real : kReals) {
        SCOPED_TRACE(real);
        PersistTestControl saved;
        Fill(saved, real);
        std::vector<BYTE> bytes = SaveStream(saved);
        PersistTestControl loaded;
        ASSERT_EQ(LoadStream(loaded, bytes), S_OK) << TakeErrorDescription();
        ExpectSameProperties(saved, loaded);
        EXPECT_EQ(loaded.puts, kMapOrder);

        ULARGE_INTEGER size{};
        ASSERT_EQ(KvIPersistStreamInit_GetSizeMax(PersistTestControl::GetPropertyMap(), &saved,
                                                  saved.Unknown(), &size),
                  S_OK);
        // GetSizeMax must equal the saved size exactly, not merely bound it, for every value in
        // kReals.
        EXPECT_EQ(size.QuadPart, bytes.size());
    }
}

TEST(KvPersistWalk, StreamToAFileAndBack) {
    ScratchFolder folder;
    PersistTestControl saved;
    Fill(saved, 0.1);
    {
        CComPtr<IStream> file;
        ASSERT_EQ(KvFileStream::Open(folder.File("control.orps"),
                                     STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, &file),
                  S_OK);
        ASSERT_EQ(KvIPersistStreamInit_Save(PersistTestControl::GetPropertyMap(), &saved,
                                            saved.Unknown(), file),
                  S_OK);
        // Commit flushes the written file before the same path is opened again for reading.
        EXPECT_EQ(file->Commit(STGC_DEFAULT), S_OK);
        BYTE byte = 0;
        CComPtr<IStream> reader;
        ASSERT_EQ(KvFileStream::Open(folder.File("control.orps"), STGM_READ, &reader), S_OK);
        // A stream opened with STGM_READ refuses writes with STG_E_ACCESSDENIED.
        EXPECT_EQ(reader->Write(&byte, 1, nullptr), STG_E_ACCESSDENIED);
    }
    // The writer and reader from the block above are released by here, so the load reads a freshly
    // opened file.
    CComPtr<IStream> file;
    ASSERT_EQ(KvFileStream::Open(folder.File("control.orps"), STGM_READ, &file), S_OK);
    PersistTestControl loaded;
    ASSERT_EQ(KvIPersistStreamInit_Load(PersistTestControl::GetPropertyMap(), &loaded,
                                        loaded.Unknown(), file),
              S_OK)
        << TakeErrorDescription();
    ExpectSameProperties(saved, loaded);

    CComPtr<IStream> none;
    // A missing file gives STG_E_FILENOTFOUND, and its error description names the file.
    EXPECT_EQ(KvFileStream::Open(folder.File("absent.orps"), STGM_READ, &none), STG_E_FILENOTFOUND);
    EXPECT_NE(TakeErrorDescription().find("absent.orps"), std::string::npos);
}

// Each step runs only if the previous one succeeded. SetClass records the class in the root, and
// nothing reaches the file until Commit.
HRESULT SaveStorage(PersistTestControl& control, const std::string& path) {
    CComPtr<IStorage> storage;
    HRESULT hr = KvCompoundStorage::Create(path, &storage);
    if (SUCCEEDED(hr)) {
        hr = KvIPersistStorage_Save(PersistTestControl::GetPropertyMap(), &control,
                                    control.Unknown(), storage);
    }
    if (SUCCEEDED(hr)) {
        hr = storage->SetClass(CLSID_PersistTestPage);
    }
    return SUCCEEDED(hr) ? storage->Commit(STGC_DEFAULT) : hr;
}

// An open failure is returned unchanged, so a missing file or a file that is not a compound file
// reports the open's own error.
HRESULT LoadStorage(PersistTestControl& control, const std::string& path) {
    CComPtr<IStorage> storage;
    HRESULT hr = KvCompoundStorage::Open(path, STGM_READ, &storage);
    if (FAILED(hr)) {
        return hr;
    }
    return KvIPersistStorage_Load(PersistTestControl::GetPropertyMap(), &control, control.Unknown(),
                                  storage);
}

TEST(KvPersistWalk, StorageRoundTripsThroughACompoundFile) {
    ScratchFolder folder;
    std::string path = folder.File("control.stg");
    PersistTestControl saved;
    Fill(saved, 1e-310);
    ASSERT_EQ(SaveStorage(saved, path), S_OK) << TakeErrorDescription();
    // A completed save must leave no file named with the path plus ".saving" behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".saving"));

    PersistTestControl loaded;
    ASSERT_EQ(LoadStorage(loaded, path), S_OK) << TakeErrorDescription();
    ExpectSameProperties(saved, loaded);
    EXPECT_EQ(loaded.puts, kMapOrder);

    // The Contents stream holds exactly the stream form, and the class is kept.
    CComPtr<IStorage> storage;
    ASSERT_EQ(KvCompoundStorage::Open(path, STGM_READ, &storage), S_OK);
    STATSTG stat{};
    ASSERT_EQ(storage->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.clsid, CLSID_PersistTestPage);
    CComPtr<IStream> contents;
    // The control's stream form is kept in a stream named Contents, which a fresh SaveStream of
    // the same control must match byte for byte.
    ASSERT_EQ(storage->OpenStream(u"Contents", nullptr, STGM_READ, 0, &contents), S_OK);
    std::vector<BYTE> bytes;
    MemoryStream::Contents(contents, bytes);
    EXPECT_EQ(bytes, SaveStream(saved));
    CComPtr<IStream> refused;
    // A storage opened with STGM_READ refuses a new stream with STG_E_ACCESSDENIED, even with
    // STGM_CREATE.
    EXPECT_EQ(storage->CreateStream(u"More", STGM_CREATE, 0, 0, &refused), STG_E_ACCESSDENIED);
}

TEST(KvPersistWalk, TheCompoundFileReadsWithOlefile) {
    // Skipped rather than failed when python3 or its olefile module is absent.
    if (!std::filesystem::exists("/usr/bin/python3") ||
        std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0) {
        GTEST_SKIP() << "python3-olefile is not installed";
    }
    ScratchFolder folder;
    std::string path = folder.File("control.stg");
    PersistTestControl saved;
    Fill(saved, 0.1);
    ASSERT_EQ(SaveStorage(saved, path), S_OK);
    std::vector<BYTE> expected = SaveStream(saved);
    std::string script = folder.File("check.py");
    // The script prints the directory listing, then the Contents stream as hex, with no newline
    // after it.
    WriteFileText(script, "import olefile, sys\n"
                          "ole = olefile.OleFileIO(sys.argv[1])\n"
                          "print(ole.listdir())\n"
                          "sys.stdout.write(ole.openstream('Contents').read().hex())\n");
    std::string out = folder.File("out.txt");
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + path + " > " + out).c_str()), 0);
    std::string hex;
    // Lowercase hex, two digits per byte, to match Python's bytes.hex(): byte 0x3A gives digits[3]
    // = '3' and digits[10] = 'a'.
    for (BYTE b : expected) {
        static const char* digits = "0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    // The root must hold exactly one entry, Contents, and its bytes must equal the stream form.
    EXPECT_EQ(ReadFileText(out), "[['Contents']]\n" + hex);
}

TEST(KvPersistWalk, NestedStoragesAndRenamesSurviveTheFile) {
    ScratchFolder folder;
    std::string path = folder.File("tree.stg");
    {
        CComPtr<IStorage> root;
        ASSERT_EQ(KvCompoundStorage::Create(path, &root), S_OK);
        CComPtr<IStorage> child;
        // A nested storage holds a saved control, to check that a child storage's streams survive
        // the file.
        ASSERT_EQ(root->CreateStorage(u"Views", STGM_CREATE, 0, 0, &child), S_OK);
        PersistTestControl control;
        Fill(control, 0.5);
        ASSERT_EQ(KvIPersistStorage_Save(PersistTestControl::GetPropertyMap(), &control,
                                         control.Unknown(), child),
                  S_OK);
        CComPtr<IStream> note;
        ASSERT_EQ(root->CreateStream(u"Old", 0, 0, 0, &note), S_OK);
        ASSERT_EQ(note->Write("hi", 2, nullptr), S_OK);
        CComPtr<IStream> again;
        // With no STGM_CREATE in the flags, a second stream named Old is refused rather than
        // replacing the first.
        EXPECT_EQ(root->CreateStream(u"Old", 0, 0, 0, &again), STG_E_FILEALREADYEXISTS);
        // A slash is not allowed in an element name.
        EXPECT_EQ(root->CreateStream(u"a/b", 0, 0, 0, &again), STG_E_INVALIDNAME);
        ASSERT_EQ(root->RenameElement(u"Old", u"Note"), S_OK);
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    CComPtr<IStorage> root;
    ASSERT_EQ(KvCompoundStorage::Open(path, STGM_READ, &root), S_OK);
    CComPtr<IStream> note;
    ASSERT_EQ(root->OpenStream(u"Note", nullptr, STGM_READ, 0, &note), S_OK);
    // Zero-filled, so the two bytes read form a terminated string for EXPECT_STREQ.
    char text[3] = {};
    note->Read(text, 2, nullptr);
    EXPECT_STREQ(text, "hi");
    CComPtr<IStorage> child;
    ASSERT_EQ(root->OpenStorage(u"Views", nullptr, STGM_READ, nullptr, 0, &child), S_OK);
    PersistTestControl loaded;
    ASSERT_EQ(KvIPersistStorage_Load(PersistTestControl::GetPropertyMap(), &loaded,
                                     loaded.Unknown(), child),
              S_OK);
    EXPECT_EQ(loaded.real, 0.5);
    // After the rename, the old name no longer exists.
    EXPECT_EQ(root->OpenStream(u"Old", nullptr, STGM_READ, 0, &note), STG_E_FILENOTFOUND);
    // Releases the read-only root before the file is opened for writing.
    root = nullptr;

    // Opened for writing, the file is rewritten with the changes on Commit.
    CComPtr<IStorage> writable;
    ASSERT_EQ(KvCompoundStorage::Open(path, STGM_READWRITE, &writable), S_OK);
    ASSERT_EQ(writable->DestroyElement(u"Note"), S_OK);
    // Destroying an element that is already gone reports STG_E_FILENOTFOUND.
    EXPECT_EQ(writable->DestroyElement(u"Note"), STG_E_FILENOTFOUND);
    CComPtr<IStream> added;
    ASSERT_EQ(writable->CreateStream(u"Added", 0, 0, 0, &added), S_OK);
    // Changes reach the file only on Commit; the file is reopened below to check the removal, the
    // addition and the untouched Views storage.
    ASSERT_EQ(writable->Commit(STGC_DEFAULT), S_OK);
    writable = nullptr;
    ASSERT_EQ(KvCompoundStorage::Open(path, STGM_READ, &root), S_OK);
    EXPECT_EQ(root->OpenStream(u"Note", nullptr, STGM_READ, 0, &note), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->OpenStream(u"Added", nullptr, STGM_READ, 0, &note), S_OK);
    EXPECT_EQ(root->OpenStorage(u"Views", nullptr, STGM_READ, nullptr, 0, &child), S_OK);
}

TEST(KvPersistWalk, AMissingPropertyIsSkippedAndKeepsItsValue) {
    PersistTestControl control;
    control.count = 5;
    control.label = CComBSTR(u"kept");
    // The bag gives only _cy (with no type tag), Text and Flag. Only Text and Flag are put, cx
    // stays at its default 100, cy becomes 7, and count 5 and label "kept" survive.
    ASSERT_EQ(LoadBag(control, "Orrel property bag 1\n_cy = 7\nText = \"t\"\nFlag = true\n"), S_OK)
        << TakeErrorDescription();
    EXPECT_EQ(control.puts, (Names{"Text", "Flag"}));
    EXPECT_EQ(control.m_sizeExtent.cx, 100);
    EXPECT_EQ(control.m_sizeExtent.cy, 7);
    EXPECT_EQ(control.count, 5);
    EXPECT_EQ(control.label, u"kept");

    // A stream saved by a control with fewer properties loads the same way.
    KvPropertyValues fewer{{u"Label", CComVariant(u"new")}, {u"Count", CComVariant(SHORT{9})}};
    PersistTestControl other;
    ASSERT_EQ(LoadStream(other, KvStreamLayout::Encode(fewer)), S_OK);
    EXPECT_EQ(other.puts, (Names{"Count", "Label"})) << "map order, not stream order";
}

// Each malformed input is refused with its description, and the control is untouched.
TEST(KvPersistWalk, MalformedInputLoadsNothing) {
    PersistTestControl reference;
    Fill(reference, 0.25);
    std::vector<BYTE> good = SaveStream(reference);
    std::string goodText;
    // Only the text matters here; the save's result is ignored.
    SaveBag(reference, goodText);

    struct BagCase {
        std::string text;
        HRESULT hr;
        std::string description;
    };
    const BagCase bags[] = {
        {goodText.substr(0, goodText.size() - 5), KV_E_PERSIST_CORRUPT,
         "line 9: unterminated string"},
        {"Orrel property bag 1\nText = \"a\"\nColour = 3\n", KV_E_PERSIST_CORRUPT,
         "line 3: unknown property Colour"},
        {"Orrel property bag 1\nText = \"a\"\n_cx = \"wide\"\n", DISP_E_TYPEMISMATCH,
         "line 3: _cx: a string \"wide\" cannot be read as an integer"},
        {"Orrel property bag 1\nText = \"a\"\nCount = 70000\n", DISP_E_OVERFLOW,
         "line 3: Count: an integer 70000 is out of range for an integer"},
        {"Orrel property bag 1\nText = \"a\"\nReal = \"abc\"\n", DISP_E_TYPEMISMATCH,
         "line 3: Real: a string \"abc\" cannot be read as a real number"},
        {"Orrel property bag 1\nText = \"a\\x\"\n", KV_E_PERSIST_CORRUPT,
         "line 2: bad escape \\x in a string"},
        {"Orrel property bag 3\n", STG_E_INVALIDHEADER,
         "line 1: property bag version 3 is newer than this library reads (1)"},
        {"Some other file\n", STG_E_INVALIDHEADER, "line 1: not an Orrel property bag"},
    };
    // Every bag case is refused before any put: the log stays empty and the extent keeps its
    // default cx of 100.
    for (const BagCase& c : bags) {
        SCOPED_TRACE(c.text);
        PersistTestControl control;
        EXPECT_EQ(LoadBag(control, c.text), c.hr);
        EXPECT_EQ(TakeErrorDescription(), c.description);
        EXPECT_TRUE(control.puts.empty());
        EXPECT_EQ(control.m_sizeExtent.cx, 100);
    }

    // A copy of the good stream with the byte at one offset replaced.
    auto with = [&](std::size_t at, BYTE value) {
        std::vector<BYTE> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    KvPropertyValues foreign{{u"Text", CComVariant(u"a")}, {u"Colour", CComVariant(LONG{3})}};
    KvPropertyValues wrongType{{u"Text", CComVariant(u"a")}, {u"Count", CComVariant(u"abc")}};
    KvPropertyValues outOfRange{{u"Text", CComVariant(u"a")}, {u"Count", CComVariant(LONG{70000})}};
    struct StreamCase {
        std::vector<BYTE> bytes;
        HRESULT hr;
        std::string description;
    };
    // The first cases damage a good stream's framing: truncation, a wrong first byte, version 2
    // written at offset 4, and a changed byte that the checksum catches. The Encode cases are well
    // formed but hold a property the map lacks, a string for Count, or a value past SHORT's range.
    const StreamCase streams[] = {
        {{good.begin(), good.end() - 30}, KV_E_PERSIST_CORRUPT, "stream truncated at entry 7"},
        {{good.begin(), good.begin() + 10}, KV_E_PERSIST_CORRUPT, "stream truncated in its header"},
        {{}, STG_E_INVALIDHEADER, "not an Orrel stream"},
        {with(0, 'o'), STG_E_INVALIDHEADER, "not an Orrel stream"},
        {with(4, 2), STG_E_INVALIDHEADER, "stream version 2 is newer than this library reads (1)"},
        {with(23, 0x99), KV_E_PERSIST_CORRUPT, "stream corrupted: checksum mismatch"},
        {KvStreamLayout::Encode(foreign), KV_E_PERSIST_CORRUPT,
         "the stream holds property Colour that this control does not have"},
        {KvStreamLayout::Encode(wrongType), DISP_E_TYPEMISMATCH,
         "property Count in the stream: a string cannot be read as an integer"},
        {KvStreamLayout::Encode(outOfRange), DISP_E_OVERFLOW,
         "property Count in the stream: an integer is out of range for an integer"},
    };
    for (const StreamCase& c : streams) {
        SCOPED_TRACE(c.description);
        PersistTestControl control;
        EXPECT_EQ(LoadStream(control, c.bytes), c.hr);
        EXPECT_EQ(TakeErrorDescription(), c.description);
        // As with bags, no stream case reaches a put.
        EXPECT_TRUE(control.puts.empty());
    }

    ScratchFolder folder;
    PersistTestControl control;
    WriteFileText(folder.File("text.stg"), goodText);
    // The bag's text saved under a .stg name is not a compound file, so the open fails with
    // STG_E_INVALIDHEADER.
    EXPECT_EQ(LoadStorage(control, folder.File("text.stg")), STG_E_INVALIDHEADER);
    EXPECT_TRUE(TakeErrorDescription().find("is not a compound file") != std::string::npos);
    {
        CComPtr<IStorage> empty;
        ASSERT_EQ(KvCompoundStorage::Create(folder.File("empty.stg"), &empty), S_OK);
        ASSERT_EQ(empty->Commit(STGC_DEFAULT), S_OK);
    }
    // A committed compound file with no Contents stream is refused with STG_E_FILENOTFOUND.
    EXPECT_EQ(LoadStorage(control, folder.File("empty.stg")), STG_E_FILENOTFOUND);
    EXPECT_EQ(TakeErrorDescription(), "the storage has no stream Contents");
    EXPECT_EQ(LoadStorage(control, folder.File("absent.stg")), STG_E_FILENOTFOUND);
    // The description is taken and discarded, since only the code matters for the absent file.
    TakeErrorDescription();
    EXPECT_TRUE(control.puts.empty());
}

TEST(KvPersistWalk, ARefusedPutStopsTheLoadAndPutsBackWhatWasChanged) {
    PersistTestControl control;
    control.text = CComBSTR(u"before");
    control.real = 2.0;
    // _cx, Text and Real are accepted, then Count = -4 is refused, so Label is never reached.
    HRESULT hr = LoadBag(control, "Orrel property bag 1\n_cx = 300\nText = \"after\"\n"
                                  "Real = 0.1\nCount = -4\nLabel = \"never\"\n");
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(TakeErrorDescription(), "Count must not be negative");
    // The log shows Text and Real put with the new values, then put again with their old ones. The
    // _cx of 300 is undone too, since cx is back at 100.
    EXPECT_EQ(control.puts, (Names{"Text", "Real", "Text", "Real"}))
        << "the puts up to the refused one, then the old values back";
    EXPECT_EQ(control.text, u"before");
    EXPECT_EQ(control.real, 2.0);
    EXPECT_EQ(control.m_sizeExtent.cx, 100);
    EXPECT_EQ(control.label, u"");
}

TEST(KvPersistWalk, RunningOutOfMemoryInALoadAnswersSoAndPutsBackWhatWasChanged) {
    PersistTestControl control;
    control.text = CComBSTR(u"before");
    // The next Label put throws std::bad_alloc, which the load must turn into E_OUTOFMEMORY and
    // then undo the earlier Text put.
    control.labelRunsOutOfMemory = true;
    EXPECT_EQ(LoadBag(control, "Orrel property bag 1\nText = \"after\"\nLabel = \"long\"\n"),
              E_OUTOFMEMORY);
    const std::string description = TakeErrorDescription();
    EXPECT_NE(description.find("not enough memory for property Label"), std::string::npos)
        << description;
    EXPECT_EQ(control.text, u"before");
}

// A control that takes part in loads, logging when it is told, among its puts.
class ParticipantControl : public PersistTestControl, public KvPersistLoadParticipant {
public:
    // Both hooks log into puts, so their order relative to the property puts can be checked.
    void LoadBegins() override { puts.push_back("begins"); }
    void LoadEnded(bool succeeded) override { puts.push_back(succeeded ? "succeeded" : "failed"); }
};

TEST(KvPersistWalk, AParticipatingControlIsToldWhenTheLoadsPutsBeginAndHowTheyEnded) {
    ParticipantControl control;
    ASSERT_EQ(LoadBag(control, "Orrel property bag 1\nText = \"t\"\nCount = 2\n"), S_OK);
    EXPECT_EQ(control.puts, (Names{"begins", "Text", "Count", "succeeded"}));

    control.puts.clear();
    EXPECT_EQ(LoadBag(control, "Orrel property bag 1\nText = \"u\"\nCount = -1\n"), E_INVALIDARG);
    EXPECT_EQ(TakeErrorDescription(), "Count must not be negative")
        << "the refusal's description outlives the participant's work";
    // LoadEnded is called after Text is put back, and the description set by Count's refusal is
    // still there to take afterwards.
    EXPECT_EQ(control.puts, (Names{"begins", "Text", "Text", "failed"}))
        << "told after the earlier values are back";

    // Input refused before any put tells nothing.
    control.puts.clear();
    // "many" cannot become an integer, so the load fails before any put and neither hook is
    // called.
    EXPECT_NE(LoadBag(control, "Orrel property bag 1\nCount = \"many\"\n"), S_OK);
    TakeErrorDescription();
    EXPECT_TRUE(control.puts.empty());
}

TEST(KvPersistWalk, SavingAValueThatCannotBeStoredFailsAndWritesNothing) {
    PersistTestControl control;
    // -1 cannot be stored in the unsigned form that _cx takes (the bag shows it as ui4), so the
    // save fails with DISP_E_OVERFLOW.
    control.m_sizeExtent.cx = -1;
    CComPtr<IStream> stream;
    MemoryStream::Create(&stream);
    EXPECT_EQ(KvIPersistStreamInit_Save(PersistTestControl::GetPropertyMap(), &control,
                                        control.Unknown(), stream),
              DISP_E_OVERFLOW);
    EXPECT_EQ(TakeErrorDescription(), "cannot read property _cx");
    std::vector<BYTE> bytes;
    MemoryStream::Contents(stream, bytes);
    // The failure is found before any byte reaches the stream.
    EXPECT_TRUE(bytes.empty());
}

} // namespace

namespace {

// The test control with the three persistence interfaces mixed in, as a control class has
// them.
class MixinControl final : public PersistTestControl,
                           public KvPersistStreamInitImpl<MixinControl>,
                           public KvPersistPropertyBagImpl<MixinControl>,
                           public KvPersistStorageImpl<MixinControl> {
public:
    // The mixed-in implementations use this for GetClassID and for the class recorded in a
    // storage.
    static const CLSID& GetObjectCLSID() { return CLSID_PersistTestPage; }
    IUnknown* GetUnknown() { return Unknown(); }

    // Each mixed-in interface brings its own IUnknown methods; these forward them all to the one
    // PersistTestControl count, so every interface acts as the same object.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return PersistTestControl::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return PersistTestControl::AddRef(); }
    ULONG Release() override { return PersistTestControl::Release(); }

    // The dirty flag the mixed-in interfaces read and update. It starts true, so IsDirty reports
    // S_OK before any save.
    bool m_bRequiresSave = true;
};

TEST(KvPersistImpl, TheMixedInInterfacesSaveLoadAndKeepTheDirtyFlag) {
    MixinControl saved;
    Fill(saved, 0.1);
    IPersistStreamInit& streamInit = saved;
    CLSID clsid{};
    ASSERT_EQ(streamInit.GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_PersistTestPage);
    EXPECT_EQ(streamInit.IsDirty(), S_OK);

    CComPtr<IStream> stream;
    MemoryStream::Create(&stream);
    // With FALSE for clearing the dirty flag, the flag stays set.
    ASSERT_EQ(streamInit.Save(stream, FALSE), S_OK);
    EXPECT_EQ(streamInit.IsDirty(), S_OK) << "kept dirty when asked to";
    // Writing leaves the stream's position at its end, so it is moved back to the start before
    // loading.
    stream->Seek({0}, STREAM_SEEK_SET, nullptr);
    MixinControl loaded;
    ASSERT_EQ(static_cast<IPersistStreamInit&>(loaded).Load(stream), S_OK);
    ExpectSameProperties(saved, loaded);
    // A successful load clears the flag.
    EXPECT_FALSE(loaded.m_bRequiresSave) << "a loaded control is clean";

    CComPtr<IPropertyBag> bag;
    KvPropertyBag::Create(&bag);
    // Here the flag is cleared on save, so saved becomes clean.
    ASSERT_EQ(static_cast<IPersistPropertyBag&>(saved).Save(bag, TRUE, FALSE), S_OK);
    EXPECT_FALSE(saved.m_bRequiresSave);
    MixinControl fromBag;
    ASSERT_EQ(static_cast<IPersistPropertyBag&>(fromBag).Load(bag, nullptr), S_OK);
    ExpectSameProperties(saved, fromBag);

    ScratchFolder folder;
    CComPtr<IStorage> storage;
    ASSERT_EQ(KvCompoundStorage::Create(folder.File("mixin.stg"), &storage), S_OK);
    IPersistStorage& persistStorage = saved;
    // Set dirty again, so the storage save's own clearing can be seen.
    saved.m_bRequiresSave = true;
    // The storage sequence runs InitNew, Save, SaveCompleted and HandsOffStorage, and the storage
    // is committed only after HandsOffStorage.
    ASSERT_EQ(persistStorage.InitNew(storage), S_OK);
    ASSERT_EQ(persistStorage.Save(storage, TRUE), S_OK);
    EXPECT_EQ(persistStorage.IsDirty(), S_FALSE);
    ASSERT_EQ(persistStorage.SaveCompleted(nullptr), S_OK);
    ASSERT_EQ(persistStorage.HandsOffStorage(), S_OK);
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
    storage = nullptr;
    ASSERT_EQ(KvCompoundStorage::Open(folder.File("mixin.stg"), STGM_READ, &storage), S_OK);
    STATSTG stat{};
    storage->Stat(&stat, STATFLAG_NONAME);
    // The storage save recorded the control's class in the root.
    EXPECT_EQ(stat.clsid, CLSID_PersistTestPage);
    MixinControl fromStorage;
    ASSERT_EQ(static_cast<IPersistStorage&>(fromStorage).Load(storage), S_OK);
    ExpectSameProperties(saved, fromStorage);

    MixinControl refused;
    CComPtr<IStream> empty;
    MemoryStream::Create(&empty);
    EXPECT_EQ(static_cast<IPersistStreamInit&>(refused).Load(empty), STG_E_INVALIDHEADER);
    // The empty stream is refused before anything is put, and the flag stays as it was.
    EXPECT_TRUE(refused.m_bRequiresSave) << "a refused load leaves the flag alone";
    TakeErrorDescription();
}

} // namespace
