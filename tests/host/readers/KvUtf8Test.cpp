/*
 * Runs KvUtf8::Validate over byte strings and checks both the fault it reports and the offset of
 * the first bad byte, so a check that finds a bad sequence but misplaces it fails too. Each case
 * carries its expected fault and offset, and the listed cases all go through one parameterized
 * test body.
 */
#include "host/readers/KvUtf8.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// offset is the index where the faulty sequence or the NUL starts; cases expected to pass carry 0
// there, and it is never compared for them.
struct Utf8Case {
    std::string text;
    KvUtf8::Fault fault;
    std::size_t offset;
};

class KvUtf8Validate : public testing::TestWithParam<Utf8Case> {};

TEST_P(KvUtf8Validate, FindsTheFirstBadByte) {
    // GetParam() gives the current Utf8Case; the suite below runs this body once for each listed
    // case.
    const KvUtf8::Check check = KvUtf8::Validate(GetParam().text);
    EXPECT_EQ(check.fault, GetParam().fault);
    if (GetParam().fault != KvUtf8::Fault::None) {
        EXPECT_EQ(check.offset, GetParam().offset);
    }
}

// Long ASCII runs go through the eight-byte fast path, so bad bytes are placed on both sides
// of its boundaries.
INSTANTIATE_TEST_SUITE_P(
    Texts, KvUtf8Validate,
    testing::Values(Utf8Case{"", KvUtf8::Fault::None, 0},
                    Utf8Case{"plain ascii text, long enough for the fast path", KvUtf8::Fault::None,
                             0},
                    Utf8Case{"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80"
                             "\xF4\x8F\xBF\xBF",
                             KvUtf8::Fault::None, 0},
                    Utf8Case{"abcdefgh\x80", KvUtf8::Fault::Invalid, 8},
                    Utf8Case{"abcdefg\xC1\x81", KvUtf8::Fault::Invalid, 7},
                    Utf8Case{"abcdefghijklmno\xE0\x9F\x80", KvUtf8::Fault::Invalid, 15},
                    Utf8Case{"\xED\xA0\x80", KvUtf8::Fault::Invalid, 0},
                    Utf8Case{"\xF4\x90\x80\x80", KvUtf8::Fault::Invalid, 0},
                    Utf8Case{"\xF0\x8F\xBF\xBF", KvUtf8::Fault::Invalid, 0},
                    Utf8Case{"\xF5\x80\x80\x80", KvUtf8::Fault::Invalid, 0},
                    Utf8Case{"ab\xE2\x82", KvUtf8::Fault::Invalid, 2},
                    Utf8Case{"ab\xE2\x82z", KvUtf8::Fault::Invalid, 2},
                    Utf8Case{std::string("abcdefghijk\0", 12), KvUtf8::Fault::Nul, 11},
                    Utf8Case{std::string("abc\0defghijk", 12), KvUtf8::Fault::Nul, 3}));

} // namespace
