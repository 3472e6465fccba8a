/*
 * Checks how KvPattern fills placeholders, and KvError, which keeps a pattern, a code and values
 * and fills its message from them. KvError can take the pattern by id from an installed text
 * source.
 */
#include "host/base/KvError.h"

#include "host/base/KvPattern.h"
#include "host/base/KvTextSource.h"

#include <gtest/gtest.h>

namespace {

struct FillCase {
    const char* pattern;
    KvValueList values;
    const char* expected;
};

class KvPatternFill : public testing::TestWithParam<FillCase> {};

TEST_P(KvPatternFill, FillsPlaceholders) {
    const FillCase& c = GetParam();
    EXPECT_EQ(KvPattern::Fill(c.pattern, c.values), c.expected);
}

// %1% to %10% take values by position and %% is a literal percent. A numbered placeholder with no
// value, or with a number above ten, stays as written. Printf-like %d, %s, %g and %x take values
// in turn and also stay once the values run out.
INSTANTIATE_TEST_SUITE_P(
    Patterns, KvPatternFill,
    testing::Values(
        FillCase{"?Pass %1% of %2%", {std::int64_t{3}, std::int64_t{10}}, "?Pass 3 of 10"},
        FillCase{"%2% before %1%", {std::string("a"), std::string("b")}, "b before a"},
        FillCase{"%10%", {0L, 1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, std::int64_t{9}}, "9"},
        FillCase{"100%% sure", {}, "100% sure"}, FillCase{"%1%%%", {std::int64_t{5}}, "5%"},
        FillCase{"missing %3% stays", {std::int64_t{1}}, "missing %3% stays"},
        FillCase{"%11% is not a placeholder", {std::int64_t{1}}, "%11% is not a placeholder"},
        FillCase{"index out of range: %d, %d",
                 {std::int64_t{64}, std::int64_t{-1}},
                 "index out of range: 64, -1"},
        FillCase{"%s has %g", {std::string("x"), 2.5}, "x has 2.5"},
        FillCase{"%x", {std::int64_t{255}}, "ff"},
        FillCase{"%d and %d", {std::int64_t{1}}, "1 and %d"},
        FillCase{"trailing %", {}, "trailing %"},
        FillCase{"%q stays", {std::int64_t{1}}, "%q stays"}));

TEST(KvPattern, RealsPrintInTheirShortestExactForm) {
    EXPECT_EQ(KvPattern::Text(0.1), "0.1");
    EXPECT_EQ(KvPattern::Text(-1e300), "-1e+300");
    // The lowest 32-bit integer prints whole, sign included.
    EXPECT_EQ(KvPattern::Text(std::int64_t{-2147483648}), "-2147483648");
}

TEST(KvError, KeepsPatternCodeAndValuesAndFillsTheMessage) {
    const KvError e("?AcceptSlot passed slot %1%", "Slot", {std::int64_t{4}});
    EXPECT_EQ(e.Pattern(), "?AcceptSlot passed slot %1%");
    EXPECT_EQ(e.Code(), "Slot");
    ASSERT_EQ(e.Values().size(), 1u);
    EXPECT_EQ(e.Message(), "?AcceptSlot passed slot 4");
    EXPECT_STREQ(e.what(), "?AcceptSlot passed slot 4");
}

// Text lookup that knows only id 7001 and leaves out untouched otherwise.
bool testLookup(int id, std::string& out) {
    if (id != 7001) {
        return false;
    }
    out = "Slot %1% is wrong";
    return true;
}

TEST(KvError, TakesItsPatternFromTheResourceLibraryWhenItHasTheText) {
    // Install is global, so it is undone before the last error, which then has no library to ask.
    KvTextSource::Install(testLookup);
    const KvError known = KvError::FromResource(7001, "?fallback %1%", "SLot", {std::int64_t{2}});
    const KvError unknown = KvError::FromResource(7002, "?fallback %1%", "SLot", {std::int64_t{2}});
    KvTextSource::Install(nullptr);
    const KvError withoutLibrary =
        KvError::FromResource(7001, "?fallback %1%", "SLot", {std::int64_t{2}});

    EXPECT_EQ(known.Message(), "Slot 2 is wrong");
    EXPECT_EQ(unknown.Message(), "?fallback 2");
    EXPECT_EQ(withoutLibrary.Message(), "?fallback 2");
}

} // namespace
