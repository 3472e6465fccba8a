// The reader fuzzers' seeds under fuzz/corpus/ (delimited/, json/), and inputs that once broke
// a reader, kept by name under reader-regressions/ (delimited/, json/): a seed must load, and
// every one must pass the fuzzers' own check (table_check::ReadFault).
#include "host/files/KvInputFile.h"
#include "host/readers/KvFileReader.h"
#include "tests/host/readers/TableCheck.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Pairs a subfolder, looked up under both roots, with the formats its files are read as: each
// delimited file is tried as CSV and as TSV.
struct Folder {
    const char* name;
    std::vector<KvFileFormat> formats;
};

const Folder kFolders[] = {{"delimited", {KvFileFormat::Csv, KvFileFormat::Tsv}},
                           {"json", {KvFileFormat::Json}}};

// Lists the regular files directly in folder, sorted so the traces come in a fixed order; a folder
// that is missing gives an empty list, not an error.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The raw bytes of file, read under KvInputFile's data limit, for ReadFault to parse as text.
std::string Bytes(const std::filesystem::path& file) {
    return KvInputFile(file.string(), KvInputFile::kDataLimit, "data file").ReadAll();
}

TEST(KvReaderRegression, EverySeedLoadsAndPassesTheFuzzersCheck) {
    std::size_t seeds = 0;
    for (const Folder& folder : kFolders) {
        for (const auto& file : FilesIn(std::filesystem::path(ORREL_FUZZ_CORPUS) / folder.name)) {
            SCOPED_TRACE(file.string());
            // The reader picks the format itself here, and a seed must load: a KvError thrown by
            // Read fails the test, while ReadFault below accepts a refusal.
            EXPECT_EQ(table_check::Fault(KvFileReader::Read(file.string())), "");
            for (const KvFileFormat format : folder.formats) {
                EXPECT_EQ(table_check::ReadFault(Bytes(file), format), "");
            }
            ++seeds;
        }
    }
    // Without this, a wrong corpus path would pass with nothing checked.
    EXPECT_GT(seeds, 0u) << "no seeds under " << ORREL_FUZZ_CORPUS;
}

TEST(KvReaderRegression, EveryKeptInputPassesTheFuzzersCheck) {
    for (const Folder& folder : kFolders) {
        for (const auto& file :
             FilesIn(std::filesystem::path(ORREL_READER_REGRESSIONS) / folder.name)) {
            SCOPED_TRACE(file.string());
            for (const KvFileFormat format : folder.formats) {
                EXPECT_EQ(table_check::ReadFault(Bytes(file), format), "");
            }
        }
    }
}

} // namespace
