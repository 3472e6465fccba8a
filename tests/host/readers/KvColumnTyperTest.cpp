#include "host/readers/KvColumnTyper.h"

#include "host/base/KvDate.h"

#include <cfloat>
#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace {

KvLoadedColumn TypeOf(std::vector<std::string_view> cells) {
    return KvColumnTyper::Type("c", cells);
}

struct TypeCase {
    std::vector<std::string_view> cells;
    KvDatatype type;
    bool dateTime;
};

class KvColumnTyperInference : public testing::TestWithParam<TypeCase> {};

TEST_P(KvColumnTyperInference, PicksTheFirstTypeEveryPresentCellFits) {
    const TypeCase& c = GetParam();
    const KvLoadedColumn column = TypeOf(c.cells);
    EXPECT_EQ(column.type, c.type);
    EXPECT_EQ(column.isDateTime, c.dateTime);
    EXPECT_EQ(column.name, "c");
}

INSTANTIATE_TEST_SUITE_P(
    Columns, KvColumnTyperInference,
    testing::Values(
        TypeCase{{"1", "-2", "+3", " 4 ", "007"}, KvDatatypeInteger, false},
        TypeCase{{"2147483647", "-2147483647"}, KvDatatypeInteger, false},
        // INT_MIN is the missing integer, so it cannot be a value of an integer column.
        TypeCase{{"1", "-2147483648"}, KvDatatypeReal, false},
        TypeCase{{"1", "2147483648"}, KvDatatypeReal, false},
        TypeCase{{"1", "99999999999999999999999"}, KvDatatypeReal, false},
        TypeCase{{"1", "2.5"}, KvDatatypeReal, false},
        TypeCase{{"1e3", ".5", "5.", "-1.5E-3", "+2"}, KvDatatypeReal, false},
        TypeCase{{"1", "inf"}, KvDatatypeString, false},
        TypeCase{{"1", "nan"}, KvDatatypeString, false},
        TypeCase{{"1", "Infinity"}, KvDatatypeString, false},
        TypeCase{{"0x1F"}, KvDatatypeString, false}, TypeCase{{"1e999"}, KvDatatypeString, false},
        TypeCase{{"1.", "e5"}, KvDatatypeString, false}, TypeCase{{"1,5"}, KvDatatypeString, false},
        TypeCase{{"2024-02-29", "1970-01-01"}, KvDatatypeDate, false},
        TypeCase{{"2023-02-29"}, KvDatatypeString, false},
        TypeCase{{"2024-13-01"}, KvDatatypeString, false},
        TypeCase{{"2024-1-01"}, KvDatatypeString, false},
        TypeCase{{"2024-01-01T10:00"}, KvDatatypeReal, true},
        TypeCase{{"2024-01-01 10:00:30", "2024-01-01"}, KvDatatypeReal, true},
        TypeCase{{"2024-01-01T10:00:30.25Z"}, KvDatatypeReal, true},
        TypeCase{{"2024-01-01T24:00"}, KvDatatypeString, false},
        TypeCase{{"2024-01-01T10:60"}, KvDatatypeString, false},
        TypeCase{{"2024-01-01T10:00+02:00"}, KvDatatypeString, false},
        TypeCase{{"2024-01-01T10:00:00."}, KvDatatypeString, false},
        TypeCase{{"2024-01-01", "5"}, KvDatatypeString, false},
        TypeCase{{"a", "1"}, KvDatatypeString, false},
        TypeCase{{"", "NA"}, KvDatatypeString, false}, TypeCase{{}, KvDatatypeString, false},
        TypeCase{{"NaN", "1", "N/A"}, KvDatatypeInteger, false},
        TypeCase{{"NaN", "1.5", "null"}, KvDatatypeReal, false},
        TypeCase{{"#N/A", "2024-01-01", "NULL"}, KvDatatypeDate, false}));

TEST(KvColumnTyper, MissingTokensAreExactlyTheseAfterTrimming) {
    for (std::string_view token :
         {"", " ", "\t", "NA", " NA ", "N/A", "n/a", "#N/A", "null", "NULL", "NaN"}) {
        EXPECT_TRUE(KvColumnTyper::IsMissing(token)) << '"' << token << '"';
    }
    for (std::string_view text :
         {"na", "Na", "nan", "NAN", "Null", "none", "None", "-", "?", "."}) {
        EXPECT_FALSE(KvColumnTyper::IsMissing(text)) << '"' << text << '"';
    }
}

TEST(KvColumnTyper, MissingCellsTakeTheColumnTypesMissingValue) {
    const KvLoadedColumn integers = TypeOf({"1", "", "NA", "3"});
    EXPECT_EQ(integers.integers, (std::vector<int>{1, INT_MIN, INT_MIN, 3}));

    const KvLoadedColumn reals = TypeOf({"NaN", "2.5"});
    ASSERT_EQ(reals.reals.size(), 2u);
    EXPECT_EQ(reals.reals[0], -DBL_MAX);
    EXPECT_EQ(reals.reals[1], 2.5);

    const KvLoadedColumn dates = TypeOf({"1970-01-02", "null"});
    EXPECT_EQ(dates.days, (std::vector<int>{1, INT_MIN}));

    const KvLoadedColumn strings = TypeOf({"a", "N/A", " b "});
    EXPECT_EQ(strings.textOffsets, (std::vector<std::int64_t>{0, -1, 2}));
    EXPECT_EQ(strings.text, std::string("a\0 b \0", 6));
}

TEST(KvColumnTyper, AColumnWithoutValuesIsStringsAllMissing) {
    const KvLoadedColumn column = TypeOf({"", "NA", "  "});
    EXPECT_EQ(column.type, KvDatatypeString);
    EXPECT_EQ(column.textOffsets, (std::vector<std::int64_t>{-1, -1, -1}));
    EXPECT_TRUE(column.integers.empty());
    EXPECT_TRUE(column.reals.empty());
}

TEST(KvColumnTyper, OnlyTheTypesVectorHoldsValues) {
    const KvLoadedColumn column = TypeOf({"1", "2", "x"});
    EXPECT_EQ(column.type, KvDatatypeString);
    EXPECT_TRUE(column.integers.empty());
    EXPECT_TRUE(column.reals.empty());
    EXPECT_TRUE(column.days.empty());
    EXPECT_EQ(column.textOffsets.size(), 3u);
}

TEST(KvColumnTyper, ConvertsValues) {
    EXPECT_EQ(KvColumnTyper::ParseInteger(" -42 "), -42);
    EXPECT_EQ(KvColumnTyper::ParseInteger("+7"), 7);
    EXPECT_EQ(KvColumnTyper::ParseInteger("+"), std::nullopt);
    EXPECT_EQ(KvColumnTyper::ParseInteger("+-7"), std::nullopt);
    EXPECT_EQ(KvColumnTyper::ParseInteger("1 2"), std::nullopt);
    EXPECT_EQ(KvColumnTyper::ParseInteger("-"), std::nullopt);
    EXPECT_EQ(KvColumnTyper::ParseInteger("000000000000042"), 42);
    EXPECT_EQ(KvColumnTyper::ParseInteger("-0002147483647"), -2147483647);
    EXPECT_EQ(KvColumnTyper::ParseInteger("0"), 0);
    EXPECT_EQ(KvColumnTyper::ParseInteger("-0"), 0);
    EXPECT_EQ(KvColumnTyper::ParseInteger("9999999999"), std::nullopt);
    EXPECT_EQ(KvColumnTyper::ParseInteger("12345678901"), std::nullopt);
    EXPECT_EQ(KvColumnTyper::ParseReal("-1.5e2"), -150.0);
    EXPECT_EQ(KvColumnTyper::ParseReal("+0.25"), 0.25);
    // Too small for a double is its nearest value; too large is no real at all.
    EXPECT_EQ(KvColumnTyper::ParseReal("1e-400"), 0.0);
    EXPECT_EQ(KvColumnTyper::ParseReal("0.000001e-320"), 0.0);
    EXPECT_EQ(KvColumnTyper::ParseReal("-1e400"), std::nullopt);
    EXPECT_EQ(KvColumnTyper::ParseReal("100000e305"), std::nullopt);
    EXPECT_EQ(KvColumnTyper::ParseReal("1e99999999999999999999"), std::nullopt);
    EXPECT_EQ(KvColumnTyper::ParseReal("1e-99999999999999999999"), 0.0);
    EXPECT_EQ(KvColumnTyper::ParseReal("12e9223372036854775807"), std::nullopt);
    EXPECT_EQ(KvColumnTyper::ParseReal("0.01e-9223372036854775808"), 0.0);
    EXPECT_EQ(KvColumnTyper::ParseDate("1969-12-31"), -1);
    EXPECT_EQ(KvColumnTyper::ParseDate("2000-03-01"), 11017);
    EXPECT_EQ(KvColumnTyper::ParseDateTime("1970-01-02T01:02:03"), 86400.0 + 3723.0);
    EXPECT_EQ(KvColumnTyper::ParseDateTime("1970-01-01 00:00:00.5Z"), 0.5);
    EXPECT_EQ(KvColumnTyper::ParseDateTime("1969-12-31T23:59"), -60.0);
    EXPECT_EQ(KvColumnTyper::ParseDateTime("2001-09-09T01:46:40"), 1e9);
}

// Dates are checked by hand for speed; they must agree with KvDate's own reading, including
// the days that do not exist.
TEST(KvColumnTyper, ReadsDatesAsKvDateDoes) {
    char text[16];
    for (int year : {0, 1, 1600, 1700, 1900, 1969, 1970, 2000, 2023, 2024, 2100, 2400, 9999}) {
        for (int month = 0; month <= 13; ++month) {
            for (int day = 0; day <= 32; ++day) {
                std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
                const std::optional<KvDate> expected = KvDate::FromIso(text);
                const std::optional<int> got = KvColumnTyper::ParseDate(text);
                ASSERT_EQ(got.has_value(), expected.has_value()) << text;
                if (got) {
                    EXPECT_EQ(*got, expected->DayNumber()) << text;
                }
            }
        }
    }
    for (const char* bad : {"2024-1-011", "2024/01/01", "20240101", "2024-01-0x", "-024-01-01"}) {
        EXPECT_EQ(KvColumnTyper::ParseDate(bad), std::nullopt) << bad;
    }
}

TEST(KvColumnTyper, AVeryLongFractionOfASecondStaysFinite) {
    const std::string cell = "1970-01-01T00:00:00." + std::string(400, '9');
    const std::optional<double> seconds = KvColumnTyper::ParseDateTime(cell);
    ASSERT_TRUE(seconds);
    EXPECT_NEAR(*seconds, 1.0, 1e-6);
}

} // namespace
