// MemoryStream: an IStream over bytes in memory, for saving an object to a buffer and
// loading it back (tests, the script host, copying an object). Clones share the bytes and
// keep positions of their own. Every member may be called from any thread.
#pragma once

#include "platform/com/Persist.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class MemoryStream final : public IStream {
public:
    // A new stream (one reference) holding `bytes`, positioned at the start.
    static HRESULT Create(std::vector<BYTE> bytes, IStream** out) noexcept;
    static HRESULT Create(IStream** out) noexcept { return Create({}, out); }
    // The bytes of a stream made by Create, or E_INVALIDARG for any other stream.
    static HRESULT Contents(IStream* stream, std::vector<BYTE>& bytes);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT SetSize(ULARGE_INTEGER size) override;
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                   ULARGE_INTEGER* written) override;
    // Memory is always up to date: nothing to commit or revert.
    HRESULT Commit(DWORD flags) override;
    HRESULT Revert() override;
    // Regions cannot be locked in memory: STG_E_INVALIDFUNCTION.
    HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD lockType) override;
    HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD lockType) override;
    // A memory stream has no name: pwcsName is always null.
    HRESULT Stat(STATSTG* stat, DWORD flags) override;
    HRESULT Clone(IStream** out) override;

private:
    struct Buffer {
        std::mutex mutex;
        std::vector<BYTE> bytes;
    };

    MemoryStream(std::shared_ptr<Buffer> buffer, ULONGLONG position) noexcept;
    ~MemoryStream() = default;

    std::atomic<ULONG> refs_{1};
    std::shared_ptr<Buffer> buffer_;
    // Guarded by buffer_->mutex, like the bytes.
    ULONGLONG position_;
};
