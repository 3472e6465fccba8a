/*
 * Tests KvFileReader on text and on files. CSV columns are typed as integers, reals, dates as day
 * numbers and date-times as seconds, with missing cells read as INT_MIN, -DBL_MAX or no text.
 * Other tests cover a skipped byte order mark, JSON records, and non-UTF-8 bytes or NUL refused at
 * their line and column. Reading from disk picks the format by extension, names the table after
 * the file, and gives errors that name the file. TempFolder gives the tests that touch disk a
 * folder it removes when it goes out of scope.
 */
#include "host/readers/KvFileReader.h"

#include "host/readers/KvFileError.h"
#include "tests/host/readers/LoaderTestSupport.h"

#include <cfloat>
#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using loader_test::Csv;
using loader_test::FailureOf;
using loader_test::Json;
using loader_test::Text;

class TempFolder {
public:
    TempFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("orrel-loader-test-" + std::to_string(::getpid()))) {
        // The name carries the process id; the destructor removes the folder and all it holds,
        // also when a test leaves early through FAIL.
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }

    std::string Write(const std::string& name, std::string_view content) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

TEST(KvFileReader, TypesEveryColumnOfACsv) {
    const KvLoadedTable table = Csv("id,weight,born,seen,name\n"
                                    "1,2.5,2001-02-03,2001-02-03T04:05:06,\"Smith, J\"\n"
                                    "NA,,,,\n"
                                    "-3,1e3,1970-01-01,1970-01-01 00:00,\"say \"\"x\"\"\"\n",
                                    "data/people.csv");
    // The name is the file name without folder or extension. path stays empty for text passed in,
    // while ReadsFilesByExtension shows a file read from disk keeping its path.
    EXPECT_EQ(table.name, "people");
    EXPECT_EQ(table.path, "");
    ASSERT_EQ(table.rows, 3);
    ASSERT_EQ(table.columns.size(), 5u);

    const KvLoadedColumn& id = table.columns[0];
    EXPECT_EQ(id.name, "id");
    EXPECT_EQ(id.type, KvDatatypeInteger);
    // NA and an empty cell both read as missing: INT_MIN in an integer column, -DBL_MAX in a real
    // one, and no text in a string one.
    EXPECT_EQ(id.integers, (std::vector<int>{1, INT_MIN, -3}));

    const KvLoadedColumn& weight = table.columns[1];
    EXPECT_EQ(weight.type, KvDatatypeReal);
    EXPECT_FALSE(weight.isDateTime);
    EXPECT_EQ(weight.reals, (std::vector<double>{2.5, -DBL_MAX, 1000.0}));

    const KvLoadedColumn& born = table.columns[2];
    EXPECT_EQ(born.type, KvDatatypeDate);
    // Days count from 1970-01-01, which is day 0, so 2001-02-03 is day 11356.
    EXPECT_EQ(born.days, (std::vector<int>{11356, INT_MIN, 0}));

    const KvLoadedColumn& seen = table.columns[3];
    EXPECT_EQ(seen.type, KvDatatypeReal);
    EXPECT_TRUE(seen.isDateTime);
    // A date-time is a real with isDateTime set, counting seconds from the same start. Here that
    // is 11356 days times 86400 plus 4 h 5 min 6 s, and a space may stand in for the T.
    EXPECT_EQ(seen.reals,
              (std::vector<double>{11356 * 86400.0 + 4 * 3600 + 5 * 60 + 6, -DBL_MAX, 0.0}));

    const KvLoadedColumn& name = table.columns[4];
    EXPECT_EQ(name.type, KvDatatypeString);
    EXPECT_EQ(Text(name, 0), "Smith, J");
    EXPECT_EQ(Text(name, 1), std::nullopt);
    EXPECT_EQ(Text(name, 2), "say \"x\"");
}

TEST(KvFileReader, SkipsAByteOrderMarkAndCountsPositionsAfterIt) {
    const KvLoadedTable table = Csv("\xEF\xBB\xBF"
                                    "a\r\n1\r\n");
    ASSERT_EQ(table.columns.size(), 1u);
    EXPECT_EQ(table.columns[0].name, "a");
    EXPECT_EQ(table.columns[0].integers, (std::vector<int>{1}));

    const loader_test::Failure f = FailureOf("\xEF\xBB\xBF"
                                             "a,b\n1,2,3\n",
                                             KvFileFormat::Csv);
    EXPECT_EQ(f.line, 2);
    EXPECT_EQ(f.column, 5);
}

TEST(KvFileReader, AHeaderWithoutRowsGivesEmptyStringColumns) {
    const KvLoadedTable table = Csv("a,b\r\n");
    EXPECT_EQ(table.rows, 0);
    ASSERT_EQ(table.columns.size(), 2u);
    EXPECT_EQ(table.columns[1].type, KvDatatypeString);
    // A column with no rows to type is a string column with no offsets.
    EXPECT_TRUE(table.columns[1].textOffsets.empty());
}

TEST(KvFileReader, ReadsJsonRecords) {
    const KvLoadedTable table = Json(R"([
        {"n": 1, "x": 0.5, "when": "2020-01-01", "ok": true, "s": "a\u00e9"},
        {"n": 2147483648, "ok": false, "s": null},
        {"x": null, "when": null, "extra": "z"}
    ])");
    EXPECT_EQ(table.name, "t");
    // Columns follow the keys as first seen: n, x, when, ok, s, extra. true and false become 1 and
    // 0 in an integer column, and a null or a left-out key both read as missing.
    ASSERT_EQ(table.rows, 3);
    ASSERT_EQ(table.columns.size(), 6u);
    EXPECT_EQ(table.columns[0].type, KvDatatypeReal); // 2147483648 is beyond int32
    EXPECT_EQ(table.columns[0].reals, (std::vector<double>{1.0, 2147483648.0, -DBL_MAX}));
    EXPECT_EQ(table.columns[1].reals, (std::vector<double>{0.5, -DBL_MAX, -DBL_MAX}));
    EXPECT_EQ(table.columns[2].type, KvDatatypeDate);
    EXPECT_EQ(table.columns[3].type, KvDatatypeInteger);
    EXPECT_EQ(table.columns[3].integers, (std::vector<int>{1, 0, INT_MIN}));
    EXPECT_EQ(Text(table.columns[4], 0), "a\xC3\xA9");
    EXPECT_EQ(Text(table.columns[4], 1), std::nullopt);
    EXPECT_EQ(table.columns[5].name, "extra");
    EXPECT_EQ(Text(table.columns[5], 0), std::nullopt);
    EXPECT_EQ(Text(table.columns[5], 2), "z");
}

struct EncodingCase {
    const char* what;
    std::string text;
    long long line;
    long long column;
    const char* problem;
};

class KvFileReaderEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(KvFileReaderEncoding, RejectsBadBytesAtTheirPlace) {
    const EncodingCase& c = GetParam();
    // The same line and column are expected for CSV and for JSON, though the texts are not valid
    // JSON, so the bad bytes are found before either format's own errors.
    for (KvFileFormat format : {KvFileFormat::Csv, KvFileFormat::Json}) {
        const loader_test::Failure f = FailureOf(c.text, format, "x/enc.csv");
        EXPECT_EQ(f.code, KvFileError::kMalformed) << c.what;
        EXPECT_EQ(f.file, "x/enc.csv");
        EXPECT_EQ(f.line, c.line) << c.what;
        EXPECT_EQ(f.column, c.column) << c.what;
        EXPECT_NE(f.message.find(c.problem), std::string::npos) << f.message;
    }
}

// Columns count characters: in the stray case, a two-byte sequence and x come before the bad byte
// at column 3. The NUL text is built with its length, 6, because the constructor from a char
// pointer stops at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Bytes, KvFileReaderEncoding,
    testing::Values(EncodingCase{"stray continuation", "a\n\xC3\xA9x\x80y\n", 2, 3,
                                 "invalid UTF-8"},
                    EncodingCase{"overlong", "a\nb\n\xC0\xAF\n", 3, 1, "invalid UTF-8"},
                    EncodingCase{"surrogate", "a\n\xED\xA0\x80\n", 2, 1, "invalid UTF-8"},
                    EncodingCase{"truncated at the end", "a\nxy\xE2\x82", 2, 3, "invalid UTF-8"},
                    EncodingCase{"Latin-1", "name\nCaf\xE9\n", 2, 4, "invalid UTF-8"},
                    EncodingCase{"NUL", std::string("a\nb\0c\n", 6), 2, 2, "NUL"}));

TEST(KvFileReader, ReadsFilesByExtension) {
    const TempFolder folder;
    const KvLoadedTable csv = KvFileReader::Read(folder.Write("cars.CSV", "a,b\n1,x\n"));
    EXPECT_EQ(csv.name, "cars");
    EXPECT_EQ(csv.path, folder.Path("cars.CSV"));
    EXPECT_EQ(csv.columns.size(), 2u);

    for (const char* name : {"t1.tsv", "t2.tab", "t3.txt"}) {
        // Files ending .tsv, .tab and .txt are read as tab-separated, so the comma stays inside
        // the name b,c. cars.CSV above shows the extension is matched without regard to case.
        const KvLoadedTable tsv = KvFileReader::Read(folder.Write(name, "a\tb,c\n1\t2\n"));
        ASSERT_EQ(tsv.columns.size(), 2u) << name;
        EXPECT_EQ(tsv.columns[1].name, "b,c");
    }

    const KvLoadedTable json = KvFileReader::Read(folder.Write("j.json", "[{\"a\": 1}]"));
    EXPECT_EQ(json.name, "j");
    EXPECT_EQ(json.rows, 1);
}

TEST(KvFileReader, FailuresNameTheFile) {
    const TempFolder folder;
    try {
        KvFileReader::Read(folder.Path("absent.csv"));
        FAIL();
    } catch (const KvError& e) {
        // A file that is missing or is a folder fails with code File, and an unknown extension
        // fails with kUnknownFormat. A parse error's message starts with the path as given.
        EXPECT_EQ(e.Code(), "File");
        EXPECT_NE(e.Message().find("absent.csv"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("No such file"), std::string::npos) << e.Message();
    }
    std::filesystem::create_directories(folder.Path("dir.csv"));
    try {
        KvFileReader::Read(folder.Path("dir.csv"));
        FAIL();
    } catch (const KvError& e) {
        EXPECT_EQ(e.Code(), "File");
    }
    try {
        KvFileReader::Read(folder.Write("data.xls", "a\n1\n"));
        FAIL();
    } catch (const KvError& e) {
        EXPECT_EQ(e.Code(), KvFileError::kUnknownFormat);
        EXPECT_NE(e.Message().find("data.xls"), std::string::npos) << e.Message();
    }
    const std::string bad = folder.Write("bad.csv", "a,b\n1,\"2\n");
    try {
        KvFileReader::Read(bad);
        FAIL();
    } catch (const KvError& e) {
        EXPECT_EQ(e.Message(), "?" + bad +
                                   ", line 2, column 3: ?the quoted field that opens here has no "
                                   "closing quote");
    }
}

TEST(KvFileReader, NamesTablesAfterTheirFiles) {
    EXPECT_EQ(KvFileReader::TableName("data/cars.csv"), "cars");
    // Only the last extension goes, so archive.v2.tsv gives archive.v2 and the dot in folder b.c
    // plays no part. FormatOf also reads only the last extension, so .csv.gz has no format, and
    // neither has csv without a dot.
    EXPECT_EQ(KvFileReader::TableName("/a/b.c/archive.v2.tsv"), "archive.v2");
    EXPECT_EQ(KvFileReader::TableName("plain"), "plain");
    EXPECT_EQ(KvFileReader::FormatOf("x.Json"), KvFileFormat::Json);
    EXPECT_EQ(KvFileReader::FormatOf("x.csv.gz"), std::nullopt);
    EXPECT_EQ(KvFileReader::FormatOf("csv"), std::nullopt);
}

} // namespace
