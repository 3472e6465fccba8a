// The property bag text and the stream layout on their own: exact round trips of every
// stored type, the file a person sees, and malformed input refused with its line or entry.
#include "host/persist/KvPersistError.h"
#include "host/persist/KvPropertyBag.h"
#include "host/persist/KvPropertyBagText.h"
#include "host/persist/KvStreamLayout.h"
#include "platform/com/MemoryStream.h"
#include "tests/host/persist/PersistTestSupport.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Typed builds a variant of any type from raw bits, which lets the table below hold unsigned,
// one-byte and date types and exact NaN bit patterns.
template <class T>
CComVariant Typed(VARTYPE vt, T bits) {
    CComVariant value;
    value.vt = vt;
    // Zeroing all eight bytes first means a narrower type, such as a uint8_t 255 for VT_UI1,
    // leaves the rest of llVal zero rather than stale.
    value.llVal = 0;
    std::memcpy(&value.llVal, &bits, sizeof bits);
    return value;
}

// Every stored type, with the edge values of each.
KvPropertyValues AllKinds() {
    KvPropertyValues values;
    auto add = [&](std::u16string name, CComVariant value) {
        values.push_back({std::move(name), std::move(value)});
    };
    add(u"Plain", CComVariant(u"hello"));
    // Covers each escape the text form writes, plus control characters that must come back
    // unchanged.
    add(u"Escapes", CComVariant(u"two\nlines \"quoted\" back\\slash\ttab\r\u0001\u007f\u0085"));
    add(u"Unicode", CComVariant(u"Zürich 東京 \U0001F600"));
    // Two lone surrogates that are not valid UTF-16 must still round-trip. The explicit length 4
    // keeps the view over exactly these four units.
    add(u"LoneSurrogate", CComVariant(std::u16string_view(u"a\xD800z\xDC00", 4)));
    // The length 3 is needed because the embedded NUL would otherwise end the string at "a".
    add(u"EmbeddedNul", CComVariant(std::u16string_view(u"a\0b", 3)));
    add(u"EmptyText", CComVariant(u""));
    add(u"Tenth", CComVariant(0.1));
    add(u"Denormal", CComVariant(1e-310));
    add(u"NegativeZero", CComVariant(-0.0));
    add(u"Largest", CComVariant(DBL_MAX));
    add(u"Smallest", CComVariant(std::numeric_limits<double>::denorm_min()));
    add(u"Whole", CComVariant(3.0));
    add(u"Infinite", CComVariant(-std::numeric_limits<double>::infinity()));
    // A NaN given by its bits, so a round trip must keep these exact bits and not just produce
    // some NaN.
    add(u"Payload", Typed(VT_R8, std::uint64_t{0xFFF8000000000123}));
    add(u"Single", CComVariant(0.1f));
    add(u"SingleNan", Typed(VT_R4, std::uint32_t{0x7FC00001}));
    // The date is stored as a double's bits through bit_cast, because constructing from a double
    // would give VT_R8.
    add(u"Day", Typed(VT_DATE, std::bit_cast<std::uint64_t>(45000.25)));
    // -2147483647 - 1 spells the lowest 32-bit value without overflow, since 2147483648 alone does
    // not fit in an int.
    add(u"Long", CComVariant(LONG{-2147483647 - 1}));
    add(u"Short", CComVariant(SHORT{-32768}));
    add(u"Width", Typed(VT_UI4, std::uint32_t{4294967295u}));
    add(u"Byte", Typed(VT_UI1, std::uint8_t{255}));
    add(u"Char", Typed(VT_I1, std::int8_t{-128}));
    add(u"Word", Typed(VT_UI2, std::uint16_t{65535}));
    add(u"Huge", Typed(VT_I8, std::int64_t{std::numeric_limits<std::int64_t>::min()}));
    add(u"Huger", Typed(VT_UI8, std::uint64_t{std::numeric_limits<std::uint64_t>::max()}));
    add(u"Int", Typed(VT_INT, std::int32_t{-7}));
    add(u"Uint", Typed(VT_UINT, std::uint32_t{7}));
    add(u"Yes", CComVariant(true));
    add(u"No", CComVariant(false));
    // A default CComVariant is VT_EMPTY; Null below gets VT_NULL with a zero payload.
    add(u"Nothing", CComVariant());
    add(u"Null", Typed(VT_NULL, std::uint8_t{0}));
    return values;
}

// The size is asserted first so the index loop never reads past either vector. SCOPED_TRACE puts
// the property's name on any failure, and the message prints both vt codes, so a value that came
// back as another type is plain.
void ExpectSame(const KvPropertyValues& expected, const KvPropertyValues& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(Utf16ToUtf8(expected[i].name));
        EXPECT_EQ(expected[i].name, actual[i].name);
        EXPECT_TRUE(SameBits(expected[i].value, actual[i].value))
            << "vt " << expected[i].value.vt << " came back as " << actual[i].value.vt;
    }
}

TEST(KvPropertyBagText, EveryTypeRoundTripsBitForBit) {
    KvPropertyValues values = AllKinds();
    // Parse yields each entry with its line number; only the property is kept for the comparison.
    std::string text = KvPropertyBagText::Format(values);
    KvPropertyValues back;
    for (auto& line : KvPropertyBagText::Parse(text)) {
        back.push_back(std::move(line.property));
    }
    ExpectSame(values, back);
}

TEST(KvPropertyBagText, TheFileIsPlainToRead) {
    KvPropertyValues values;
    values.push_back({u"_cx", Typed(VT_UI4, std::uint32_t{640})});
    values.push_back({u"Data", CComVariant(u"Cars\n\"mpg\" é\u0007")});
    values.push_back({u"Tenth", CComVariant(0.1)});
    values.push_back({u"Whole", CComVariant(2.0)});
    values.push_back({u"Zero", CComVariant(-0.0)});
    values.push_back({u"Tiny", CComVariant(1e-310)});
    values.push_back({u"Count", CComVariant(SHORT{3})});
    values.push_back({u"Total", CComVariant(LONG{-12})});
    values.push_back({u"On", CComVariant(true)});
    values.push_back({u"Nan", CComVariant(std::numeric_limits<double>::quiet_NaN())});
    EXPECT_EQ(KvPropertyBagText::Format(values), "Orrel property bag 1\n"
                                                 "_cx = ui4:640\n"
                                                 "Data = \"Cars\\n\\\"mpg\\\" é\\u0007\"\n"
                                                 "Tenth = 0.1\n"
                                                 "Whole = 2.0\n"
                                                 "Zero = -0.0\n"
                                                 "Tiny = 1e-310\n"
                                                 "Count = i2:3\n"
                                                 "Total = -12\n"
                                                 "On = true\n"
                                                 "Nan = nan:0x7FF8000000000000\n");
}

TEST(KvPropertyBagText, HandEditsAreRead) {
    auto lines = KvPropertyBagText::Parse("\xEF\xBB\xBFOrrel property bag 1\r\n"
                                          "\r\n"
                                          "# a comment\n"
                                          "  Name   =   \"x\\u00e9\\uD83D\\uDE00\"   \r\n"
                                          "Big=r8:1e300\n"
                                          "Ratio = 5e-1");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].line, 4);
    EXPECT_EQ(lines[0].property.name, u"Name");
    EXPECT_EQ(BstrView(lines[0].property.value.bstrVal), u"x\u00e9\U0001F600");
    EXPECT_EQ(lines[1].property.value.dblVal, 1e300);
    EXPECT_EQ(lines[2].property.value.vt, VT_R8);
    EXPECT_EQ(lines[2].property.value.dblVal, 0.5);
}

// Each bad text is checked through two routes. Parse throws a KvPersistError carrying the HRESULT
// and the description. FromText returns the same HRESULT, leaves the bag null, and leaves the
// description for TakeErrorDescription.
TEST(KvPropertyBagText, MalformedTextIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        HRESULT hr;
        const char* description;
    };
    // Header faults give STG_E_INVALIDHEADER, out-of-range numbers give DISP_E_OVERFLOW, and
    // everything else gives KV_E_PERSIST_CORRUPT. An integer without a prefix is read as i4, which
    // is why 2147483648 overflows. 1e999 is too large for a double, so it is refused as no number
    // at all.
    const Case cases[] = {
        {"", STG_E_INVALIDHEADER, "line 1: not an Orrel property bag"},
        {"[General]\nx=1\n", STG_E_INVALIDHEADER, "line 1: not an Orrel property bag"},
        {"Orrel property bag 2\n", STG_E_INVALIDHEADER,
         "line 1: property bag version 2 is newer than this library reads (1)"},
        {"Orrel property bag 1\nA = 1\nB = \"open\n", KV_E_PERSIST_CORRUPT,
         "line 3: unterminated string"},
        {"Orrel property bag 1\nA = \"end\\", KV_E_PERSIST_CORRUPT, "line 2: unterminated string"},
        {"Orrel property bag 1\nA = \"\\q\"\n", KV_E_PERSIST_CORRUPT,
         "line 2: bad escape \\q in a string"},
        {"Orrel property bag 1\nA = \"\\u12\"\n", KV_E_PERSIST_CORRUPT,
         "line 2: bad escape: \\u needs four hex digits"},
        {"Orrel property bag 1\nA = \"\\u12G4\"\n", KV_E_PERSIST_CORRUPT,
         "line 2: bad escape: \\u needs four hex digits"},
        {"Orrel property bag 1\nA = \"x\" y\n", KV_E_PERSIST_CORRUPT,
         "line 2: unexpected text after the string"},
        {"Orrel property bag 1\nA = 1 2\n", KV_E_PERSIST_CORRUPT,
         "line 2: unexpected text after the value"},
        {"Orrel property bag 1\nA = \n", KV_E_PERSIST_CORRUPT, "line 2: missing value"},
        {"Orrel property bag 1\nA 1\n", KV_E_PERSIST_CORRUPT, "line 2: expected 'Name = value'"},
        {"Orrel property bag 1\n9A = 1\n", KV_E_PERSIST_CORRUPT,
         "line 2: '9A' is not a property name"},
        {"Orrel property bag 1\nA = 1\nA = 2\n", KV_E_PERSIST_CORRUPT,
         "line 3: A is given twice (first on line 2)"},
        {"Orrel property bag 1\nA = ui1:256\n", DISP_E_OVERFLOW,
         "line 2: '256' is not a number of type ui1"},
        {"Orrel property bag 1\nA = 2147483648\n", DISP_E_OVERFLOW,
         "line 2: '2147483648' is not a number of type i4"},
        {"Orrel property bag 1\nA = ui4:-1\n", DISP_E_OVERFLOW,
         "line 2: '-1' is not a number of type ui4"},
        {"Orrel property bag 1\nA = hex:12\n", KV_E_PERSIST_CORRUPT,
         "line 2: unknown value type 'hex'"},
        {"Orrel property bag 1\nA = yes\n", KV_E_PERSIST_CORRUPT, "line 2: 'yes' is not a number"},
        {"Orrel property bag 1\nA = 1e999\n", KV_E_PERSIST_CORRUPT,
         "line 2: '1e999' is not a number"},
        {"Orrel property bag 1\nA = nan:0x7FF0000000000000\n", KV_E_PERSIST_CORRUPT,
         "line 2: 'nan:0x7FF0000000000000' is not a NaN's bits"},
        {"Orrel property bag 1\nA = 12x\n", KV_E_PERSIST_CORRUPT, "line 2: '12x' is not a value"},
        {"Orrel property bag 1\nA = \"\xC3\x28\"\n", KV_E_PERSIST_CORRUPT,
         "line 2: not valid UTF-8"},
        {"Orrel property bag 1\nA = \"\xED\xA0\x80\"\n", KV_E_PERSIST_CORRUPT,
         "line 2: not valid UTF-8"},
        {"Orrel property bag 1\nA = \"a\x01\"\n", KV_E_PERSIST_CORRUPT,
         "line 2: control character 0x01 in a string; write it as \\u0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            KvPropertyBagText::Parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const KvPersistError& error) {
            EXPECT_EQ(error.Result(), c.hr);
            EXPECT_STREQ(error.what(), c.description);
        }
        // The same text goes through the COM-style entry point, which must report the same code
        // and text without handing out a bag.
        CComPtr<IPropertyBag> bag;
        EXPECT_EQ(KvPropertyBag::FromText(c.text, &bag), c.hr);
        EXPECT_EQ(bag, nullptr);
        EXPECT_EQ(TakeErrorDescription(), c.description);
    }
}

TEST(KvPropertyBagText, ABagOfMoreEntriesThanAControlHasIsRefused) {
    std::string text = "Orrel property bag 1\n";
    for (std::size_t i = 0; i <= KvPropertyBagText::kMaxEntries; ++i) {
        text += "P" + std::to_string(i) + " = 1\n";
    }
    try {
        KvPropertyBagText::Parse(text);
        ADD_FAILURE() << "accepted";
    } catch (const KvPersistError& error) {
        EXPECT_STREQ(error.what(), "line 4098: more than 4096 properties");
    }
}

TEST(KvPropertyBag, ReadConvertsToTheRequestedTypeAndReportsTheLine) {
    CComPtr<IPropertyBag> bag;
    ASSERT_EQ(KvPropertyBag::FromText("Orrel property bag 1\nWidth = 640\nName = \"wide\"\n", &bag),
              S_OK);
    CComVariant width;
    width.vt = VT_UI4;
    ASSERT_EQ(bag->Read(u"Width", &width, nullptr), S_OK);
    EXPECT_EQ(width.vt, VT_UI4);
    EXPECT_EQ(width.ulVal, 640u);

    CComVariant missing;
    EXPECT_EQ(bag->Read(u"Height", &missing, nullptr), E_INVALIDARG);

    // The log lives on the stack, so AddRef and Release only return a constant. AddError keeps
    // just the latest error as "name: description".
    struct Log final : IErrorLog {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        HRESULT AddError(LPCOLESTR name, EXCEPINFO* info) override {
            logged = Utf16ToUtf8(name) + ": " + BstrToUtf8(info->bstrDescription);
            return S_OK;
        }
        std::string logged;
    } log;
    CComVariant number;
    number.vt = VT_I4;
    EXPECT_EQ(bag->Read(u"Name", &number, &log), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(log.logged, "Name: line 3: Name: a string \"wide\" cannot be read as an integer");
    EXPECT_EQ(TakeErrorDescription(),
              "line 3: Name: a string \"wide\" cannot be read as an integer");
}

// Writing A a second time replaces its value where A already stands, so the text keeps the order
// A, B. A name containing a space and a value holding an interface are refused with E_INVALIDARG.
TEST(KvPropertyBag, WriteReplacesInPlaceAndRefusesWhatCannotBeStored) {
    CComPtr<IPropertyBag> bag;
    ASSERT_EQ(KvPropertyBag::Create(&bag), S_OK);
    CComVariant one(LONG{1});
    CComVariant two(LONG{2});
    ASSERT_EQ(bag->Write(u"A", &one), S_OK);
    ASSERT_EQ(bag->Write(u"B", &one), S_OK);
    ASSERT_EQ(bag->Write(u"A", &two), S_OK);
    EXPECT_EQ(KvPropertyBag::FromInterface(bag)->ToText(), "Orrel property bag 1\nA = 2\nB = 1\n");
    EXPECT_EQ(bag->Write(u"with space", &one), E_INVALIDARG);
    CComVariant object(static_cast<IUnknown*>(bag.p));
    EXPECT_EQ(bag->Write(u"C", &object), E_INVALIDARG);
}

// The same table of every type goes through the binary encoding instead of the text.
TEST(KvStreamLayout, EveryTypeRoundTripsBitForBit) {
    KvPropertyValues values = AllKinds();
    ExpectSame(values, KvStreamLayout::Decode(KvStreamLayout::Encode(values)));
}

// The expected size splits as 16 + 27 + 4 bytes. Only the leading bytes listed in head are
// compared against the start of the encoding.
TEST(KvStreamLayout, TheBytesAreAsDocumented) {
    KvPropertyValues values;
    values.push_back({u"_cx", Typed(VT_UI4, std::uint32_t{640})});
    values.push_back({u"Data", CComVariant(u"Cars")});
    std::vector<BYTE> bytes = KvStreamLayout::Encode(values);
    const std::vector<BYTE> head{'O', 'R', 'P', 'S', 1,   0,   0,  0, 2,    0, 0, 0, 27, 0, 0,
                                 0,   3,   0,   '_', 'c', 'x', 19, 0, 0x80, 2, 0, 0, 4,  0, 'D'};
    ASSERT_EQ(bytes.size(), 16u + 27u + 4u);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
}

// Each Write appends one record at the stream's position, and each Read consumes exactly one
// record and leaves the position at the next.
TEST(KvStreamLayout, RecordsFollowEachOtherInOneStream) {
    KvPropertyValues first{{u"A", CComVariant(LONG{1})}};
    KvPropertyValues second{{u"B", CComVariant(u"two")}};
    CComPtr<IStream> stream;
    ASSERT_EQ(MemoryStream::Create(&stream), S_OK);
    KvStreamLayout::Write(stream, first);
    KvStreamLayout::Write(stream, second);
    // The writes left the position at the end, so it is moved back to the start before reading.
    stream->Seek({0}, STREAM_SEEK_SET, nullptr);
    ExpectSame(first, KvStreamLayout::Read(stream));
    ExpectSame(second, KvStreamLayout::Read(stream));
}

// Turning each outcome into a string lets every expectation be one comparison; a successful decode
// reads as "accepted".
std::string DecodeError(const std::vector<BYTE>& bytes) {
    try {
        KvStreamLayout::Decode(bytes);
    } catch (const KvPersistError& error) {
        return error.what();
    }
    return "accepted";
}

// Every prefix shorter than the full encoding must be refused, either as truncated or, when too
// little is left to recognise, as not an Orrel stream.
TEST(KvStreamLayout, EveryTruncationIsRefusedNamingWhereItStops) {
    std::vector<BYTE> bytes = KvStreamLayout::Encode(AllKinds());
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        // The cast converts size to the iterator's signed difference type.
        std::string what = DecodeError({bytes.begin(), bytes.begin() + static_cast<long>(size)});
        EXPECT_TRUE(what.starts_with("stream truncated") || what == "not an Orrel stream")
            << size << ": " << what;
    }
    KvPropertyValues two{{u"A", CComVariant(LONG{1})}, {u"B", CComVariant(u"text")}};
    std::vector<BYTE> small = KvStreamLayout::Encode(two);
    // The cut leaves 27 bytes, past the end of the first entry, so the message names entry 2.
    small.resize(16 + 2 + 1 + 2 + 4 + 2);
    EXPECT_EQ(DecodeError(small), "stream truncated at entry 2");
}

// changed copies the good bytes and alters a single one, so each case damages exactly one field.
TEST(KvStreamLayout, ForeignAndDamagedRecordsAreRefused) {
    KvPropertyValues values{{u"Flag", CComVariant(true)}, {u"N", CComVariant(LONG{7})}};
    const std::vector<BYTE> good = KvStreamLayout::Encode(values);
    auto changed = [&](std::size_t at, BYTE value) {
        std::vector<BYTE> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    EXPECT_EQ(DecodeError(changed(0, 'X')), "not an Orrel stream");
    EXPECT_EQ(DecodeError(changed(4, 9)), "stream version 9 is newer than this library reads (1)");
    EXPECT_EQ(DecodeError(changed(6, 1)), "stream corrupted: reserved header bits set");
    EXPECT_EQ(DecodeError(changed(15, 0x7F)), "stream corrupted: a body of 2130706450 bytes");
    EXPECT_EQ(DecodeError(changed(11, 0x7F)), "stream corrupted: 2130706434 entries");
    // The flag's value byte: 16 + 2 + 4 (name) + 2 (type).
    EXPECT_EQ(DecodeError(changed(24, 2)),
              "stream corrupted at entry 1: a boolean is neither 0 nor 1");
    EXPECT_EQ(DecodeError(changed(22, 0x55)), "stream corrupted at entry 1: unknown value type 85");
    // This byte change leaves the layout readable, so only the checksum comparison catches it.
    EXPECT_EQ(DecodeError(changed(good.size() - 6, 8)), "stream corrupted: checksum mismatch");
    // As the documented bytes show, the entry count starts at byte 8. Lowering it to 1 leaves the
    // second entry as surplus bytes, and raising it to 3 sends the decoder looking for an entry
    // that is not there.
    EXPECT_EQ(DecodeError(changed(8, 1)), "stream corrupted: 9 bytes after the last entry");
    EXPECT_EQ(DecodeError(changed(8, 3)), "stream truncated at entry 3");
    std::vector<BYTE> longer = good;
    longer.push_back(0);
    EXPECT_EQ(DecodeError(longer), "stream corrupted: bytes after the checksum");
    // Encode writes a repeated name as it is given, and Decode refuses the second occurrence by
    // its entry number.
    KvPropertyValues twice{{u"A", CComVariant(LONG{1})}, {u"A", CComVariant(LONG{2})}};
    EXPECT_EQ(DecodeError(KvStreamLayout::Encode(twice)),
              "stream corrupted at entry 2: property A is stored twice");
}

} // namespace
