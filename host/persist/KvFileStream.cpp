/*
 * Serves one file as an IStream. Open gets a descriptor either for reading, through KvInputFile's
 * checks and size limit, or for writing, through open(2), and puts it in a shared File that closes
 * it once no stream uses it. Each KvFileStream has its own position and does all I/O with pread
 * and pwrite at that position, so clones share the file but not the seek pointer. errno values are
 * mapped to STG_E codes, and positions are capped well below off_t's range.
 */
#include "host/persist/KvFileStream.h"

#include "host/files/KvFileRefusal.h"
#include "host/files/KvInputFile.h"
#include "host/persist/KvPersistError.h"
#include "platform/com/TaskMem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Every position Seek sets and every end Write reaches is at most this, half of off_t's largest
// value.
constexpr ULONGLONG kMaxPosition = std::numeric_limits<off_t>::max() / 2;

// Missing paths become "not found" and permission, read-only or directory errors become "access
// denied". A full disk or an over-large file becomes "medium full". Every other errno, including
// one from a write, becomes STG_E_READFAULT.
HRESULT FromErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return STG_E_FILENOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return STG_E_ACCESSDENIED;
    case ENOSPC:
    case EFBIG:
        return STG_E_MEDIUMFULL;
    default:
        return STG_E_READFAULT;
    }
}

} // namespace

// A File is shared by a stream and all of its clones, so the descriptor is closed only after the
// last of them is released.
KvFileStream::File::~File() {
    if (fd >= 0) {
        ::close(fd);
    }
}

KvFileStream::KvFileStream(std::shared_ptr<File> file, ULONGLONG position) noexcept
    : file_(std::move(file)), position_(position) {}

// The low two mode bits are 0 for read, 1 for write and 2 for read-write, and 3 is refused.
// STGM_CREATE is refused together with read access, because creating needs a writable file.
HRESULT KvFileStream::Open(const std::string& path, DWORD mode, IStream** out,
                           std::uint64_t limit) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    DWORD access = mode & 0x3;
    if (access == 0x3) {
        return STG_E_INVALIDFLAG;
    }
    bool writable = access != STGM_READ;
    if ((mode & STGM_CREATE) != 0 && !writable) {
        return STG_E_INVALIDFLAG;
    }
    try {
        auto file = std::make_shared<File>();
        file->fd = writable ? OpenForWriting(path, mode) : OpenForReading(path, limit);
        // errno is read at once so that the message and the HRESULT describe the failed open.
        if (file->fd < 0) {
            int error = errno;
            return KvSetPersistErrorInfo(
                FromErrno(error), "cannot open " + path + ": " + std::strerror(error), IID_IStream);
        }
        file->writable = writable;
        file->path = path;
        *out = new KvFileStream(std::move(file), 0);
        return S_OK;
    } catch (const KvFileRefusal& refusal) {
        return KvSetFileRefusalInfo(refusal, IID_IStream);
    } catch (const std::bad_alloc&) {
        return KvSetPersistErrorInfo(E_OUTOFMEMORY, KvPersistError::OutOfMemory(path).what(),
                                     IID_IStream);
    }
}

// KvInputFile closes its own descriptor when it leaves scope, so a close-on-exec duplicate is
// returned instead. That duplicate is -1 with errno set when fcntl fails.
int KvFileStream::OpenForReading(const std::string& path, std::uint64_t limit) {
    KvInputFile input(path, limit, "saved control");
    return ::fcntl(input.Descriptor(), F_DUPFD_CLOEXEC, 0);
}

// Write-only maps to O_WRONLY and read-write to O_RDWR. Without STGM_CREATE the file must already
// exist, so ENOENT answers STG_E_FILENOTFOUND. With it, the file is created or truncated to empty,
// with 0666 masked by the umask.
int KvFileStream::OpenForWriting(const std::string& path, DWORD mode) {
    KvInputFile::CheckPath(path, "stream file");
    int flags = O_CLOEXEC | ((mode & 0x3) == STGM_WRITE ? O_WRONLY : O_RDWR);
    if ((mode & STGM_CREATE) != 0) {
        flags |= O_CREAT | O_TRUNC;
    }
    const int fd = ::open(path.c_str(), flags, 0666);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

HRESULT KvFileStream::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
        *object = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG KvFileStream::AddRef() {
    return ++refs_;
}

ULONG KvFileStream::Release() {
    ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

// Keeps calling pread until `size` bytes arrive, end of file or an error, and retries after EINTR.
// Stopping at end of file still answers S_OK, with *read below size.
HRESULT KvFileStream::Read(void* buffer, ULONG size, ULONG* read) {
    if (read != nullptr) {
        *read = 0;
    }
    if (buffer == nullptr && size != 0) {
        return STG_E_INVALIDPOINTER;
    }
    ULONG done = 0;
    while (done < size) {
        ssize_t n = ::pread(file_->fd, static_cast<char*>(buffer) + done, size - done,
                            static_cast<off_t>(position_));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return STG_E_READFAULT;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<ULONG>(n);
        position_ += static_cast<ULONGLONG>(n);
    }
    if (read != nullptr) {
        *read = done;
    }
    return S_OK;
}

// The bound is checked before any byte is written. For example, a position equal to kMaxPosition
// with size 1 answers STG_E_MEDIUMFULL at once. *written is updated after each pwrite, so a later
// failure still reports the bytes that reached the file.
HRESULT KvFileStream::Write(const void* buffer, ULONG size, ULONG* written) {
    if (written != nullptr) {
        *written = 0;
    }
    if (buffer == nullptr && size != 0) {
        return STG_E_INVALIDPOINTER;
    }
    if (!file_->writable) {
        return STG_E_ACCESSDENIED;
    }
    if (position_ > kMaxPosition - size) {
        return STG_E_MEDIUMFULL;
    }
    ULONG done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(file_->fd, static_cast<const char*>(buffer) + done, size - done,
                             static_cast<off_t>(position_));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
        }
        done += static_cast<ULONG>(n);
        position_ += static_cast<ULONGLONG>(n);
        if (written != nullptr) {
            *written = done;
        }
    }
    return S_OK;
}

// STREAM_SEEK_END takes the file's size at this moment, which includes writes made through clones.
// Moving past the end is allowed, and a later pwrite there extends the file. For example, from
// position 100 a STREAM_SEEK_CUR move of -150 gives -50 and is refused, and the position stays
// 100.
HRESULT KvFileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
    LONGLONG base = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<LONGLONG>(position_);
        break;
    case STREAM_SEEK_END: {
        struct stat info {};
        if (::fstat(file_->fd, &info) != 0) {
            return STG_E_READFAULT;
        }
        base = info.st_size;
        break;
    }
    default:
        return STG_E_INVALIDFUNCTION;
    }
    auto limit = static_cast<LONGLONG>(kMaxPosition);
    if (move.QuadPart > limit || move.QuadPart < -limit) {
        return STG_E_INVALIDFUNCTION;
    }
    LONGLONG target = base + move.QuadPart;
    if (target < 0 || target > limit) {
        return STG_E_INVALIDFUNCTION;
    }
    position_ = static_cast<ULONGLONG>(target);
    if (newPosition != nullptr) {
        newPosition->QuadPart = position_;
    }
    return S_OK;
}

// Grows or shrinks the file and leaves position_ unchanged. Any ftruncate failure is reported as
// STG_E_MEDIUMFULL.
HRESULT KvFileStream::SetSize(ULARGE_INTEGER size) {
    if (!file_->writable) {
        return STG_E_ACCESSDENIED;
    }
    if (size.QuadPart > kMaxPosition) {
        return STG_E_MEDIUMFULL;
    }
    if (::ftruncate(file_->fd, static_cast<off_t>(size.QuadPart)) != 0) {
        return STG_E_MEDIUMFULL;
    }
    return S_OK;
}

// Copies in 64 KiB chunks through this stream's Read, so its position advances. For size 100000,
// the reads are 65536 and then 34464 bytes. The copy stops at end of file or at the first failure,
// and the totals so far are reported either way. A target that takes fewer bytes than it is given
// without failing leaves *written below *read.
HRESULT KvFileStream::CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                             ULARGE_INTEGER* written) {
    if (target == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    ULONGLONG totalRead = 0;
    ULONGLONG totalWritten = 0;
    HRESULT hr = S_OK;
    try {
        std::vector<BYTE> chunk(64 * 1024);
        while (totalRead < size.QuadPart) {
            auto want =
                static_cast<ULONG>(std::min<ULONGLONG>(chunk.size(), size.QuadPart - totalRead));
            ULONG got = 0;
            hr = Read(chunk.data(), want, &got);
            if (FAILED(hr) || got == 0) {
                break;
            }
            totalRead += got;
            ULONG put = 0;
            hr = target->Write(chunk.data(), got, &put);
            totalWritten += put;
            if (FAILED(hr)) {
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    if (read != nullptr) {
        read->QuadPart = totalRead;
    }
    if (written != nullptr) {
        written->QuadPart = totalWritten;
    }
    return hr;
}

// fsync runs only for writable streams. EINVAL, which means the descriptor cannot be synced, is
// not treated as a failure.
HRESULT KvFileStream::Commit(DWORD) {
    if (file_->writable && ::fsync(file_->fd) != 0 && errno != EINVAL) {
        return STG_E_WRITEFAULT;
    }
    return S_OK;
}

// Writes go straight to the file and nothing is buffered, so there is nothing to revert.
HRESULT KvFileStream::Revert() {
    return S_OK;
}

HRESULT KvFileStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

HRESULT KvFileStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

// The size comes from fstat at the time of the call. The name is the path given to Open, copied as
// UTF-16 with its terminator into CoTaskMemAlloc memory that the receiver frees.
HRESULT KvFileStream::Stat(STATSTG* stat, DWORD flags) {
    if (stat == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    *stat = STATSTG{};
    struct stat info {};
    if (::fstat(file_->fd, &info) != 0) {
        return STG_E_READFAULT;
    }
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = static_cast<ULONGLONG>(info.st_size);
    stat->grfMode = file_->writable ? STGM_READWRITE : STGM_READ;
    if ((flags & STATFLAG_NONAME) == 0) {
        std::u16string name = Utf8ToUtf16(file_->path);
        std::size_t bytes = (name.size() + 1) * sizeof(char16_t);
        auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        if (copy == nullptr) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        std::memcpy(copy, name.c_str(), bytes);
        stat->pwcsName = copy;
    }
    return S_OK;
}

// The clone shares the File, which keeps the descriptor open, and starts at this stream's current
// position. After that, the two positions move independently.
HRESULT KvFileStream::Clone(IStream** out) {
    if (out == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    *out = new (std::nothrow) KvFileStream(file_, position_);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}
