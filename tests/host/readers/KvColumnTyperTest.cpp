#include "host/readers/KvColumnTyper.h"

#include "host/base/KvDate.h"
#include "tests/host/readers/LoaderTestSupport.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <span>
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

// The plain way: try each type on the whole column in turn. Adding cells in blocks, with
// rows skipped and stale rows handed again, must type every column exactly as this does.
template <typename T, typename Parse>
bool PlainFill(std::span<const std::string_view> cells, std::vector<T>& values, T missing,
               bool& anyPresent, Parse parse) {
    values.assign(cells.size(), missing);
    anyPresent = false;
    for (std::size_t row = 0; row < cells.size(); ++row) {
        if (KvColumnTyper::IsMissing(cells[row])) {
            continue;
        }
        const std::optional<T> value = parse(cells[row]);
        if (!value) {
            values.clear();
            return false;
        }
        values[row] = *value;
        anyPresent = true;
    }
    return true;
}

KvLoadedColumn PlainType(std::span<const std::string_view> cells) {
    KvLoadedColumn column;
    column.name = "c";
    bool anyPresent = false;
    if (PlainFill(cells, column.integers, INT_MIN, anyPresent, KvColumnTyper::ParseInteger)) {
        column.type = KvDatatypeInteger;
    } else if (PlainFill(cells, column.reals, -DBL_MAX, anyPresent, KvColumnTyper::ParseReal)) {
        column.type = KvDatatypeReal;
    } else if (PlainFill(cells, column.days, INT_MIN, anyPresent, KvColumnTyper::ParseDate)) {
        column.type = KvDatatypeDate;
    } else if (PlainFill(cells, column.reals, -DBL_MAX, anyPresent, KvColumnTyper::ParseDateTime)) {
        column.type = KvDatatypeReal;
        column.isDateTime = true;
    } else {
        anyPresent = false;
    }
    if (!anyPresent) {
        column = KvLoadedColumn{};
        column.name = "c";
        for (const std::string_view cell : cells) {
            if (KvColumnTyper::IsMissing(cell)) {
                column.textOffsets.push_back(-1);
            } else {
                column.textOffsets.push_back(static_cast<std::int64_t>(column.text.size()));
                column.text.append(cell).push_back('\0');
            }
        }
    }
    return column;
}

// Adds the cells in blocks of random sizes, skipping runs of missing cells now and then the
// way JSON records leave keys out, reserves room on the way, then hands the stale rows again
// in random pieces, last piece first.
KvLoadedColumn TypeInPieces(std::span<const std::string_view> cells, std::mt19937& random) {
    std::uniform_int_distribution<std::size_t> piece(1, 6);
    KvColumnTyper typer;
    std::size_t row = 0;
    while (row < cells.size()) {
        const std::size_t n = std::min(piece(random), cells.size() - row);
        const auto block = cells.subspan(row, n);
        if (std::all_of(block.begin(), block.end(), KvColumnTyper::IsMissing) && n % 2 == 0) {
            row += n;
            continue;
        }
        typer.Add(row, block);
        row += n;
        if (n == 3) {
            typer.Reserve(cells.size());
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> stale;
    for (std::size_t from = 0; from < typer.StaleRows(); from += 4) {
        stale.emplace_back(from, std::min<std::size_t>(4, typer.StaleRows() - from));
    }
    for (auto it = stale.rbegin(); it != stale.rend(); ++it) {
        typer.Refill(it->first, cells.subspan(it->first, it->second));
    }
    return typer.Finish("c", cells.size());
}

TEST(KvColumnTyper, TypingInPiecesGivesThePlainWaysColumn) {
    // Kinds of cells, each column mostly of one kind with a few of another anywhere.
    const std::vector<std::vector<std::string_view>> kinds = {
        {"1", "-0", "007", " 4 ", "2147483647", "-00", "+0"},
        {"2.5", "-0.0", "1e3", "-2147483648", "5.", "1e-400"},
        {"2020-01-01", "2024-02-29", " 1969-12-31 "},
        {"2020-01-01T10:00", "2020-01-01 00:00:00.5Z", "1970-01-01T00:00"},
        {"x", "inf", "1,5", "2023-02-29", "\"q\""},
        {"", "NA", " ", "null", "NaN", "#N/A"},
    };
    std::mt19937 random(1234);
    std::uniform_int_distribution<std::size_t> kindOf(0, kinds.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t main = kindOf(random);
        const std::size_t other = kindOf(random);
        const int otherShare = round % 3 == 0 ? 0 : 1 + round % 7;
        std::vector<std::string_view> cells(static_cast<std::size_t>(round % 40));
        for (std::string_view& cell : cells) {
            const auto& kind = kinds[percent(random) < otherShare ? other : main];
            cell = kind[std::uniform_int_distribution<std::size_t>(0, kind.size() - 1)(random)];
        }
        SCOPED_TRACE(testing::PrintToString(cells));
        const auto table = [&cells](KvLoadedColumn column) {
            KvLoadedTable one;
            one.rows = static_cast<int>(cells.size());
            one.columns.push_back(std::move(column));
            return one;
        };
        const KvLoadedTable expected = table(PlainType(cells));
        loader_test::ExpectSameTable(table(TypeInPieces(cells, random)), expected);
        loader_test::ExpectSameTable(table(KvColumnTyper::Type("c", cells)), expected);
        if (HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
