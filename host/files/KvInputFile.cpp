/*
 * Opens a path for reading and vets it before a byte is read. The path text is checked first, then
 * the file is opened so that a pipe cannot make the open wait, then fstat on the open descriptor
 * refuses anything but a regular file within the caller's limit. Every refusal closes the
 * descriptor if one is open, then throws a KvFileRefusal built by refused(), which carries a kind
 * callers can switch on and a resource message. ReadAll then reads from offset zero with pread
 * into a buffer sized from that fstat size, and grows it only when the file has grown since, never
 * past the limit.
 */
#include "host/files/KvInputFile.h"

#include "host/files/KvFileRefusal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Turns an errno value into the standard library's generic text for it, which ends the read
// messages.
std::string systemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// What a file that is not a regular file is, for the message.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    // Any file type not tested above gets this wording.
    return "not a regular file";
}

using Reason = KvFileRefusal::Reason;

// Wraps a resource message (id, fallback text, arguments) in the "File" category together with the
// refusal kind.
KvFileRefusal refused(Reason reason, int id, std::string_view fallback, KvValueList values) {
    return {reason, KvError::FromResource(id, fallback, "File", std::move(values))};
}

} // namespace

// The empty check comes first; for a NUL the message quotes only what precedes it, so for "a\0b"
// it shows "a", the part the system would have opened.
void KvInputFile::CheckPath(std::string_view path, std::string_view what) {
    if (path.empty()) {
        throw refused(Reason::BadPath, 8500, "?The %1% has no path", {std::string(what)});
    }
    if (path.find('\0') != std::string_view::npos) {
        throw refused(Reason::BadPath, 8501, "?The path of the %1% holds a NUL character: %2%",
                      {std::string(what), std::string(path.substr(0, path.find('\0')))});
    }
}

KvInputFile::KvInputFile(std::string_view path, std::uint64_t limit, std::string_view what)
    : path_(path), what_(what), limit_(limit) {
    CheckPath(path, what);
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        const int error = errno;
        // The open's errno picks the kind through FromSystemError: ENOENT becomes Missing, EACCES
        // becomes Denied.
        throw refused(KvFileRefusal::FromSystemError(error), 8502, "?Cannot read the %1% %2%: %3%",
                      {what_, path_, systemReason(error)});
    }
    struct stat status {};
    // fstat judges the file actually opened, so a path swapped for another after the open cannot
    // change what is checked.
    if (::fstat(fd_, &status) != 0) {
        const int error = errno;
        ::close(fd_);
        throw refused(KvFileRefusal::FromSystemError(error), 8502, "?Cannot read the %1% %2%: %3%",
                      {what_, path_, systemReason(error)});
    }
    // A folder, pipe or device is closed here before any read, so nothing waits on it.
    if (!S_ISREG(status.st_mode)) {
        ::close(fd_);
        throw refused(Reason::NotAFile, 8503, "?The %1% %2% is %3%, not a file",
                      {what_, path_, kindOf(status.st_mode)});
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
    // The size is judged before any buffer exists, so an oversized file never has memory set aside
    // for it.
    if (size_ > limit_) {
        ::close(fd_);
        throw refused(
            Reason::TooLarge, 8504, "?The %1% %2% has %3% bytes, more than the limit of %4%",
            {what_, path_, static_cast<std::int64_t>(size_), static_cast<std::int64_t>(limit_)});
    }
    // Reads of a regular file never block; the flag only kept the open from waiting.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

KvInputFile::~KvInputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Reads until pread reports end of file rather than trusting the opening size, so a file that
// shrank is returned cut short and one that grew is read whole, up to the limit.
std::string KvInputFile::ReadAll() {
    std::string bytes;
    // Sized from fstat, so an unchanged file fills the buffer and then needs only the one-byte
    // probe to confirm its end.
    bytes.resize(static_cast<std::size_t>(size_));
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            // The file may have grown since it was opened. A byte more tells, so the buffer
            // grows only for a file that did: a data file is read at twice its size otherwise.
            char probe = 0;
            // The probe reads exactly one byte at the current end; zero bytes means the file ended
            // where fstat said it would.
            const ssize_t more = ::pread(fd_, &probe, 1, static_cast<off_t>(done));
            if (more < 0 && errno == EINTR) {
                continue;
            }
            if (more < 0) {
                throw refused(Reason::Unreadable, 8502, "?Cannot read the %1% %2%: %3%",
                              {what_, path_, systemReason(errno)});
            }
            if (more == 0) {
                break;
            }
            // The probed byte would be byte done+1; with done already at the limit, that byte is
            // one too many.
            if (done >= limit_) {
                throw refused(Reason::TooLarge, 8504,
                              "?The %1% %2% has %3% bytes, more than the limit of %4%",
                              {what_, path_, static_cast<std::int64_t>(done + 1),
                               static_cast<std::int64_t>(limit_)});
            }
            // For a 100-byte file that grew, the buffer becomes min(limit, 100*2+4096) = 4296
            // bytes and the probe byte is stored at index 100; since done is below the limit, the
            // new size always leaves room for it.
            bytes.resize(std::min<std::uint64_t>(limit_, bytes.size() * 2 + 4096));
            bytes[done++] = probe;
            continue;
        }
        // pread reads at the explicit offset done and leaves the descriptor's own offset alone; a
        // short count simply loops for the rest.
        const ssize_t got =
            ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw refused(Reason::Unreadable, 8502, "?Cannot read the %1% %2%: %3%",
                          {what_, path_, systemReason(errno)});
        }
        // End of file before the buffer is full means the file shrank; the final resize trims the
        // buffer to what was read.
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}
