/*
 * Tests the BSTR functions and CComBSTR: counted lengths with embedded zeros, the byte-length
 * prefix, the null and empty forms, reallocation from a string's own characters, UTF-8 and UTF-16
 * conversion with replacement characters, and CComBSTR's ownership, comparison and appending. Each
 * test frees what it allocates, so a leak checker sees the calls balance.
 */
#include "platform/com/Bstr.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(Bstr, LengthIsCountedAndEmbeddedZerosKept) {
    // Five elements, but only the first 4 are taken, so the inner zeros are part of the string.
    const OLECHAR chars[] = {u'a', 0, u'b', 0, 0};
    BSTR s = SysAllocStringLen(chars, 4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 4u);
    // Two bytes per character: 4 characters give 8.
    EXPECT_EQ(SysStringByteLen(s), 8u);
    EXPECT_EQ(s[4], 0) << "terminated after the counted characters";
    EXPECT_EQ(BstrView(s), std::u16string_view(chars, 4));
    // The byte length stands just before the characters.
    std::uint32_t prefix = 0;
    // Read with memcpy from the 4 bytes before the characters; the prefix holds the byte count, 8,
    // not the character count.
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 8u);
    SysFreeString(s);
}

TEST(Bstr, TerminatedAndNullForms) {
    BSTR s = SysAllocString(u"hello");
    EXPECT_EQ(SysStringLen(s), 5u);
    SysFreeString(s);

    // A null source gives null, null strings measure 0, and freeing null must be harmless.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);

    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);

    // A null source with a length gives that many zero characters.
    BSTR zeroed = SysAllocStringLen(nullptr, 3);
    EXPECT_EQ(BstrView(zeroed), std::u16string_view(u"\0\0\0", 3));
    SysFreeString(zeroed);
}

TEST(Bstr, OddByteLengthStaysTerminated) {
    BSTR s = SysAllocStringByteLen("abc", 3);
    // 3 bytes round down to 1 whole character, and two zero bytes follow, so the first 5 bytes
    // read "abc\0\0".
    EXPECT_EQ(SysStringByteLen(s), 3u);
    EXPECT_EQ(SysStringLen(s), 1u);
    EXPECT_EQ(std::memcmp(s, "abc\0\0", 5), 0);
    SysFreeString(s);
}

TEST(Bstr, ReAllocFromItsOwnCharacters) {
    BSTR s = SysAllocString(u"abcdef");
    // The source points into s itself, so the new string must be read before the old one is freed.
    ASSERT_EQ(SysReAllocString(&s, s + 2), TRUE);
    EXPECT_EQ(BstrView(s), u"cdef");
    ASSERT_EQ(SysReAllocStringLen(&s, s, 2), TRUE);
    EXPECT_EQ(BstrView(s), u"cd");
    SysFreeString(s);
}

struct Utf8Case {
    std::string utf8;
    std::u16string utf16;
};

TEST(Bstr, Utf8RoundTrips) {
    const Utf8Case cases[] = {
        {"", u""},
        {"plain ASCII", u"plain ASCII"},
        {"caf\xC3\xA9 \xE2\x82\xAC", u"caf\u00E9 \u20AC"},
        {"\xF0\x9F\x98\x80 and \xF4\x8F\xBF\xBF", u"\U0001F600 and \U0010FFFF"},
        {std::string("nul\0inside", 10), std::u16string(u"nul\0inside", 10)},
    };
    // Each pair is converted both ways and through a BSTR; the embedded-NUL case shows the lengths
    // are carried through rather than stopping at a terminator.
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
        BSTR b = BstrFromUtf8(c.utf8);
        EXPECT_EQ(BstrView(b), c.utf16);
        EXPECT_EQ(BstrToUtf8(b), c.utf8);
        SysFreeString(b);
    }
}

TEST(Bstr, MalformedUtf8BecomesReplacementCharacters) {
    const Utf8Case cases[] = {
        {"a\x80z", u"a\uFFFDz"},                           // stray continuation byte
        {"a\xC3", u"a\uFFFD"},                             // truncated at the end
        {"\xC3(", u"\uFFFD("},                             // broken two-byte sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},           // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"\xE2\x82x", u"\uFFFDx"},                         // sequence cut by a plain byte
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
    }
}

TEST(Bstr, LoneSurrogatesBecomeReplacementCharacters) {
    // Each unpaired surrogate, whether high, low or high at the end, becomes U+FFFD, encoded as EF
    // BF BD.
    const std::u16string loneHigh = {u'a', char16_t(0xD800), u'b'};
    const std::u16string loneLow = {char16_t(0xDC00)};
    const std::u16string highAtEnd = {u'x', char16_t(0xDBFF)};
    EXPECT_EQ(Utf16ToUtf8(loneHigh), "a\xEF\xBF\xBD"
                                     "b");
    EXPECT_EQ(Utf16ToUtf8(loneLow), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(highAtEnd), "x\xEF\xBF\xBD");
}

TEST(CComBSTR, OwnsCopiesAndMoves) {
    CComBSTR a(u"text");
    CComBSTR b = a;
    // A copy allocates its own string, which compares equal to the first.
    EXPECT_NE(a.m_str, b.m_str);
    EXPECT_EQ(a, b);
    CComBSTR c = std::move(a);
    // The moved-from object is left null.
    EXPECT_EQ(a.m_str, nullptr);
    EXPECT_EQ(c, u"text");
    a = c;
    // Assigning a string to itself must keep its text.
    a = a;
    EXPECT_EQ(a, u"text");
    EXPECT_EQ(a.Length(), 4u);
}

TEST(CComBSTR, NullAndEmptyAreTheSameString) {
    CComBSTR null;
    CComBSTR empty(u"");
    // Null and empty compare equal, and null orders before "a".
    EXPECT_EQ(null, empty);
    EXPECT_TRUE(null.IsEmpty());
    EXPECT_EQ(null.ToUtf8(), "");
    EXPECT_LT(CComBSTR(u"a"), CComBSTR(u"b"));
    EXPECT_LT(null, CComBSTR(u"a"));
}

TEST(CComBSTR, AttachDetachAndOutParameter) {
    CComBSTR s;
    s.Attach(SysAllocString(u"one"));
    BSTR raw = s.Detach();
    EXPECT_EQ(s.m_str, nullptr);
    EXPECT_EQ(BstrView(raw), u"one");
    SysFreeString(raw);

    CComBSTR out(u"old");
    // Taking the address for an out parameter frees the old string (no leak under ASan).
    BSTR* slot = &out;
    EXPECT_EQ(*slot, nullptr);
    *slot = SysAllocString(u"new");
    EXPECT_EQ(out, u"new");

    BSTR copy = nullptr;
    // CopyTo gives the caller a string of its own, to free.
    EXPECT_EQ(out.CopyTo(&copy), S_OK);
    EXPECT_EQ(BstrView(copy), u"new");
    SysFreeString(copy);
}

TEST(CComBSTR, Utf8AndAppend) {
    CComBSTR s = CComBSTR::FromUtf8("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(s, u"\u00E9t\u00E9");
    EXPECT_EQ(s.Append(u" ok"), S_OK);
    EXPECT_EQ(s.AppendUtf8(" \xF0\x9F\x98\x80"), S_OK);
    EXPECT_EQ(s.ToUtf8(), "\xC3\xA9t\xC3\xA9 ok \xF0\x9F\x98\x80");
    EXPECT_EQ(s.Append(s), S_OK) << "appending itself reads before it frees";
    EXPECT_EQ(s.Length(), 18u);
}

} // namespace
