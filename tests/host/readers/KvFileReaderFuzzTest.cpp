// Random and damaged input must either load into a consistent table or fail with KvError.
#include "host/base/KvError.h"
#include "host/readers/KvFileReader.h"
#include "tests/host/readers/TableCheck.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>

namespace {

// A valid CSV starting with a byte order mark. It has a quoted header with a doubled quote, dates,
// date-times, NA, NaN, a quoted line end and multi-byte UTF-8, and the tests also read it as TSV
// and as JSON.
const std::string kCsv = "\xEF\xBB\xBF"
                         "id,x,when,at,\"na\"\"me\"\r\n"
                         "1,2.5,2020-01-02,2020-01-02T03:04:05.5Z,\"a,\nb\"\r\n"
                         "NA,1e-3,,2020-01-02 03:04,\xC3\xA9\xE2\x82\xAC\r\n"
                         "-7,NaN,1999-12-31,,\"\"\"\"\r\n";

const std::string kJson = "[{\"id\": 1, \"x\": -2.5e-3, \"s\": \"q\\\"\\u00e9\\ud83d\\ude00\"},\n"
                          " {\"b\": true, \"id\": null, \"d\": \"2020-02-29\"}, {}]";

// A loaded table must pass table_check::Fault with nothing to report, a KvError must carry a
// message, and any other std::exception fails the test.
void LoadsOrFails(std::string_view text, KvFileFormat format) {
    try {
        EXPECT_EQ(table_check::Fault(KvFileReader::ReadText("fuzz", text, format)), "");
    } catch (const KvError& e) {
        EXPECT_FALSE(e.Message().empty());
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a KvError: " << e.what();
    }
}

constexpr KvFileFormat kFormats[] = {KvFileFormat::Csv, KvFileFormat::Tsv, KvFileFormat::Json};

TEST(KvFileReaderFuzz, EveryTruncationOfValidFiles) {
    for (const std::string* valid : {&kCsv, &kJson}) {
        // Every prefix, from the empty text to the whole file, is read under all three formats, so
        // cuts inside a quote, an escape or a multi-byte sequence are all covered.
        for (std::size_t length = 0; length <= valid->size(); ++length) {
            for (KvFileFormat format : kFormats) {
                LoadsOrFails(std::string_view(*valid).substr(0, length), format);
            }
        }
    }
}

TEST(KvFileReaderFuzz, RandomBytes) {
    // A fixed seed makes each run draw the same texts.
    std::mt19937 random(20261212);
    // Bytes drawn mostly from the characters the formats give meaning to.
    const std::string alphabet = ",\t\r\n\"\\{}[]:.-+eE0123456789aNtrufl \xC3\xA9\x80\xFF";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<std::size_t> length(0, 200);
    for (int round = 0; round < 3000; ++round) {
        std::string text(length(random), ' ');
        for (char& c : text) {
            // One round in four uses any byte; the other rounds draw from the alphabet.
            c = round % 4 == 0 ? static_cast<char>(anyByte(random)) : alphabet[pick(random)];
        }
        for (KvFileFormat format : kFormats) {
            LoadsOrFails(text, format);
        }
    }
}

TEST(KvFileReaderFuzz, ValidFilesWithBytesChanged) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anyByte(0, 255);
    for (const std::string* valid : {&kCsv, &kJson}) {
        std::uniform_int_distribution<std::size_t> at(0, valid->size() - 1);
        for (int round = 0; round < 3000; ++round) {
            std::string text = *valid;
            // Each round changes 1, 2 or 3 bytes, as round % 3 cycles.
            for (int change = 0; change < 1 + round % 3; ++change) {
                text[at(random)] = static_cast<char>(anyByte(random));
            }
            for (KvFileFormat format : kFormats) {
                LoadsOrFails(text, format);
            }
        }
    }
}

} // namespace
