/*
 * Keeps the registry file consistent across processes with an flock on a separate ".lock" file.
 * Each new version is written to a temporary file beside the registry, which rename then puts in
 * place. Read takes the lock shared; Change takes it exclusively across its read, change and
 * write. readUnlocked and writeUnlocked must therefore run only while a FileLock is held.
 */
#include "platform/registry/RegistryStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A registry larger than this is not one of ours.
constexpr std::uintmax_t kMaxBytes = 64U << 20U;

// Appends strerror(errno), so it must be reached before any other call can change errno.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw RegistryError(what + " " + path + ": " + std::strerror(errno));
}

// An flock on the registry's lock file beside it, held while it lives.
class FileLock {
public:
    // A separate lock file is needed because writeUnlocked replaces the registry by rename, and a
    // lock on the registry itself would stay with the old, replaced inode. O_NOFOLLOW refuses a
    // symbolic link as the lock file, and flock is retried when a signal interrupts it.
    FileLock(const std::string& path, int operation) {
        const std::string lock = path + ".lock";
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            fail("cannot open the registry's lock", lock);
        }
        while (::flock(fd_, operation) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fail("cannot lock the registry", lock);
            }
        }
    }
    ~FileLock() {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

void makeFolder(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code error;
    // A bare file name has an empty parent and needs no folder. A folder that already exists is
    // not an error.
    if (!folder.empty()) {
        fs::create_directories(folder, error);
        if (error) {
            throw RegistryError("cannot make the registry's folder " + folder.string() + ": " +
                                error.message());
        }
    }
}

} // namespace

std::string RegistryStore::DefaultPath() {
    // An empty variable counts as unset. Without HOME, the path is relative to the current folder.
    if (const char* given = std::getenv("ORREL_REGISTRY"); given != nullptr && *given != '\0') {
        return given;
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
        return (fs::path(data) / "orrel" / "registry").string();
    }
    const char* home = std::getenv("HOME");
    return (fs::path(home != nullptr ? home : ".") / ".local" / "share" / "orrel" / "registry")
        .string();
}

RegistryStore::RegistryStore(std::string path) : path_(std::move(path)) {
    if (path_.empty() || path_.find('\0') != std::string::npos) {
        throw RegistryError("no registry file is named");
    }
}

RegistryTree RegistryStore::Read() const {
    struct stat info {};
    // A missing file reads as an empty registry without making a folder or a lock file, so reading
    // never creates anything.
    if (::stat(path_.c_str(), &info) != 0 && errno == ENOENT) {
        return RegistryTree();
    }
    makeFolder(path_);
    const FileLock lock(path_, LOCK_SH);
    return readUnlocked();
}

void RegistryStore::Change(const std::function<void(RegistryTree&)>& change) {
    makeFolder(path_);
    const FileLock lock(path_, LOCK_EX);
    const RegistryTree before = readUnlocked();
    RegistryTree after = before;
    change(after);
    // Nothing is written when the change made no difference. An exception from change leaves the
    // file as it was, because writing comes last.
    if (!(after == before)) {
        writeUnlocked(after);
    }
}

RegistryTree RegistryStore::readUnlocked() const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) {
            return RegistryTree();
        }
        fail("cannot read the registry", path_);
    }
    struct stat info {};
    // Checks the opened descriptor rather than the path, so the kind and size tested belong to the
    // very file being read. Anything but a regular file of at most 64 MiB is refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > kMaxBytes) {
        ::close(fd);
        throw RegistryError("the registry " + path_ + " is not a registry file");
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ::close(fd);
            fail("cannot read the registry", path_);
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    try {
        return RegistryTree::Parse(text);
    } catch (const RegistryError& error) {
        throw RegistryError("the registry " + path_ + " is refused: " + error.what());
    }
}

void RegistryStore::writeUnlocked(const RegistryTree& tree) const {
    const std::string text = tree.Text();
    std::string temporary = path_ + ".XXXXXX";
    // The temporary lies in the registry's own folder, so rename stays within one file system and
    // replaces the file in one step. The fsync before the rename puts the new contents on disk
    // before they become the registry.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        fail("cannot write the registry beside", path_);
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            ::close(fd);
            ::unlink(temporary.c_str());
            fail("cannot write the registry", temporary);
        }
        done += static_cast<std::size_t>(put);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        fail("cannot replace the registry", path_);
    }
}
