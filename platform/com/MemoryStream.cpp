/*
 * Implements MemoryStream. The bytes live in a shared Buffer with its own mutex, and each stream
 * holds a shared_ptr to that buffer plus a position of its own, so Clone gives a second view of
 * the same bytes. Every access to bytes or position takes the buffer's mutex. Write and SetSize
 * grow the vector up to kMaxSize. Reading past the end yields fewer bytes rather than an error.
 * Create wraps a vector, and Contents copies one back out.
 */
#include "platform/com/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

// The size no stream grows past; a request beyond it fails as a full medium.
constexpr ULONGLONG kMaxSize = std::numeric_limits<std::ptrdiff_t>::max() / 2;

} // namespace

MemoryStream::MemoryStream(std::shared_ptr<Buffer> buffer, ULONGLONG position) noexcept
    : buffer_(std::move(buffer)), position_(position) {}

HRESULT MemoryStream::Create(std::vector<BYTE> bytes, IStream** out) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    // A bad_alloc from make_shared or from the throwing new becomes E_OUTOFMEMORY, and *out stays
    // null.
    try {
        auto buffer = std::make_shared<Buffer>();
        buffer->bytes = std::move(bytes);
        *out = new MemoryStream(std::move(buffer), 0);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT MemoryStream::Contents(IStream* stream, std::vector<BYTE>& bytes) {
    // dynamic_cast yields null for any IStream that is not a MemoryStream, which gives
    // E_INVALIDARG.
    auto* memory = dynamic_cast<MemoryStream*>(stream);
    if (memory == nullptr) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(memory->buffer_->mutex);
    // The copy is taken under the lock, so a Write through a clone cannot resize the vector in the
    // middle of it.
    bytes = memory->buffer_->bytes;
    return S_OK;
}

HRESULT MemoryStream::QueryInterface(REFIID iid, void** object) {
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

ULONG MemoryStream::AddRef() {
    return ++refs_;
}

ULONG MemoryStream::Release() {
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT MemoryStream::Read(void* buffer, ULONG size, ULONG* read) {
    if (read != nullptr) {
        *read = 0;
    }
    if (buffer == nullptr && size != 0) {
        return STG_E_INVALIDPOINTER;
    }
    std::lock_guard lock(buffer_->mutex);
    const std::vector<BYTE>& bytes = buffer_->bytes;
    // Seek and SetSize can leave the position past the end. Then left is 0, and Read returns S_OK
    // with 0 bytes.
    const ULONGLONG left = position_ < bytes.size() ? bytes.size() - position_ : 0;
    const auto n = static_cast<ULONG>(std::min<ULONGLONG>(size, left));
    if (n != 0) {
        std::memcpy(buffer, bytes.data() + position_, n);
    }
    position_ += n;
    if (read != nullptr) {
        *read = n;
    }
    return S_OK;
}

HRESULT MemoryStream::Write(const void* buffer, ULONG size, ULONG* written) {
    if (written != nullptr) {
        *written = 0;
    }
    if (buffer == nullptr && size != 0) {
        return STG_E_INVALIDPOINTER;
    }
    std::lock_guard lock(buffer_->mutex);
    std::vector<BYTE>& bytes = buffer_->bytes;
    // The check subtracts rather than adds, so position_ + size is formed only once it is known to
    // stay within kMaxSize.
    if (position_ > kMaxSize - size) {
        return STG_E_MEDIUMFULL;
    }
    const ULONGLONG end = position_ + size;
    try {
        // Writing past the end fills the gap with zero bytes. For example, with 4 bytes and
        // position 10, writing 2 bytes grows the vector to 12, and bytes 4 to 9 become zero.
        if (end > bytes.size()) {
            bytes.resize(static_cast<std::size_t>(end));
        }
    } catch (const std::bad_alloc&) {
        // When allocation fails, nothing is written and the position does not move.
        return STG_E_MEDIUMFULL;
    }
    if (size != 0) {
        std::memcpy(bytes.data() + position_, buffer, size);
    }
    position_ = end;
    if (written != nullptr) {
        *written = size;
    }
    return S_OK;
}

HRESULT MemoryStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
    std::lock_guard lock(buffer_->mutex);
    LONGLONG base = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<LONGLONG>(position_);
        break;
    case STREAM_SEEK_END:
        base = static_cast<LONGLONG>(buffer_->bytes.size());
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    // Both terms are at most kMaxSize in size, so the sum cannot overflow unless `move` is
    // extreme; that case is checked first.
    if (move.QuadPart > static_cast<LONGLONG>(kMaxSize) ||
        move.QuadPart < -static_cast<LONGLONG>(kMaxSize)) {
        return STG_E_INVALIDFUNCTION;
    }
    const LONGLONG target = base + move.QuadPart;
    // Seeking past the end is allowed, but a negative target is not. For example, SEEK_CUR by -5
    // from position 3 gives -2, which is rejected with the position unchanged.
    if (target < 0 || static_cast<ULONGLONG>(target) > kMaxSize) {
        return STG_E_INVALIDFUNCTION;
    }
    position_ = static_cast<ULONGLONG>(target);
    if (newPosition != nullptr) {
        newPosition->QuadPart = position_;
    }
    return S_OK;
}

// The position is not touched, so shrinking can leave it past the end. Read and Write handle that
// case as shown above.
HRESULT MemoryStream::SetSize(ULARGE_INTEGER size) {
    if (size.QuadPart > kMaxSize) {
        return STG_E_MEDIUMFULL;
    }
    std::lock_guard lock(buffer_->mutex);
    try {
        buffer_->bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return STG_E_MEDIUMFULL;
    }
    return S_OK;
}

HRESULT MemoryStream::CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                             ULARGE_INTEGER* written) {
    if (read != nullptr) {
        read->QuadPart = 0;
    }
    if (written != nullptr) {
        written->QuadPart = 0;
    }
    if (target == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    // Taken out under the lock and written without it: `target` may be a clone of this
    // stream and share its lock.
    std::vector<BYTE> chunk;
    {
        std::lock_guard lock(buffer_->mutex);
        const std::vector<BYTE>& bytes = buffer_->bytes;
        const ULONGLONG left = position_ < bytes.size() ? bytes.size() - position_ : 0;
        // The count is capped at the ULONG maximum because target->Write takes a ULONG. A larger
        // request copies only that much, and read reports it.
        const ULONGLONG n = std::min<ULONGLONG>({size.QuadPart, left, ULONG{0xFFFFFFFF}});
        try {
            chunk.assign(bytes.begin() + static_cast<std::ptrdiff_t>(position_),
                         bytes.begin() + static_cast<std::ptrdiff_t>(position_ + n));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // The position advances by the bytes taken, even if target's Write then fails or writes
        // fewer of them.
        position_ += n;
    }
    if (read != nullptr) {
        read->QuadPart = chunk.size();
    }
    ULONG done = 0;
    const HRESULT hr = target->Write(chunk.data(), static_cast<ULONG>(chunk.size()), &done);
    if (written != nullptr) {
        written->QuadPart = done;
    }
    return hr;
}

HRESULT MemoryStream::Commit(DWORD) {
    return S_OK;
}

HRESULT MemoryStream::Revert() {
    return S_OK;
}

HRESULT MemoryStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

HRESULT MemoryStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

HRESULT MemoryStream::Stat(STATSTG* stat, DWORD) {
    if (stat == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    std::lock_guard lock(buffer_->mutex);
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = buffer_->bytes.size();
    stat->grfMode = STGM_READWRITE;
    return S_OK;
}

HRESULT MemoryStream::Clone(IStream** out) {
    if (out == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    std::lock_guard lock(buffer_->mutex);
    *out = new (std::nothrow) MemoryStream(buffer_, position_);
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}
