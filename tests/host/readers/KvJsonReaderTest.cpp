/*
 * Tests KvJsonReader::Read, which loads an array of flat records into columns. It checks the union
 * of keys in first-seen order, string escapes and a made-up name for an empty key. It checks
 * agreement with the delimited reader on random data, warnings for cells set aside in a date-time
 * column, and the limit on different keys. Errors must name the file, line and column. Scan
 * compares the result as texts, and the random test builds each JSON text together with the CSV
 * that must give the same table.
 */
#include "host/readers/KvJsonReader.h"

#include "host/base/KvError.h"
#include "host/readers/KvFileError.h"
#include "tests/host/readers/LoaderTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A missing cell reads "<missing>".
using Rows = std::vector<std::vector<std::string>>;

Rows Scan(std::string_view text) {
    // Cells gives missing cells as empty texts. Only data rows, from index 1, are rewritten, so
    // the header keeps its names and an empty array keeps an empty header.
    Rows rows = loader_test::Cells(KvJsonReader::Read("t.json", text));
    for (std::size_t row = 1; row < rows.size(); ++row) {
        for (std::string& cell : rows[row]) {
            if (cell.empty()) {
                cell = "<missing>";
            }
        }
    }
    return rows;
}

TEST(KvJsonReader, ColumnsAreTheUnionOfKeysInFirstSeenOrder) {
    // -2.5e3 shows as -2500, true and false as 1 and 0, and a null reads as missing, as a left-out
    // key does.
    EXPECT_EQ(
        Scan(R"([{"a": 1, "b": "x"}, {"c": true, "a": -2.5e3}, {}, {"b": null, "c": false}])"),
        (Rows{{"a", "b", "c"},
              {"1", "x", "<missing>"},
              {"-2500", "<missing>", "1"},
              {"<missing>", "<missing>", "<missing>"},
              {"<missing>", "<missing>", "0"}}));
}

TEST(KvJsonReader, EmptyArrayAndWhitespace) {
    // Whitespace around the array is allowed; [ ] gives only an empty header, and [{}] gives one
    // data row with no cells.
    EXPECT_EQ(Scan(" \r\n\t[ ] \n"), (Rows{{}}));
    EXPECT_EQ(Scan("[{}]"), (Rows{{}, {}}));
}

TEST(KvJsonReader, DecodesStringEscapes) {
    EXPECT_EQ(Scan(R"([{"k\"ey": "a\"b\\c\/d\b\f\n\r\t"}])"),
              (Rows{{"k\"ey"}, {"a\"b\\c/d\b\f\n\r\t"}}));
    // é, the euro sign, and U+1F600 as a surrogate pair; raw UTF-8 passes unchanged.
    EXPECT_EQ(Scan(R"([{"s": "\u00e9\u20AC\ud83d\ude00 \u00E9"}])"),
              (Rows{{"s"}, {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 \xC3\xA9"}}));
}

TEST(KvJsonReader, EmptyKeyGetsAMadeUpName) {
    // The empty key takes column2, because column1 is already a key of the record.
    EXPECT_EQ(Scan(R"([{"": 1, "column1": 2}])"), (Rows{{"column2", "column1"}, {"1", "2"}}));
}

// Records that leave keys out, keys first seen late, columns that turn to strings in a late
// record: the table is the one the same data gives as delimited text, with a missing cell for
// each key a record leaves out.
TEST(KvJsonReader, ReadsTheTableTheSameDataGivesAsDelimitedText) {
    // A value as JSON next to the CSV text that must read the same: true and false as 1 and 0,
    // null as NA, and the JSON string 7 as a plain 7, typed like a number.
    struct Value {
        const char* json;
        const char* csv;
    };
    // Each column draws its values from one family, and now and then from any.
    const std::vector<std::vector<Value>> families = {
        {{"1", "1"}, {"-0", "-0"}, {"true", "1"}, {"false", "0"}, {"null", "NA"}, {"\"7\"", "7"}},
        {{"2.5", "2.5"}, {"1e3", "1e3"}, {"-0", "-0"}, {"-0.0", "-0.0"}, {"null", "NA"}},
        {{"\"2020-01-02\"", "2020-01-02"},
         {"\"2020-01-02T03:04\"", "2020-01-02T03:04"},
         {"\"NA\"", "NA"}},
        {{"\"x\"", "x"},
         {"\"say \\\"hi\\\"\"", "\"say \"\"hi\"\"\""},
         {"\"a,b\"", "\"a,b\""},
         {"\"\\u00e9\\n\"", "\"\xC3\xA9\n\""}},
    };
    std::mt19937 random(99);
    std::uniform_int_distribution<int> percent(0, 99);
    const auto pick = [&random](const std::vector<Value>& family) {
        return family[std::uniform_int_distribution<std::size_t>(0, family.size() - 1)(random)];
    };
    // Each round varies the number of keys (1 to 9), the chance that each key is present (20 to 99
    // percent) and the number of records (1 to 25).
    for (int round = 0; round < 400; ++round) {
        const std::size_t keys = 1 + static_cast<std::size_t>(round % 9);
        std::vector<std::size_t> familyOf(keys);
        for (std::size_t& family : familyOf) {
            family = std::uniform_int_distribution<std::size_t>(0, families.size() - 1)(random);
        }
        const int present = 20 + round % 80;
        std::vector<std::size_t> order; // of the keys, as they first appear
        std::vector<std::vector<std::optional<Value>>> records(
            static_cast<std::size_t>(1 + round % 25));
        std::string json = "[";
        for (auto& record : records) {
            record.resize(keys);
            json += json.size() > 1 ? ",\n{" : "{";
            std::vector<std::size_t> members(keys);
            std::iota(members.begin(), members.end(), 0);
            std::shuffle(members.begin(), members.end(), random);
            bool first = true;
            for (const std::size_t key : members) {
                if (percent(random) >= present) {
                    continue;
                }
                // About 3 values in 100 come from the last family, the strings, so a column can
                // turn to strings at any record.
                const bool intruder = percent(random) < 3;
                record[key] = pick(families[intruder ? families.size() - 1 : familyOf[key]]);
                // order keeps the keys in the order they are first written, the order the JSON
                // reader gives its columns, so the CSV header below follows it.
                if (std::find(order.begin(), order.end(), key) == order.end()) {
                    order.push_back(key);
                }
                json +=
                    (first ? "\"k" : ", \"k") + std::to_string(key) + "\": " + record[key]->json;
                first = false;
            }
            json += "}";
        }
        json += "]";
        if (order.empty()) {
            // With no key in any record, the CSV would have no header, which the delimited reader
            // refuses.
            continue;
        }
        std::string csv;
        for (const std::size_t key : order) {
            csv += (csv.empty() ? "k" : ",k") + std::to_string(key);
        }
        for (const auto& record : records) {
            csv += "\n";
            for (std::size_t i = 0; i < order.size(); ++i) {
                csv += i > 0 ? "," : "";
                // A key that a record leaves out is written as NA, which reads as missing, just as
                // the left-out key does in JSON.
                csv += record[order[i]] ? record[order[i]]->csv : "NA";
            }
        }
        SCOPED_TRACE(json);
        loader_test::ExpectSameTable(loader_test::Json(json, "data"),
                                     loader_test::Csv(csv, "data"));
        // The first fatal mismatch stops the remaining rounds, so a failure is reported once, with
        // its JSON in the trace.
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Each record a key of its own: every key is a column with a cell for every record, so the
// table would grow with the square of the file.
// A date column of records that has a cell of another kind keeps its dates, as in delimited
// text; so does one whose records leave the key out at first.
TEST(KvJsonReader, DatesSetAsideAreCounted) {
    // t is left out of record 1, a number in record 3 and a date-time elsewhere. The +01:00 offset
    // is taken off, so 14:30 gives 13.5 hours into the day. The number is the one cell set aside,
    // in data row 3; the left-out key is missing without being counted.
    const KvLoadedTable table = KvJsonReader::Read(
        "r.json", R"([{"n": 1}, {"n": 2, "t": "2024-03-05T14:30:00+01:00"}, {"t": 17},
                      {"t": "2024-03-06 08:00:00Z"}, {"t": "2024-03-07T00:00:00.5"}])");
    ASSERT_EQ(table.columns.size(), 2u);
    const KvLoadedColumn& t = table.columns[1];
    EXPECT_EQ(t.type, KvDatatypeReal);
    EXPECT_TRUE(t.isDateTime);
    const double day = 86400.0 * KvDate::FromYMD(2024, 3, 5).DayNumber();
    EXPECT_EQ(t.reals, (std::vector<double>{-DBL_MAX, day + 13.5 * 3600, -DBL_MAX,
                                            day + 86400 + 8 * 3600, day + 2 * 86400 + 0.5}));
    ASSERT_EQ(table.warnings.size(), 1u);
    EXPECT_EQ(table.warnings[0].Message(),
              "?r.json: cells of the date column t that are no dates of its form "
              "yyyy-mm-ddThh:mm, read as missing: 1 (the first in data row 3)");
}

TEST(KvJsonReader, RefusesMoreDifferentKeysThanItsLimitAtTheFirstKeyPastIt) {
    std::string text = "[";
    for (int key = 0; key < 30000; ++key) {
        text += (key > 0 ? ",\n{\"key" : "{\"key") + std::to_string(key) + "\": 1}";
    }
    text += "]";
    try {
        KvJsonReader::Read("many.json", text);
        FAIL() << "no error";
    } catch (const KvError& e) {
        EXPECT_EQ(e.Code(), KvFileError::kMalformed);
        EXPECT_EQ(e.Message(), "?many.json, line 10001, column 2: ?the records have more than "
                               "10000 different keys");
    }
    const std::string three = R"([{"a": 1, "b": 2}, {"c": 3, "a": 4}, {"b": 5}])";
    // Keys repeated in later records count once, so three has a, b and c. With a limit of 2, the
    // error is at column 21, the quote of c.
    EXPECT_EQ(KvJsonReader::Read("t.json", three, 3).columns.size(), 3u);
    try {
        KvJsonReader::Read("t.json", three, 2);
        FAIL() << "no error";
    } catch (const KvError& e) {
        EXPECT_EQ(e.Message(),
                  "?t.json, line 1, column 21: ?the records have more than 2 different keys");
    }
}

struct ErrorCase {
    const char* what;
    std::string text;
    long long line;
    long long column;
    std::string problem;
};

class KvJsonReaderError : public testing::TestWithParam<ErrorCase> {};

TEST_P(KvJsonReaderError, NamesFileLineAndColumn) {
    const ErrorCase& c = GetParam();
    try {
        KvJsonReader::Read("in/bad.json", c.text);
        FAIL() << c.what << ": no error";
    } catch (const KvError& e) {
        EXPECT_EQ(e.Code(), KvFileError::kMalformed);
        EXPECT_EQ(e.Message(), "?in/bad.json, line " + std::to_string(c.line) + ", column " +
                                   std::to_string(c.column) + ": " + c.problem)
            << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KvJsonReaderError,
    testing::Values(
        ErrorCase{"empty", "", 1, 1, "?the file is empty"},
        ErrorCase{"blank", "  \n ", 2, 2, "?the data must be an array of records"},
        ErrorCase{"object at the top", "{\"a\": 1}", 1, 1, "?the data must be an array of records"},
        ErrorCase{"scalar element", "[1]", 1, 2,
                  "?each element of the array must be a record (an object)"},
        ErrorCase{"nested array", "[\n {\"a\": [1]}]", 2, 8,
                  "?nested arrays and objects are not supported as values"},
        ErrorCase{"nested object", "[{\"a\": {}}]", 1, 8,
                  "?nested arrays and objects are not supported as values"},
        ErrorCase{"trailing comma in array", "[{}, ]", 1, 6, "?expected a value"},
        ErrorCase{"trailing comma in record", "[{\"a\": 1,}]", 1, 10,
                  "?expected a key in double quotes"},
        ErrorCase{"unquoted key", "[{a: 1}]", 1, 3, "?expected a key in double quotes"},
        ErrorCase{"missing colon", "[{\"a\" 1}]", 1, 7, "?expected ':' after the key"},
        ErrorCase{"missing comma in record", "[{\"a\": 1 \"b\": 2}]", 1, 10,
                  "?expected ',' or '}'"},
        ErrorCase{"missing comma in array", "[{} {}]", 1, 5, "?expected ',' or ']'"},
        ErrorCase{"unclosed array", "[{}", 1, 4, "?expected ',' or ']'"},
        ErrorCase{"unclosed record", "[{\"a\": 1", 1, 9, "?expected ',' or '}'"},
        ErrorCase{"comment", "[{} // c\n]", 1, 5, "?expected ',' or ']'"},
        ErrorCase{"bad literal", "[{\"a\": tru}]", 1, 8, "?expected a value"},
        ErrorCase{"single quotes", "[{\"a\": 'x'}]", 1, 8, "?expected a value"},
        ErrorCase{"leading plus", "[{\"a\": +1}]", 1, 8, "?expected a value"},
        ErrorCase{"point without digits", "[{\"a\": 1.}]", 1, 8, "?invalid number"},
        ErrorCase{"exponent without digits", "[{\"a\": 1e}]", 1, 8, "?invalid number"},
        ErrorCase{"minus alone", "[{\"a\": -}]", 1, 8, "?invalid number"},
        ErrorCase{"leading zero", "[{\"a\": 01}]", 1, 9, "?expected ',' or '}'"},
        ErrorCase{"bad escape", "[{\"a\": \"x\\q\"}]", 1, 10, "?invalid escape sequence"},
        ErrorCase{"short \\u", "[{\"a\": \"\\u12\"}]", 1, 9, "?invalid escape sequence"},
        ErrorCase{"lone high surrogate", "[{\"a\": \"\\ud800x\"}]", 1, 9,
                  "?unpaired surrogate in a \\u escape"},
        ErrorCase{"lone low surrogate", "[{\"a\": \"\\udc00\"}]", 1, 9,
                  "?unpaired surrogate in a \\u escape"},
        ErrorCase{"high then not low", "[{\"a\": \"\\ud800\\u0041\"}]", 1, 9,
                  "?unpaired surrogate in a \\u escape"},
        ErrorCase{"escaped NUL", "[{\"a\": \"\\u0000\"}]", 1, 9, "?a NUL character"},
        ErrorCase{"raw line end in string", "[{\"a\": \"x\ny\"}]", 1, 10,
                  "?control character in a string (write it as an escape)"},
        ErrorCase{"unterminated string", "[{\"a\": \"abc\\\"}]", 1, 8,
                  "?the string that opens here has no closing quote"},
        ErrorCase{"text after the array", "[{}] x", 1, 6, "?text after the end of the data"},
        ErrorCase{"two arrays", "[][]", 1, 3, "?text after the end of the data"},
        ErrorCase{"duplicate key", "[{\"a\": 1,\n \"a\": 2}]", 2, 2,
                  "?the key \"a\" appears twice in one record"}));

} // namespace
