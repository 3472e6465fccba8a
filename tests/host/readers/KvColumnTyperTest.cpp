/*
 * Tests KvColumnTyper, which turns a column of text cells into a typed KvLoadedColumn: integers,
 * reals, dates, or date-times held as reals of seconds with isDateTime set, and otherwise strings.
 * Missing tokens become each type's missing value. A parameterized table fixes which type a sample
 * column gets, and direct tests cover the parsers, the date forms and the setting aside of a few
 * non-date cells. PlainType is a reference that tries each type on the whole column in turn. The
 * last test feeds a typer in random blocks, refills its stale rows, and checks that both Finish
 * and the one-shot Type match the reference.
 */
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

// One-shot typing of a whole column under the fixed name "c".
KvLoadedColumn TypeOf(std::vector<std::string_view> cells) {
    return KvColumnTyper::Type("c", cells);
}

// A sample column, the type it must get, and whether it must be flagged as date-times.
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

// A single cell that fits no earlier type moves the whole column on. "2147483648" is past int
// range, so the column is real, while "1e999" overflows a double, so the column is strings. Words
// such as "inf" and "nan" are never reals.
INSTANTIATE_TEST_SUITE_P(
    Columns, KvColumnTyperInference,
    testing::Values(
        TypeCase{{"1", "-2", "+3", " 4 ", "007"}, KvDatatypeInteger, false},
        TypeCase{{"2147483647", "-2147483647"}, KvDatatypeInteger, false},
        // INT_MIN is the missing integer, so it cannot be a value of an integer column.
        TypeCase{{"1", "-2147483648"}, KvDatatypeReal, false},
        TypeCase{{"1", "2147483648"}, KvDatatypeReal, false},
        TypeCase{{"1", "99999999999999999999999.5"}, KvDatatypeReal, false},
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
        TypeCase{{"2024-01-01T10:00+02:00", "2024-01-01T10:00:00.5-05:30"}, KvDatatypeReal, true},
        TypeCase{{"2024-01-01T10:00+2:00"}, KvDatatypeString, false},
        TypeCase{{"2024-01-01T10:00+24:00"}, KvDatatypeString, false},
        TypeCase{{"2024-01-01T10:00Z+01:00"}, KvDatatypeString, false},
        TypeCase{{"2024-01-01T10:00:00."}, KvDatatypeString, false},
        TypeCase{{"2024-01-01", "5"}, KvDatatypeString, false},
        TypeCase{{"a", "1"}, KvDatatypeString, false},
        // The other forms of dates, each for a whole column.
        TypeCase{{"03/05/2024", "3/5/2024", "12/31/1999"}, KvDatatypeDate, false},
        TypeCase{{"05-Mar-24", "5-mar-1999", "31-DEC-99"}, KvDatatypeDate, false},
        TypeCase{{"Mar 05 2024", "dec 5, 1999", "Feb  29 2024"}, KvDatatypeDate, false},
        TypeCase{{"02/30/2024"}, KvDatatypeString, false},
        TypeCase{{"13/05/2024"}, KvDatatypeString, false},
        TypeCase{{"03/05/24"}, KvDatatypeString, false},
        TypeCase{{"05-Mar-124"}, KvDatatypeString, false},
        TypeCase{{"March 05 2024"}, KvDatatypeString, false},
        TypeCase{{"03/05/2024", "03/05/2024T10:00"}, KvDatatypeString, false},
        TypeCase{{"2024-03-05", "03/05/2024"}, KvDatatypeString, false},
        // A few cells that are no dates of the column's form are set aside.
        TypeCase{{"2024-03-05", "tbd", "2024-03-06"}, KvDatatypeDate, false},
        TypeCase{{"tbd", "Mar 5 2024", "Mar 6 2024"}, KvDatatypeDate, false},
        TypeCase{{"2024-03-05", "2024-03-06", "03/07/2024"}, KvDatatypeDate, false},
        TypeCase{{"2024-03-05T10:00", "?", "2024-03-06"}, KvDatatypeReal, true},
        TypeCase{{"2024-03-05", "x", "y"}, KvDatatypeString, false},
        // Integers a double cannot hold exactly keep their texts.
        TypeCase{{"9007199254740992", "-9007199254740992"}, KvDatatypeReal, false},
        TypeCase{{"1", "9007199254740993"}, KvDatatypeString, false},
        TypeCase{{"1.5", "-12345678901234567890"}, KvDatatypeString, false},
        TypeCase{{"000009007199254740992", "9007199254740993.0", "1e300"}, KvDatatypeReal, false},
        TypeCase{{"", "NA"}, KvDatatypeString, false}, TypeCase{{}, KvDatatypeString, false},
        TypeCase{{"NaN", "1", "N/A"}, KvDatatypeInteger, false},
        TypeCase{{"NaN", "1.5", "null"}, KvDatatypeReal, false},
        TypeCase{{"#N/A", "2024-01-01", "NULL"}, KvDatatypeDate, false}));

// Matching is after trimming but case-sensitive: "NA" and "NaN" are missing, while "na", "nan" and
// "NAN" are text.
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
    // Missing values: INT_MIN for integers and dates, -DBL_MAX for reals, and offset -1 for
    // strings.
    EXPECT_EQ(integers.integers, (std::vector<int>{1, INT_MIN, INT_MIN, 3}));

    const KvLoadedColumn reals = TypeOf({"NaN", "2.5"});
    ASSERT_EQ(reals.reals.size(), 2u);
    EXPECT_EQ(reals.reals[0], -DBL_MAX);
    EXPECT_EQ(reals.reals[1], 2.5);

    const KvLoadedColumn dates = TypeOf({"1970-01-02", "null"});
    EXPECT_EQ(dates.days, (std::vector<int>{1, INT_MIN}));

    const KvLoadedColumn strings = TypeOf({"a", "N/A", " b "});
    // String cells keep their untrimmed text, each ended by a NUL. " b " starts at offset 2, right
    // after "a\0", and the missing cell adds no text.
    EXPECT_EQ(strings.textOffsets, (std::vector<std::int64_t>{0, -1, 2}));
    EXPECT_EQ(strings.text, std::string("a\0 b \0", 6));
}

// With no present cell at all, the column is strings rather than integers.
TEST(KvColumnTyper, AColumnWithoutValuesIsStringsAllMissing) {
    const KvLoadedColumn column = TypeOf({"", "NA", "  "});
    EXPECT_EQ(column.type, KvDatatypeString);
    EXPECT_EQ(column.textOffsets, (std::vector<std::int64_t>{-1, -1, -1}));
    EXPECT_TRUE(column.integers.empty());
    EXPECT_TRUE(column.reals.empty());
}

// The vectors of the types that were tried and rejected are left empty.
TEST(KvColumnTyper, OnlyTheTypesVectorHoldsValues) {
    const KvLoadedColumn column = TypeOf({"1", "2", "x"});
    EXPECT_EQ(column.type, KvDatatypeString);
    EXPECT_TRUE(column.integers.empty());
    EXPECT_TRUE(column.reals.empty());
    EXPECT_TRUE(column.days.empty());
    EXPECT_EQ(column.textOffsets.size(), 3u);
}

TEST(KvColumnTyper, ConvertsValues) {
    // ParseInteger trims, takes one optional sign and any number of leading zeros, and gives
    // nullopt beyond int range.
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
    // 1970 to 2000 is 30 years with 7 leap days, 10957 days. January's 31 days and February's 29
    // make 11017.
    EXPECT_EQ(KvColumnTyper::ParseDate("2000-03-01"), 11017);
    // 01:02:03 is 3723 seconds after the day's start.
    EXPECT_EQ(KvColumnTyper::ParseDateTime("1970-01-02T01:02:03"), 86400.0 + 3723.0);
    EXPECT_EQ(KvColumnTyper::ParseDateTime("1970-01-01 00:00:00.5Z"), 0.5);
    EXPECT_EQ(KvColumnTyper::ParseDateTime("1969-12-31T23:59"), -60.0);
    // 1e9 seconds after the epoch falls at this UTC time.
    EXPECT_EQ(KvColumnTyper::ParseDateTime("2001-09-09T01:46:40"), 1e9);
    // An offset is taken off: the seconds are UTC.
    EXPECT_EQ(KvColumnTyper::ParseDateTime("1970-01-01T01:30+01:30"), 0.0);
    EXPECT_EQ(KvColumnTyper::ParseDateTime("1969-12-31 19:00:00.25-05:00"), 0.25);
    EXPECT_EQ(KvColumnTyper::ParseDateTime("2024-03-05T14:30:00-00:00"),
              KvColumnTyper::ParseDateTime("2024-03-05T14:30:00Z"));
}

TEST(KvColumnTyper, ReadsTheOtherFormsOfDates) {
    using Form = KvColumnTyper::DateForm;
    struct Case {
        const char* text;
        Form form;
        int year;
        int month;
        int day;
    };
    // In DayMonYear a two-digit year 68 reads as 2068 and 69 as 1969, while four-digit years stand
    // as written.
    const Case cases[] = {
        {"03/05/2024", Form::MonthDayYear, 2024, 3, 5},
        {" 2/29/2000 ", Form::MonthDayYear, 2000, 2, 29},
        {"05-Mar-24", Form::DayMonYear, 2024, 3, 5},
        {"1-jan-68", Form::DayMonYear, 2068, 1, 1},
        {"31-Dec-69", Form::DayMonYear, 1969, 12, 31},
        {"05-Mar-1824", Form::DayMonYear, 1824, 3, 5},
        {"Mar 05 2024", Form::MonDayYear, 2024, 3, 5},
        {"SEP 9, 1999", Form::MonDayYear, 1999, 9, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KvColumnTyper::FormOf(c.text), c.form) << c.text;
        EXPECT_EQ(KvColumnTyper::ParseDate(c.text, c.form),
                  KvDate::FromYMD(c.year, c.month, c.day).DayNumber())
            << c.text;
    }
    EXPECT_EQ(KvColumnTyper::FormOf("2024-03-05"), Form::Iso);
    EXPECT_EQ(KvColumnTyper::FormOf("2024-03-05T10:00Z"), Form::Iso);
    // ParseDate given no form reads only the Iso form.
    EXPECT_EQ(KvColumnTyper::ParseDate("03/05/2024"), std::nullopt) << "not in the form asked";
    // Bad texts include non-existent days, two-digit years in the slash and "Mon day" forms, a
    // missing or misplaced comma or space, and trailing text.
    for (const char* bad : {"2/29/2023",  "0/1/2024",  "1/0/2024",   "1/1/24",      "1//2024",
                            "123/1/2024", "29-Feb-23", "5-Mrz-24",   "5-Mar-024",   "5 Mar 24",
                            "Mar 5 24",   "Mar5 2024", "Mar 5,2024", "Mar 32 2024", "May 5 2024 x",
                            "Ma 5 2024",  "",          "-",          "12",          "May"}) {
        EXPECT_EQ(KvColumnTyper::FormOf(bad), std::nullopt) << bad;
    }
}

// SetAside reports how many present cells were not dates of the column's form and the row of the
// first one.
TEST(KvColumnTyper, CellsOfADateColumnThatAreNoDatesAreSetAsideAndCounted) {
    struct Case {
        std::vector<std::string_view> cells;
        KvDatatype type;
        std::size_t setAside;
        std::size_t firstRow;
    };
    // The helper inserts the given cells at index 4 among ten ISO dates.
    std::vector<std::string_view> tenDates(10, "2024-03-05");
    const auto with = [&tenDates](std::initializer_list<std::string_view> more) {
        std::vector<std::string_view> cells = tenDates;
        cells.insert(cells.begin() + 4, more);
        return cells;
    };
    // "n.d." is 1 of 11 present cells, at row 4. Missing cells before it do not count, so it is
    // first at row 6. Three others among 13 present exceed max(1, 13 / 10) = 1, so that column
    // stays strings.
    const Case cases[] = {
        {with({"n.d."}), KvDatatypeDate, 1, 4},
        {with({"", "NA", "n.d."}), KvDatatypeDate, 1, 6},
        // One in ten of the present cells at most.
        {with({"n.d.", "later", "03/05/2024"}), KvDatatypeString, 0, 0},
        {[&] {
             // 22 present cells with 2 set aside stay within max(1, 22 / 10) = 2, so the column is
             // still dates.
             std::vector<std::string_view> cells = with({"n.d."});
             cells.insert(cells.end(), 10, "2024-03-06");
             cells.push_back("?");
             return cells;
         }(),
         KvDatatypeDate, 2, 4},
        {{"1", "2024-03-05", "2024-03-06"}, KvDatatypeDate, 1, 0},
        {{"2024-03-05", "2024-03-06", "1.5"}, KvDatatypeDate, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.cells));
        KvColumnTyper typer;
        // Everything is added at row 0, then the first StaleRows() cells are handed again, as a
        // reader would, before Finish.
        typer.Add(0, c.cells);
        typer.Refill(0, std::span(c.cells).first(typer.StaleRows()));
        KvColumnTyper::SetAside setAside;
        // Finish is given the full row count so trailing rows are sized.
        const KvLoadedColumn column = typer.Finish("c", c.cells.size(), &setAside);
        EXPECT_EQ(column.type, c.type);
        EXPECT_EQ(setAside.cells, c.setAside);
        EXPECT_EQ(setAside.firstRow, c.firstRow);
        if (column.type == KvDatatypeDate) {
            EXPECT_EQ(setAside.form, KvColumnTyper::DateForm::Iso);
            ASSERT_EQ(column.days.size(), c.cells.size());
            for (std::size_t row = 0; row < c.cells.size(); ++row) {
                // Set-aside cells hold INT_MIN, the same as missing ones.
                EXPECT_EQ(column.days[row],
                          KvColumnTyper::ParseDate(c.cells[row]).value_or(INT_MIN));
            }
        }
    }
}

// Dates are checked by hand for speed; they must agree with KvDate's own reading, including
// the days that do not exist.
TEST(KvColumnTyper, ReadsDatesAsKvDateDoes) {
    // The years, months 0 to 13 and days 0 to 32 include February 29 in non-leap years, so days
    // that do not exist are compared too.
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
    // Wrong widths, separators, digits and a leading dash must all be rejected.
    for (const char* bad : {"2024-1-011", "2024/01/01", "20240101", "2024-01-0x", "-024-01-01"}) {
        EXPECT_EQ(KvColumnTyper::ParseDate(bad), std::nullopt) << bad;
    }
}

TEST(KvColumnTyper, AVeryLongFractionOfASecondStaysFinite) {
    // 400 nines after the point must read close to one second, not overflow.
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
    // All rows start at the missing value. The first cell that fails clears the vector and returns
    // false, so the next type tried starts empty. anyPresent tells whether any cell held a value.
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

// The cells as a column of strings.
KvLoadedColumn PlainStrings(std::span<const std::string_view> cells) {
    KvLoadedColumn column;
    column.name = "c";
    for (const std::string_view cell : cells) {
        if (KvColumnTyper::IsMissing(cell)) {
            column.textOffsets.push_back(-1);
        } else {
            column.textOffsets.push_back(static_cast<std::int64_t>(column.text.size()));
            column.text.append(cell).push_back('\0');
        }
    }
    return column;
}

// A column of strings whose present cells are dates of one form but for a few becomes that
// form's dates, the others missing; `setAside` counts them.
bool PlainDatesPrevail(std::span<const std::string_view> cells, KvLoadedColumn& column,
                       std::size_t& setAside) {
    using Form = KvColumnTyper::DateForm;
    // Counts the present cells per date form. An Iso cell that FormOf accepts but ParseDate
    // rejects carries a time.
    std::size_t present = 0;
    std::vector<std::size_t> dates(KvColumnTyper::kDateForms);
    bool times = false;
    for (const std::string_view cell : cells) {
        if (KvColumnTyper::IsMissing(cell)) {
            continue;
        }
        ++present;
        if (const auto form = KvColumnTyper::FormOf(cell)) {
            ++dates[static_cast<std::size_t>(*form)];
            times = times || (*form == Form::Iso && !KvColumnTyper::ParseDate(cell));
        }
    }
    const auto most = std::max_element(dates.begin(), dates.end());
    const std::size_t others = present - *most;
    // The leading form must outnumber the rest, and the rest must be at most max(1, present / 10).
    // 11 present with 1 other pass, while 13 with 3 others fail.
    if (*most <= others || others > std::max<std::size_t>(1, present / 10)) {
        return false;
    }
    const auto form = static_cast<Form>(most - dates.begin());
    // Times count only when the leading form is Iso, since only that form carries times.
    times = times && form == Form::Iso;
    column.type = times ? KvDatatypeReal : KvDatatypeDate;
    column.isDateTime = times;
    setAside = others;
    for (const std::string_view cell : cells) {
        if (times) {
            // Cells of other forms and missing cells take the missing value through value_or.
            column.reals.push_back(KvColumnTyper::ParseDateTime(cell).value_or(-DBL_MAX));
        } else {
            column.days.push_back(KvColumnTyper::ParseDate(cell, form).value_or(INT_MIN));
        }
    }
    return true;
}

KvLoadedColumn PlainType(std::span<const std::string_view> cells, std::size_t& setAside) {
    KvLoadedColumn column;
    column.name = "c";
    setAside = 0;
    bool anyPresent = false;
    const auto inForm = [](KvColumnTyper::DateForm form) {
        return [form](std::string_view cell) { return KvColumnTyper::ParseDate(cell, form); };
    };
    using Form = KvColumnTyper::DateForm;
    // Tries the types in the typer's order: integer, real, each date form, date-time, then
    // mostly-dates, and strings last.
    if (PlainFill(cells, column.integers, INT_MIN, anyPresent, KvColumnTyper::ParseInteger)) {
        column.type = KvDatatypeInteger;
    } else if (PlainFill(cells, column.reals, -DBL_MAX, anyPresent, KvColumnTyper::ParseReal)) {
        column.type = KvDatatypeReal;
    } else if (PlainFill(cells, column.days, INT_MIN, anyPresent, inForm(Form::Iso)) ||
               PlainFill(cells, column.days, INT_MIN, anyPresent, inForm(Form::MonthDayYear)) ||
               PlainFill(cells, column.days, INT_MIN, anyPresent, inForm(Form::DayMonYear)) ||
               PlainFill(cells, column.days, INT_MIN, anyPresent, inForm(Form::MonDayYear))) {
        column.type = KvDatatypeDate;
    } else if (PlainFill(cells, column.reals, -DBL_MAX, anyPresent, KvColumnTyper::ParseDateTime)) {
        column.type = KvDatatypeReal;
        column.isDateTime = true;
    } else if (PlainDatesPrevail(cells, column, setAside)) {
        return column;
    } else {
        // No type fitted, so the column falls to strings.
        anyPresent = false;
    }
    // A column whose every cell is missing parses as any type but still ends as strings.
    return anyPresent ? column : PlainStrings(cells);
}

// Adds the cells in blocks of random sizes, skipping runs of missing cells now and then the
// way JSON records leave keys out, reserves room on the way, then hands the stale rows again
// in random pieces, last piece first.
KvLoadedColumn TypeInPieces(std::span<const std::string_view> cells, std::mt19937& random,
                            std::size_t& setAside) {
    // Blocks of 1 to 6 cells, cut short at the end of the column.
    std::uniform_int_distribution<std::size_t> piece(1, 6);
    KvColumnTyper typer;
    std::size_t row = 0;
    while (row < cells.size()) {
        const std::size_t n = std::min(piece(random), cells.size() - row);
        const auto block = cells.subspan(row, n);
        // Only all-missing blocks of even length are skipped, so some rows are never added while
        // other all-missing blocks still are.
        if (std::all_of(block.begin(), block.end(), KvColumnTyper::IsMissing) && n % 2 == 0) {
            row += n;
            continue;
        }
        typer.Add(row, block);
        row += n;
        if (n == 3) {
            // Reserves room part-way through, after blocks of three, to check that this does not
            // disturb what was added.
            typer.Reserve(cells.size());
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> stale;
    // Stale rows are cut into pieces of up to 4 and handed back last piece first.
    for (std::size_t from = 0; from < typer.StaleRows(); from += 4) {
        stale.emplace_back(from, std::min<std::size_t>(4, typer.StaleRows() - from));
    }
    for (auto it = stale.rbegin(); it != stale.rend(); ++it) {
        typer.Refill(it->first, cells.subspan(it->first, it->second));
    }
    KvColumnTyper::SetAside aside;
    KvLoadedColumn column = typer.Finish("c", cells.size(), &aside);
    setAside = aside.cells;
    return column;
}

TEST(KvColumnTyper, TypingInPiecesGivesThePlainWaysColumn) {
    // Kinds of cells, each column mostly of one kind with a few of another anywhere.
    const std::vector<std::vector<std::string_view>> kinds = {
        {"1", "-0", "007", " 4 ", "2147483647", "-00", "+0"},
        {"2.5", "-0.0", "1e3", "-2147483648", "5.", "1e-400"},
        {"2020-01-01", "2024-02-29", " 1969-12-31 "},
        {"2020-01-01T10:00", "2020-01-01 00:00:00.5Z", "1970-01-01T00:00-01:00"},
        {"03/05/2024", "12/31/1969", "2/29/2000"},
        {"05-Mar-24", "31-dec-1969", "1-Jan-70"},
        {"Mar 05 2024", "Dec 31, 1969"},
        {"9007199254740993", "-12345678901234567890"},
        {"x", "inf", "1,5", "2023-02-29", "\"q\""},
        {"", "NA", " ", "null", "NaN", "#N/A"},
    };
    std::mt19937 random(1234);
    std::uniform_int_distribution<std::size_t> kindOf(0, kinds.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t main = kindOf(random);
        const std::size_t other = kindOf(random);
        // Every third round has no other kind. The rest give each cell a 1 to 7 percent chance of
        // the other kind, and lengths run from 0 to 39.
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
        std::size_t expectedSetAside = 0;
        // Built before TypeInPieces draws from random, so both see the same cells.
        const KvLoadedTable expected = table(PlainType(cells, expectedSetAside));
        std::size_t setAside = 0;
        loader_test::ExpectSameTable(table(TypeInPieces(cells, random, setAside)), expected);
        EXPECT_EQ(setAside, expectedSetAside);
        loader_test::ExpectSameTable(table(KvColumnTyper::Type("c", cells)), expected);
        // Stops at the first fatal failure instead of printing 3000 rounds of it.
        if (HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
