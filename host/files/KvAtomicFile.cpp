#include "host/files/KvAtomicFile.h"

#include "host/files/KvInputFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A name taken meanwhile (a file or a link planted there) only costs another try.
constexpr int kAttempts = 64;
constexpr int kRandomLetters = 10;
// The target's own name is cut so that the temporary's name stays within NAME_MAX.
constexpr std::size_t kNameKept = 200;

std::string randomLetters() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string letters(kRandomLetters, ' ');
    for (char& letter : letters) {
        letter = kLetters[pick(source)];
    }
    return letters;
}

// "<folder>/<name>.<random letters>.part", in the target's folder so the rename stays on one
// file system.
std::string temporaryBeside(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, name) + target.substr(name, kNameKept) + "." + randomLetters() +
           ".part";
}

} // namespace

KvAtomicFile::KvAtomicFile(std::string target) : target_(std::move(target)) {
    KvInputFile::CheckPath(target_, "file to write");
    create();
}

KvAtomicFile::~KvAtomicFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_) {
        removeTemporary();
    }
}

void KvAtomicFile::create() {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string candidate = temporaryBeside(target_);
        // O_EXCL never opens what is there already, a link included; O_NOFOLLOW says so twice.
        const int fd =
            ::open(candidate.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            fail(errno);
            return;
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            fail(errno);
            ::close(fd);
            // Created a moment ago by this open, so it is ours to remove.
            ::unlink(candidate.c_str());
            return;
        }
        fd_ = fd;
        device_ = status.st_dev;
        inode_ = status.st_ino;
        temporary_ = std::move(candidate);
        return;
    }
    fail(EEXIST);
}

bool KvAtomicFile::Write(std::string_view bytes) {
    if (error_) {
        return false;
    }
    if (fd_ < 0) {
        return fail(EBADF);
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::error_code KvAtomicFile::Commit() {
    if (committed_) {
        return {};
    }
    if (fd_ >= 0) {
        // Closing shows a write the file system could not keep (a full disk, a quota).
        if (::close(fd_) != 0) {
            fail(errno);
        }
        fd_ = -1;
    }
    if (!error_ && !stillOurs()) {
        fail(EEXIST);
    }
    if (!error_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(errno);
    }
    if (error_) {
        removeTemporary();
        return error_;
    }
    committed_ = true;
    return {};
}

bool KvAtomicFile::fail(int error) noexcept {
    if (!error_) {
        error_ = std::error_code(error, std::generic_category());
    }
    return false;
}

bool KvAtomicFile::stillOurs() const noexcept {
    struct stat status {};
    return !temporary_.empty() && ::lstat(temporary_.c_str(), &status) == 0 &&
           status.st_dev == device_ && status.st_ino == inode_;
}

void KvAtomicFile::removeTemporary() noexcept {
    if (stillOurs()) {
        ::unlink(temporary_.c_str());
    }
}
