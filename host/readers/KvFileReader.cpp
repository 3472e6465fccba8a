#include "host/readers/KvFileReader.h"

#include "host/readers/KvCellTable.h"
#include "host/readers/KvColumnTyper.h"
#include "host/readers/KvDelimitedReader.h"
#include "host/readers/KvFileError.h"
#include "host/readers/KvJsonReader.h"
#include "host/readers/KvUtf8.h"
#include "host/text/KvLowerExtension.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The system's text for an error number (strerror is not safe from several threads).
std::string SystemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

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

// The whole file in one buffer, left uninitialised until read into.
struct FileBuffer {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;

    std::string_view Text() const { return std::string_view(data.get(), size); }
};

FileBuffer ReadWholeFile(const std::string& path) {
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        throw KvFileError::CannotRead(path, SystemReason(errno));
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        throw KvFileError::CannotRead(path, SystemReason(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        throw KvFileError::CannotRead(path, SystemReason(EISDIR));
    }
    // The size is a first guess only: a file may grow while it is read, and some have none.
    std::size_t capacity = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)) + 1;
    FileBuffer buffer{std::make_unique_for_overwrite<char[]>(capacity), 0};
    for (;;) {
        if (buffer.size == capacity) {
            capacity *= 2;
            auto larger = std::make_unique_for_overwrite<char[]>(capacity);
            std::memcpy(larger.get(), buffer.data.get(), buffer.size);
            buffer.data = std::move(larger);
        }
        const ssize_t got =
            ::read(file.Get(), buffer.data.get() + buffer.size, capacity - buffer.size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw KvFileError::CannotRead(path, SystemReason(errno));
        }
        if (got == 0) {
            return buffer;
        }
        buffer.size += static_cast<std::size_t>(got);
    }
}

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

std::optional<KvFileFormat> KvFileReader::FormatOf(const std::string& path) {
    const std::string extension = KvLowerExtension(path);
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

std::string KvFileReader::TableName(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

KvLoadedTable KvFileReader::Read(const std::string& path) {
    const std::optional<KvFileFormat> format = FormatOf(path);
    if (!format) {
        throw KvFileError::UnknownFormat(path);
    }
    const FileBuffer buffer = ReadWholeFile(path);
    KvLoadedTable table = ReadText(path, buffer.Text(), *format);
    table.path = path;
    return table;
}

KvLoadedTable KvFileReader::ReadText(const std::string& name, std::string_view text,
                                     KvFileFormat format) {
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
    KvCellTable cells = Scan(name, text, format);
    KvLoadedTable table;
    table.name = TableName(name);
    table.rows = cells.rows;
    table.columns.reserve(cells.names.size());
    for (std::size_t i = 0; i < cells.names.size(); ++i) {
        table.columns.push_back(KvColumnTyper::Type(std::move(cells.names[i]), cells.columns[i]));
        // The cells of a typed column are done with; at most one column is held twice.
        std::vector<std::string_view>().swap(cells.columns[i]);
    }
    return table;
}
