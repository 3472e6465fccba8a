/*
 * Tests KvDelimitedReader::Read on text held in memory. It checks how the reader splits rows and
 * cells through quotes, line ends, blank lines and comment lines, how it names empty or repeated
 * header cells, and how it fills short rows. It checks the warnings for short rows and for cells
 * of a date column that are no dates, and that the block size in cells, the optional fourth
 * argument, does not change the table. Each error must name the file, line and column. Scan and
 * the parameterized cases compare header and rows as texts, and the error cases compare whole
 * messages.
 */
#include "host/readers/KvDelimitedReader.h"

#include "host/base/KvError.h"
#include "host/readers/KvFileError.h"
#include "tests/host/readers/LoaderTestSupport.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The header and then every row, as texts.
Rows Scan(std::string_view text, char separator = ',') {
    // Cells turns the loaded table into rows of text with the header first; as the short-row cases
    // show, a filled cell comes out as an empty text.
    return loader_test::Cells(KvDelimitedReader::Read("t.csv", text, separator));
}

struct ScanCase {
    const char* what;
    std::string text;
    Rows rows;
};

class KvDelimitedReaderScan : public testing::TestWithParam<ScanCase> {};

TEST_P(KvDelimitedReaderScan, SplitsRowsAndCells) {
    EXPECT_EQ(Scan(GetParam().text), GetParam().rows) << GetParam().what;
}

// Some rules these cases pin down: a lone CR ends a line as LF and CRLF do; a quote inside an
// unquoted cell is plain text; an empty header cell becomes column plus its 1-based position, and
// a repeated name gets _2; lines starting with # before the header are skipped even with an open
// quote, while after the header they are data, where #N/A comes back empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, KvDelimitedReaderScan,
    testing::Values(
        ScanCase{"plain", "a,b\n1,2\n3,4\n", {{"a", "b"}, {"1", "2"}, {"3", "4"}}},
        ScanCase{"no final line end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
        ScanCase{"CRLF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        ScanCase{"lone CR", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}},
        ScanCase{"empty cells", "a,b,c\n,,\n", {{"a", "b", "c"}, {"", "", ""}}},
        ScanCase{"blank lines skipped", "\n\na\n\n1\r\n\r\n2\n\n", {{"a"}, {"1"}, {"2"}}},
        ScanCase{"quoted separator", "a,b\n\"x,y\",2\n", {{"a", "b"}, {"x,y", "2"}}},
        ScanCase{"doubled quotes", "a\n\"say \"\"hi\"\"\"\n", {{"a"}, {"say \"hi\""}}},
        ScanCase{"only a quote", "a\n\"\"\"\"\n", {{"a"}, {"\""}}},
        ScanCase{"empty quoted", "a,b\n\"\",\"\"\n", {{"a", "b"}, {"", ""}}},
        ScanCase{"quoted line ends",
                 "a,b\n\"one\ntwo\r\nthree\",2\n",
                 {{"a", "b"}, {"one\ntwo\r\nthree", "2"}}},
        ScanCase{"quoted header", "\"a,1\",\"b\"\"\"\n1,2\n", {{"a,1", "b\""}, {"1", "2"}}},
        ScanCase{"quote inside a plain cell is text", "a\nx\"y\"\n", {{"a"}, {"x\"y\""}}},
        ScanCase{"spaces kept", "a\n  x  \n", {{"a"}, {"  x  "}}},
        ScanCase{"quoted at the very end", "a\n\"x\"", {{"a"}, {"x"}}},
        ScanCase{"header only", "a,b\n", {{"a", "b"}}},
        ScanCase{"empty and repeated names",
                 ",a,a,\n1,2,3,4\n",
                 {{"column1", "a", "a_2", "column4"}, {"1", "2", "3", "4"}}},
        ScanCase{"comments before the header",
                 "# made by hand\r\n\n#,x,\"y\na,b\n1,2\n",
                 {{"a", "b"}, {"1", "2"}}},
        ScanCase{"a line starting with # after the header is data",
                 "a,b\n#N/A,2\n#3,x\n",
                 {{"a", "b"}, {"", "2"}, {"#3", "x"}}},
        ScanCase{"a quoted # is no comment", "\"#a\",b\n1,2\n", {{"#a", "b"}, {"1", "2"}}},
        ScanCase{"short rows are filled",
                 "a,b,c\n1,x,2020-01-01\n2\n3,y\n",
                 {{"a", "b", "c"}, {"1", "x", "2020-01-01"}, {"2", "", ""}, {"3", "y", ""}}},
        ScanCase{
            "a short row at the very end", "a,b\n1,2\n3", {{"a", "b"}, {"1", "2"}, {"3", ""}}}));

TEST(KvDelimitedReader, OnlyCommentsIsNoHeader) {
    try {
        KvDelimitedReader::Read("t.csv", "# a\n#b\n\n", ',');
        FAIL() << "no error";
    } catch (const KvError& e) {
        EXPECT_EQ(e.Message(), "?t.csv, line 4, column 1: ?there is no header row");
    }
}

TEST(KvDelimitedReader, ShortRowsAreCountedInOneWarning) {
    const std::string text = "a,b,c\n1,2,3\n\"x\ny\",2\n4,5,6\n7\n";
    for (std::size_t cells : {std::size_t{1}, KvDelimitedReader::kBlockCells}) {
        const KvLoadedTable table = KvDelimitedReader::Read("data/s.csv", text, ',', cells);
        EXPECT_EQ(table.rows, 4);
        ASSERT_EQ(table.warnings.size(), 1u);
        EXPECT_EQ(table.warnings[0].Code(), KvFileError::kShortRows);
        EXPECT_EQ(table.warnings[0].Message(),
                  "?data/s.csv: rows with fewer cells than the header: 2 (the first on line 3); "
                  "cells read as missing for them: 3");
    }
    EXPECT_TRUE(KvDelimitedReader::Read("t.csv", "a,b\n1,2\n", ',').warnings.empty());
}

TEST(KvDelimitedReader, DatesSetAsideAreCountedPerColumn) {
    std::string text = "when,n,day\n";
    for (int row = 1; row <= 20; ++row) {
        // Row 7 of when is soon, and rows 9 and 18 of day are ?, so when sets aside 1 cell and day
        // sets aside 2. Each column's count goes into one warning with its first data row. days[6]
        // is row 7, read as missing, and days[7] is row 8.
        text += (row == 7 ? "soon" : "Mar " + std::to_string(row) + " 2024") + "," +
                std::to_string(row) + "," + (row % 9 == 0 ? "?" : "2024-03-05") + "\n";
    }
    const KvLoadedTable table = KvDelimitedReader::Read("d.csv", text, ',', 7);
    ASSERT_EQ(table.columns.size(), 3u);
    EXPECT_EQ(table.columns[0].type, KvDatatypeDate);
    EXPECT_EQ(table.columns[0].days[6], INT_MIN);
    EXPECT_EQ(table.columns[0].days[7], KvDate::FromYMD(2024, 3, 8).DayNumber());
    EXPECT_EQ(table.columns[2].type, KvDatatypeDate);
    ASSERT_EQ(table.warnings.size(), 2u);
    EXPECT_EQ(table.warnings[0].Code(), KvFileError::kDatesSetAside);
    EXPECT_EQ(table.warnings[0].Message(),
              "?d.csv: cells of the date column when that are no dates of its form Mon d yyyy, "
              "read as missing: 1 (the first in data row 7)");
    EXPECT_EQ(table.warnings[1].Message(),
              "?d.csv: cells of the date column day that are no dates of its form yyyy-mm-dd, "
              "read as missing: 2 (the first in data row 9)");
}

TEST(KvDelimitedReader, TabSeparated) {
    // With a tab as separator the comma is ordinary text, and quotes keep a tab inside a cell.
    EXPECT_EQ(Scan("a\tb\n1,5\t\"x\ty\"\n", '\t'), (Rows{{"a", "b"}, {"1,5", "x\ty"}}));
}

// Blocks of one row each against one block for the whole text: the table is the same to the
// bit, however late a column turns from numbers or dates to strings.
TEST(KvDelimitedReader, BlocksOfAnySizeReadTheSameTable) {
    // Each text has a column whose type changes late, such as e, whose fourth value is later, and
    // p, whose ninth is nine. The texts also hold -0, NA, empty and quoted cells.
    const std::string texts[] = {
        "n,x,d,s\n1,2,2020-01-01,a\n-0,3,,\"b\"\"c\"\n4,-0,2020-01-02T10:00,5\n"
        "0.5,x,2020-01-03,\"q,\nr\"\n,7,y,\n,8,w,\n",
        "e,f\n2020-01-01,1\n2020-01-02,2\n2020-01-03,3\nlater,4\n",
        "a,b,a\r\n\r\nNA,1,2\r\n-0,,3\r\n\"x\"\"\",4,5\r\n",
        "p\n1\n2\n3\n4\n5\n6\n7\n8\nnine\n",
        "q,r\n,\n\"\",NA\n2020-02-29,1e3\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const KvLoadedTable whole = KvDelimitedReader::Read("t.csv", text, ',');
        // Blocks of 1, 5 and 7 cells split the rows at different points; each must give the same
        // table as the single read.
        for (std::size_t cells : {std::size_t{1}, std::size_t{5}, std::size_t{7}}) {
            loader_test::ExpectSameTable(KvDelimitedReader::Read("t.csv", text, ',', cells), whole);
        }
    }
    const KvLoadedTable table = KvDelimitedReader::Read("t.csv", texts[0], ',', 1);
    // The cells come back as written, with doubled quotes undone and quoted commas and line ends
    // kept; the row ,7,y, keeps its empty cells.
    EXPECT_EQ(loader_test::Cells(table), (Rows{{"n", "x", "d", "s"},
                                               {"1", "2", "2020-01-01", "a"},
                                               {"-0", "3", "", "b\"c"},
                                               {"4", "-0", "2020-01-02T10:00", "5"},
                                               {"0.5", "x", "2020-01-03", "q,\nr"},
                                               {"", "7", "y", ""},
                                               {"", "8", "w", ""}}));
}

struct ErrorCase {
    const char* what;
    std::string text;
    // Where the error is placed, 1-based: lines are counted in the text, and columns in
    // characters.
    long long line;
    long long column;
    std::string problem;
};

class KvDelimitedReaderError : public testing::TestWithParam<ErrorCase> {};

TEST_P(KvDelimitedReaderError, NamesFileLineAndColumn) {
    const ErrorCase& c = GetParam();
    try {
        KvDelimitedReader::Read("data/bad.csv", c.text, ',');
        FAIL() << c.what << ": no error";
    } catch (const KvError& e) {
        // Every case here must carry kMalformed and a message of the form ?file, line L, column C:
        // problem.
        EXPECT_EQ(e.Code(), KvFileError::kMalformed);
        EXPECT_EQ(e.Message(), "?data/bad.csv, line " + std::to_string(c.line) + ", column " +
                                   std::to_string(c.column) + ": " + c.problem)
            << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KvDelimitedReaderError,
    testing::Values(ErrorCase{"empty", "", 1, 1, "?the file is empty"},
                    ErrorCase{"blank lines only", "\n\r\n", 3, 1, "?there is no header row"},
                    ErrorCase{"unterminated quote names where it opens", "a,b\n1,2\n3,\"x\ny\nz\n",
                              3, 3, "?the quoted field that opens here has no closing quote"},
                    ErrorCase{"unterminated after pairs", "a\n\"x\"\"y", 2, 1,
                              "?the quoted field that opens here has no closing quote"},
                    ErrorCase{"text after closing quote", "a,b\n\"x\"y,2\n", 2, 4,
                              "?text after the closing quote of a field"},
                    ErrorCase{"too many cells", "a,b\n1,2\n1,2,3\n", 3, 5,
                              "?the row has 3 cells but the header has 2"},
                    ErrorCase{"too many at the end", "a,b\r\n1,2,\"3\"", 2, 5,
                              "?the row has 3 cells but the header has 2"},
                    ErrorCase{"line count through quoted line ends", "a,b\n\"1\n2\",3,4\n", 3, 6,
                              "?the row has 3 cells but the header has 2"},
                    ErrorCase{"after a short row", "a,b\n1\n1,2,3\n", 3, 5,
                              "?the row has 3 cells but the header has 2"},
                    ErrorCase{"column in characters", "a,b\n\xC3\xA9\xC3\xA9,1,2\n", 2, 6,
                              "?the row has 3 cells but the header has 2"}));

} // namespace
