// KvFileStream: an IStream over a file, to save a control's stream form to disk and load it
// back. Reads and writes go straight to the file at the stream's own position (pread and
// pwrite), so clones share the file and keep positions of their own. Commit flushes the
// file to disk; there is nothing to revert in this direct mode.
#pragma once

#include "host/files/KvInputFile.h"
#include "platform/com/Persist.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class KvFileStream final : public IStream {
public:
    // Opens `path`: STGM_READ for reading, only a regular file of at most `limit` bytes
    // (KvInputFile; a refused one answers as KvSetFileRefusalInfo says); STGM_WRITE or
    // STGM_READWRITE for writing, with STGM_CREATE making a new empty file (or emptying one)
    // and without it opening an existing one. Errors: STG_E_FILENOTFOUND,
    // STG_E_ACCESSDENIED, STG_E_INVALIDFLAG, STG_E_INVALIDNAME for a path with a NUL, with
    // error information naming the file.
    static HRESULT Open(const std::string& path, DWORD mode, IStream** out,
                        std::uint64_t limit = KvInputFile::kSavedLimit) noexcept;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
    // STG_E_ACCESSDENIED on a stream opened for reading.
    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT SetSize(ULARGE_INTEGER size) override;
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                   ULARGE_INTEGER* written) override;
    HRESULT Commit(DWORD flags) override;
    HRESULT Revert() override;
    // Region locks are not offered: STG_E_INVALIDFUNCTION.
    HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD lockType) override;
    HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD lockType) override;
    // The name is the file's path.
    HRESULT Stat(STATSTG* stat, DWORD flags) override;
    HRESULT Clone(IStream** out) override;

private:
    struct File {
        ~File();
        int fd = -1;
        bool writable = false;
        std::string path;
    };

    KvFileStream(std::shared_ptr<File> file, ULONGLONG position) noexcept;
    // A descriptor of `path`, or -1 with errno; a refused input file throws KvFileRefusal.
    static int OpenForReading(const std::string& path, std::uint64_t limit);
    static int OpenForWriting(const std::string& path, DWORD mode);
    ~KvFileStream() = default;

    std::atomic<ULONG> refs_{1};
    std::shared_ptr<File> file_;
    ULONGLONG position_;
};
