// A file the library reads as input: a data file, a saved control, a script. Only a regular
// file of bounded size is read; everything else is refused at once with a clear error,
// before a byte is read or memory is set aside for it:
// - a path that is empty or holds a NUL (the system would open the part before the NUL);
// - a folder, a device, a named pipe or a socket (a pipe is opened without waiting for a
//   writer, so nothing hangs);
// - a file larger than the caller's limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class KvInputFile {
public:
    // The default limits: data files, and saved controls and scripts.
    static constexpr std::uint64_t kDataLimit = std::uint64_t{8} << 30;
    static constexpr std::uint64_t kSavedLimit = std::uint64_t{256} << 20;

    // Opens `path` for reading. Throws KvFileRefusal (a KvError, "File") when it is refused or
    // cannot be opened; `what` names the kind of file in the message ("data file", "script").
    KvInputFile(std::string_view path, std::uint64_t limit, std::string_view what);
    KvInputFile(const KvInputFile&) = delete;
    KvInputFile& operator=(const KvInputFile&) = delete;
    ~KvInputFile();

    // Throws KvFileRefusal for a path that is empty or holds a NUL: every entry point
    // that takes a path from outside checks it before anything is opened, written or
    // removed.
    static void CheckPath(std::string_view path, std::string_view what);

    const std::string& Path() const noexcept { return path_; }
    int Descriptor() const noexcept { return fd_; }
    // The size when the file was opened.
    std::uint64_t Size() const noexcept { return size_; }
    // The whole file. Throws KvFileRefusal when a read fails or the file grew past the
    // limit meanwhile.
    std::string ReadAll();

private:
    std::string path_;
    std::string what_;
    std::uint64_t limit_;
    std::uint64_t size_ = 0;
    int fd_ = -1;
};
