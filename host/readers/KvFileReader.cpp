/*
 * Reads a data file into a loaded table: the format comes from the path's extension, the bytes are
 * read within a byte limit, and a leading UTF-8 byte order mark is dropped. The text must be valid
 * UTF-8 without NUL characters before it goes to the delimited or JSON reader. The byte and JSON
 * key limits are process-wide atomics: SetLimits swaps them in, and every later read uses the
 * values CurrentLimits gives.
 */
#include "host/readers/KvFileReader.h"

#include "host/readers/KvDelimitedReader.h"
#include "host/readers/KvFileError.h"
#include "host/readers/KvJsonReader.h"
#include "host/readers/KvUtf8.h"
#include "host/text/KvLowerExtension.h"

#include <atomic>
#include <filesystem>
#include <utility>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Held as atomics so limits can be set while reads run elsewhere; each read loads them once when
// it uses them.
std::atomic<std::uint64_t> gByteLimit{KvInputFile::kDataLimit};
std::atomic<std::size_t> gJsonKeyLimit{KvJsonReader::kKeyLimit};

KvLoadedTable Scan(const std::string& name, std::string_view text, KvFileFormat format) {
    switch (format) {
    case KvFileFormat::Csv:
        return KvDelimitedReader::Read(name, text, ',');
    case KvFileFormat::Tsv:
        return KvDelimitedReader::Read(name, text, '\t');
    case KvFileFormat::Json:
        return KvJsonReader::Read(name, text, KvFileReader::CurrentLimits().jsonKeys);
    }
    // Reached only for a format value outside the three cases.
    throw KvFileError::UnknownFormat(name);
}

} // namespace

KvFileReader::Limits KvFileReader::SetLimits(const Limits& limits) noexcept {
    // Answers the limits that were in force, so a caller can put them back afterwards.
    return Limits{gByteLimit.exchange(limits.bytes), gJsonKeyLimit.exchange(limits.jsonKeys)};
}

KvFileReader::Limits KvFileReader::CurrentLimits() noexcept {
    return Limits{gByteLimit.load(), gJsonKeyLimit.load()};
}

std::optional<KvFileFormat> KvFileReader::FormatOf(const std::string& path) {
    const std::string extension = KvLowerExtension(path);
    if (extension == ".csv") {
        return KvFileFormat::Csv;
    }
    // Text files with these extensions are read as tab-separated.
    if (extension == ".tsv" || extension == ".tab" || extension == ".txt") {
        return KvFileFormat::Tsv;
    }
    if (extension == ".json") {
        return KvFileFormat::Json;
    }
    return std::nullopt;
}

std::string KvFileReader::TableName(const std::string& path) {
    // The file name without directory or extension: "data/sales.csv" gives "sales".
    return std::filesystem::path(path).stem().string();
}

KvLoadedTable KvFileReader::Read(const std::string& path) {
    const std::optional<KvFileFormat> format = FormatOf(path);
    if (!format) {
        throw KvFileError::UnknownFormat(path);
    }
    const std::string text = KvInputFile(path, CurrentLimits().bytes, "data file").ReadAll();
    KvLoadedTable table = ReadText(path, text, *format);
    table.path = path;
    return table;
}

KvLoadedTable KvFileReader::ReadText(const std::string& name, std::string_view text,
                                     KvFileFormat format) {
    // The mark is taken off before validation and parsing, so error offsets count from the first
    // byte after it.
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    const KvUtf8::Check check = KvUtf8::Validate(text);
    if (check.fault != KvUtf8::Fault::None) {
        throw KvFileError::Malformed(name, text, check.offset,
                                     check.fault == KvUtf8::Fault::Nul
                                         ? KvFileProblem::NulCharacter
                                         : KvFileProblem::InvalidUtf8);
    }
    KvLoadedTable table = Scan(name, text, format);
    // Taken from `name`, which is the path when called from Read.
    table.name = TableName(name);
    return table;
}
