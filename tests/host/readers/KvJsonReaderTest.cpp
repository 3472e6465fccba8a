#include "host/readers/KvJsonReader.h"

#include "host/base/KvError.h"
#include "host/readers/KvFileError.h"
#include "tests/host/readers/LoaderTestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A missing cell reads "<missing>".
using Rows = std::vector<std::vector<std::string>>;

Rows Scan(std::string_view text) {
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
    EXPECT_EQ(
        Scan(R"([{"a": 1, "b": "x"}, {"c": true, "a": -2.5e3}, {}, {"b": null, "c": false}])"),
        (Rows{{"a", "b", "c"},
              {"1", "x", "<missing>"},
              {"-2500", "<missing>", "1"},
              {"<missing>", "<missing>", "<missing>"},
              {"<missing>", "<missing>", "0"}}));
}

TEST(KvJsonReader, EmptyArrayAndWhitespace) {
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
    EXPECT_EQ(Scan(R"([{"": 1, "column1": 2}])"), (Rows{{"column2", "column1"}, {"1", "2"}}));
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
