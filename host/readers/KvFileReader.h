// Reads a data file into the record the data pool adopts: the table is named after the file,
// its columns typed by KvColumnTyper. Formats: comma-separated (.csv), tab-separated (.tsv,
// .tab, .txt), both with a header row; JSON arrays of records (.json). The text must be UTF-8;
// a leading byte-order mark is skipped. Only a regular file within the size limit is read
// (KvInputFile). Every failure is a KvError naming the file, and for malformed content the
// line and column (KvFileError); what a read put right and went on is in the table's
// warnings.
#pragma once

#include "host/files/KvInputFile.h"
#include "host/pool/KvLoadedTable.h"
#include "host/readers/KvJsonReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class KvFileFormat { Csv, Tsv, Json };

class KvFileReader {
public:
    // What a read refuses: a file larger than `bytes`, JSON records with more than `jsonKeys`
    // different keys.
    struct Limits {
        std::uint64_t bytes = KvInputFile::kDataLimit;
        std::size_t jsonKeys = KvJsonReader::kKeyLimit;
    };

    // Sets the limits of every read that starts afterwards, from any thread; answers the
    // limits before.
    static Limits SetLimits(const Limits& limits) noexcept;
    static Limits CurrentLimits() noexcept;

    // Reads the file at `path`, choosing the format by its extension (in any letter case).
    static KvLoadedTable Read(const std::string& path);

    // Reads text held in memory. `name` stands for the file in the table's name and in errors;
    // the table's path stays empty.
    static KvLoadedTable ReadText(const std::string& name, std::string_view text,
                                  KvFileFormat format);

    // The format an extension stands for, or nullopt.
    static std::optional<KvFileFormat> FormatOf(const std::string& path);

    // The file's name without folder and extension: "data/cars.csv" gives "cars".
    static std::string TableName(const std::string& path);
};
