// Settings saved after a control's property map, in its extension: they round-trip in every
// form and are put after the map's; an input without them leaves them alone; a reader that
// knows no extension reads the map's entries as before and leaves what follows the record;
// a newer extension's unknown settings are skipped; a refused setting puts everything back.
#include "host/persist/KvCompoundStorage.h"
#include "host/persist/KvPersistError.h"
#include "host/persist/KvPersistWalk.h"
#include "host/persist/KvPropertyBag.h"
#include "host/persist/KvStreamLayout.h"
#include "platform/com/MemoryStream.h"
#include "tests/host/persist/PersistTestControl.h"
#include "tests/host/persist/PersistTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

// The test control's map as two parts: its extent, Text, Real and Count in the map, and
// Flag, Total and Label in a version-1 extension.
KvPropertyMap MapPart() {
    return PersistTestControl::GetPropertyMap().first(5);
}

// The extension is identified by its version property, SettingsVersion, and here it carries
// version 1 by default. Tests pass {} to save or load with no extension at all.
KvPersistExtension Extension(std::int32_t version = 1) {
    return {u"SettingsVersion", version, PersistTestControl::GetPropertyMap().subspan(5, 3)};
}

void Fill(PersistTestControl& control) {
    control.text = CComBSTR(u"text");
    control.real = 2.5;
    control.count = 3;
    control.flag = true;
    control.total = -9;
    control.label = CComBSTR(u"label");
}

// EXPECT is used rather than ASSERT because an ASSERT cannot return from a function that returns a
// value.
std::string SaveBag(PersistTestControl& control, const KvPersistExtension& extension) {
    CComPtr<IPropertyBag> bag;
    KvPropertyBag::Create(&bag);
    EXPECT_EQ(KvIPersistPropertyBag_Save(MapPart(), &control, control.Unknown(), bag, extension),
              S_OK);
    return KvPropertyBag::FromInterface(bag)->ToText();
}

// A text that does not parse is returned at once, before anything is loaded; the load runs with no
// error log.
HRESULT LoadBag(PersistTestControl& control, const std::string& text,
                const KvPersistExtension& extension) {
    CComPtr<IPropertyBag> bag;
    HRESULT hr = KvPropertyBag::FromText(text, &bag);
    if (FAILED(hr)) {
        return hr;
    }
    return KvIPersistPropertyBag_Load(MapPart(), &control, control.Unknown(), bag, nullptr,
                                      extension);
}

// The whole written stream is copied out so it can be compared, cut or loaded again.
std::vector<BYTE> SaveStream(PersistTestControl& control, const KvPersistExtension& extension) {
    CComPtr<IStream> stream;
    MemoryStream::Create(&stream);
    EXPECT_EQ(KvIPersistStreamInit_Save(MapPart(), &control, control.Unknown(), stream, extension),
              S_OK);
    std::vector<BYTE> bytes;
    MemoryStream::Contents(stream, bytes);
    return bytes;
}

HRESULT LoadStream(PersistTestControl& control, IStream* stream,
                   const KvPersistExtension& extension) {
    return KvIPersistStreamInit_Load(MapPart(), &control, control.Unknown(), stream, extension);
}

HRESULT LoadStream(PersistTestControl& control, std::vector<BYTE> bytes,
                   const KvPersistExtension& extension) {
    CComPtr<IStream> stream;
    MemoryStream::Create(std::move(bytes), &stream);
    return LoadStream(control, stream, extension);
}

// Seeking zero bytes from the current position reports where the stream stands without moving it.
ULONGLONG Position(IStream* stream) {
    ULARGE_INTEGER at{};
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &at);
    return at.QuadPart;
}

// puts records the order in which the control's setters ran: the map's entries first, then the
// settings.
const Names kAllInOrder{"Text", "Real", "Count", "Flag", "Total", "Label"};

TEST(KvPersistExtension, SettingsRoundTripInEveryFormAfterTheMapsEntries) {
    PersistTestControl saved;
    Fill(saved);

    // In the bag, the version line follows the map's last entry, Count, and the settings come
    // after it.
    const std::string text = SaveBag(saved, Extension());
    EXPECT_NE(text.find("Count = i2:3\nSettingsVersion = 1\nFlag = true\n"), std::string::npos)
        << text;
    PersistTestControl fromBag;
    ASSERT_EQ(LoadBag(fromBag, text, Extension()), S_OK) << TakeErrorDescription();
    EXPECT_EQ(fromBag.puts, kAllInOrder);
    EXPECT_EQ(fromBag.label, u"label");

    const std::vector<BYTE> bytes = SaveStream(saved, Extension());
    PersistTestControl fromStream;
    ASSERT_EQ(LoadStream(fromStream, bytes, Extension()), S_OK) << TakeErrorDescription();
    EXPECT_EQ(fromStream.puts, kAllInOrder);
    EXPECT_EQ(fromStream.total, -9);
    ULARGE_INTEGER size{};
    ASSERT_EQ(
        KvIPersistStreamInit_GetSizeMax(MapPart(), &saved, saved.Unknown(), &size, Extension()),
        S_OK);
    // The size GetSizeMax reports for this control equals the exact number of bytes the save
    // wrote.
    EXPECT_EQ(size.QuadPart, bytes.size());

    ScratchFolder folder;
    CComPtr<IStorage> storage;
    // The storage form writes a compound file in a scratch folder and reads it back through the
    // same storage.
    ASSERT_EQ(KvCompoundStorage::Create(folder.File("control.stg"), &storage), S_OK);
    ASSERT_EQ(KvIPersistStorage_Save(MapPart(), &saved, saved.Unknown(), storage, Extension()),
              S_OK);
    PersistTestControl fromStorage;
    ASSERT_EQ(KvIPersistStorage_Load(MapPart(), &fromStorage, fromStorage.Unknown(), storage,
                                     Extension()),
              S_OK)
        << TakeErrorDescription();
    EXPECT_EQ(fromStorage.puts, kAllInOrder);
    EXPECT_TRUE(fromStorage.flag);
}

TEST(KvPersistExtension, AnInputWithoutTheExtensionLeavesTheSettingsAsTheyAre) {
    PersistTestControl older;
    Fill(older);
    // Saving with {} produces inputs that hold only the map's entries, like those of a control
    // with no extension.
    const std::string text = SaveBag(older, {});
    const std::vector<BYTE> bytes = SaveStream(older, {});
    for (int form = 0; form < 2; ++form) {
        PersistTestControl control;
        control.label = CComBSTR(u"kept");
        const HRESULT hr = form == 0 ? LoadBag(control, text, Extension())
                                     : LoadStream(control, bytes, Extension());
        ASSERT_EQ(hr, S_OK) << TakeErrorDescription();
        EXPECT_EQ(control.puts, (Names{"Text", "Real", "Count"}));
        // The label set before the load survives because the input holds no settings to put.
        EXPECT_EQ(control.label, u"kept");
    }
}

// A reader without the extension takes the properties' record and leaves the stream just
// after it; a reader with it takes no record that is not its extension, so controls saved
// one after another in one stream load one after another.
TEST(KvPersistExtension, StreamsOfSeveralControlsLoadWithAndWithoutTheExtension) {
    PersistTestControl first;
    Fill(first);
    PersistTestControl second;
    second.text = CComBSTR(u"second");
    // The stream holds the first control saved with its extension, followed by the second control
    // saved without one.
    std::vector<BYTE> bytes = SaveStream(first, Extension());
    // The size of the first control's map record alone, which is where a reader without the
    // extension must stop.
    const std::size_t firstProperties = SaveStream(first, {}).size();
    const std::vector<BYTE> secondBytes = SaveStream(second, {});
    bytes.insert(bytes.end(), secondBytes.begin(), secondBytes.end());

    CComPtr<IStream> stream;
    MemoryStream::Create(std::vector<BYTE>(bytes), &stream);
    PersistTestControl oldReader;
    ASSERT_EQ(LoadStream(oldReader, stream, {}), S_OK) << TakeErrorDescription();
    EXPECT_EQ(oldReader.puts, (Names{"Text", "Real", "Count"}));
    EXPECT_EQ(Position(stream), firstProperties);

    CComPtr<IStream> again;
    MemoryStream::Create(std::move(bytes), &again);
    PersistTestControl a;
    PersistTestControl b;
    // Reader a takes the first control's map and its extension record. Reader b then takes the
    // second control's map and finds no extension to consume.
    ASSERT_EQ(LoadStream(a, again, Extension()), S_OK) << TakeErrorDescription();
    ASSERT_EQ(LoadStream(b, again, Extension()), S_OK) << TakeErrorDescription();
    EXPECT_EQ(a.puts, kAllInOrder);
    EXPECT_EQ(b.text, u"second");
    EXPECT_EQ(b.puts, (Names{"Text", "Real", "Count"}));
}

// At version 2, newer than the reader's 1, the unknown Future is skipped while the known Flag is
// still put. At the reader's own version, the same unknown name is corrupt.
TEST(KvPersistExtension, ANewerExtensionsUnknownSettingsAreSkipped) {
    PersistTestControl control;
    const std::string newer = "Orrel property bag 1\nText = \"t\"\nSettingsVersion = 2\n"
                              "Flag = true\nFuture = 7\n";
    ASSERT_EQ(LoadBag(control, newer, Extension()), S_OK) << TakeErrorDescription();
    EXPECT_EQ(control.puts, (Names{"Text", "Flag"}));

    PersistTestControl strict;
    const std::string unknownAtOurVersion = "Orrel property bag 1\nSettingsVersion = 1\n"
                                            "Future = 7\n";
    EXPECT_EQ(LoadBag(strict, unknownAtOurVersion, Extension()), KV_E_PERSIST_CORRUPT);
    EXPECT_NE(TakeErrorDescription().find("unknown property Future"), std::string::npos);

    // In the stream form, the settings are a separate record of kind Extension appended after the
    // map's record.
    std::vector<BYTE> bytes = KvStreamLayout::Encode({{u"Text", CComVariant(u"t")}});
    const std::vector<BYTE> further =
        KvStreamLayout::Encode({{u"SettingsVersion", CComVariant(LONG{2})},
                                {u"Future", CComVariant(LONG{7})},
                                {u"Label", CComVariant(u"from v2")}},
                               KvStreamLayout::Record::Extension);
    bytes.insert(bytes.end(), further.begin(), further.end());
    PersistTestControl fromStream;
    ASSERT_EQ(LoadStream(fromStream, bytes, Extension()), S_OK) << TakeErrorDescription();
    EXPECT_EQ(fromStream.puts, (Names{"Text", "Label"}));
    EXPECT_EQ(fromStream.label, u"from v2");
}

TEST(KvPersistExtension, MalformedOrRefusedSettingsLoadNothing) {
    PersistTestControl reference;
    Fill(reference);
    // An empty map record followed by an extension record with no SettingsVersion is one malformed
    // input; the second is the saved stream with its last 3 bytes removed.
    std::vector<BYTE> noVersion = KvStreamLayout::Encode({});
    const std::vector<BYTE> further =
        KvStreamLayout::Encode({{u"Flag", CComVariant(true)}}, KvStreamLayout::Record::Extension);
    noVersion.insert(noVersion.end(), further.begin(), further.end());
    std::vector<BYTE> cut = SaveStream(reference, Extension());
    cut.resize(cut.size() - 3);

    for (const std::vector<BYTE>& bytes : {noVersion, cut}) {
        PersistTestControl control;
        EXPECT_EQ(LoadStream(control, bytes, Extension()), KV_E_PERSIST_CORRUPT);
        EXPECT_FALSE(TakeErrorDescription().empty());
        // Nothing at all is put, not even the map's entries that come before the damage.
        EXPECT_TRUE(control.puts.empty());
    }

    // Label runs out of memory: the map's entries and the settings before it are put back.
    PersistTestControl control;
    control.text = CComBSTR(u"before");
    control.labelRunsOutOfMemory = true;
    EXPECT_EQ(LoadBag(control, SaveBag(reference, Extension()), Extension()), E_OUTOFMEMORY);
    EXPECT_EQ(control.text, u"before");
    EXPECT_FALSE(control.flag);
    // Text, flag and total all show the values the control held before the load, not the saved
    // ones.
    EXPECT_EQ(control.total, 0);
}

} // namespace
