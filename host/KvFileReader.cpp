/*
 * Loads a CSV, TSV or JSON file into a table whose columns carry types. Read picks the format from
 * the path's extension, reads the whole file into memory, then passes the bytes to ReadText.
 * ReadText strips a leading UTF-8 byte order mark, rejects invalid UTF-8 or NUL bytes, parses
 * cells with that format's reader and types each column. Only Read fills in the table's path.
 */
#include "host/KvFileReader.h"

#include "host/KvCellTable.h"
#include "host/KvColumnTyper.h"
#include "host/KvDelimitedReader.h"
#include "host/KvFileError.h"
#include "host/KvJsonReader.h"
#include "host/KvUtf8.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stripped before validation so it never becomes part of the first cell.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Closes the descriptor on scope exit, so every throw in ReadWholeFile still releases it; copying
// is deleted so it is closed only once.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

// The whole file in one buffer.
std::string ReadWholeFile(const std::string& path) {
    // O_CLOEXEC keeps the descriptor out of any program started by exec.
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        throw KvFileError::CannotRead(path, std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        throw KvFileError::CannotRead(path, std::strerror(errno));
    }
    // A directory can be opened read-only, so it is rejected here with the EISDIR message.
    if (S_ISDIR(status.st_mode)) {
        throw KvFileError::CannotRead(path, std::strerror(EISDIR));
    }
    // The size is a first guess only: a file may grow while it is read, and some have none.
    std::string buffer;
    // One spare byte lets the end-of-file read return 0 without a doubling first: a 100-byte file
    // gets 101 bytes, fills 100, then the next read returns 0. A size of zero starts the buffer at
    // 1.
    buffer.resize(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == buffer.size()) {
            // Doubling keeps reallocations few when the file is larger than its reported size.
            buffer.resize(buffer.size() * 2);
        }
        const ssize_t got = ::read(file.Get(), buffer.data() + filled, buffer.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw KvFileError::CannotRead(path, std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    // Drops the unused tail so the string holds exactly the bytes read.
    buffer.resize(filled);
    return buffer;
}

// The throw after the switch covers a value outside the listed enumerators.
KvCellTable Scan(const std::string& name, std::string_view text, KvFileFormat format) {
    switch (format) {
    case KvFileFormat::Csv:
        return KvDelimitedReader::Read(name, text, ',');
    case KvFileFormat::Tsv:
        return KvDelimitedReader::Read(name, text, '\t');
    case KvFileFormat::Json:
        return KvJsonReader::Read(name, text);
    }
    throw KvFileError::UnknownFormat(name);
}

} // namespace

// Matching ignores case, so .CSV and .csv both give Csv, and .txt is read as tab separated; any
// other extension gives no format.
std::optional<KvFileFormat> KvFileReader::FormatOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".csv") {
        return KvFileFormat::Csv;
    }
    if (extension == ".tsv" || extension == ".tab" || extension == ".txt") {
        return KvFileFormat::Tsv;
    }
    if (extension == ".json") {
        return KvFileFormat::Json;
    }
    return std::nullopt;
}

// Drops the directory and the last extension only: /tmp/q1.sales.csv gives q1.sales.
std::string KvFileReader::TableName(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

KvLoadedTable KvFileReader::Read(const std::string& path) {
    const std::optional<KvFileFormat> format = FormatOf(path);
    if (!format) {
        // Checked before opening, so an unknown extension fails without touching the file.
        throw KvFileError::UnknownFormat(path);
    }
    const std::string buffer = ReadWholeFile(path);
    KvLoadedTable table = ReadText(path, buffer, *format);
    table.path = path;
    return table;
}

KvLoadedTable KvFileReader::ReadText(const std::string& name, std::string_view text,
                                     KvFileFormat format) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    const KvUtf8::Check check = KvUtf8::Validate(text);
    // A NUL byte gets its own problem code; every other fault is reported as invalid UTF-8, with
    // the offset into the text after the byte order mark.
    if (check.fault != KvUtf8::Fault::None) {
        throw KvFileError::Malformed(name, text, check.offset,
                                     check.fault == KvUtf8::Fault::Nul
                                         ? KvFileProblem::NulCharacter
                                         : KvFileProblem::InvalidUtf8);
    }
    const KvCellTable cells = Scan(name, text, format);
    KvLoadedTable table;
    table.name = TableName(name);
    table.rows = cells.rows;
    table.columns.reserve(cells.names.size());
    // names[i] and columns[i] describe the same column, so each column is typed from its header
    // and its cells.
    for (std::size_t i = 0; i < cells.names.size(); ++i) {
        table.columns.push_back(KvColumnTyper::Type(cells.names[i], cells.columns[i]));
    }
    return table;
}
