// Persistence: the byte streams and structured storages an object is saved to (IStream,
// IStorage), the named-value bag of text-based containers (IPropertyBag, with IErrorLog for
// what went wrong while reading), and the interfaces through which an object saves and loads
// itself to each of them (IPersistStreamInit, IPersistStorage, IPersistPropertyBag).
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

struct LARGE_INTEGER {
    LONGLONG QuadPart;
};
struct ULARGE_INTEGER {
    ULONGLONG QuadPart;
};
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// Access modes of streams and storages (STGM_*): one access, one sharing mode, flags.
inline constexpr DWORD STGM_READ = 0x00000000;
inline constexpr DWORD STGM_WRITE = 0x00000001;
inline constexpr DWORD STGM_READWRITE = 0x00000002;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
inline constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
inline constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
inline constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
inline constexpr DWORD STGM_CREATE = 0x00001000;
inline constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
inline constexpr DWORD STGM_DIRECT = 0x00000000;
inline constexpr DWORD STGM_TRANSACTED = 0x00010000;

// Commit flags.
inline constexpr DWORD STGC_DEFAULT = 0;
inline constexpr DWORD STGC_OVERWRITE = 1;

// Seek origins.
inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

// What Stat reports. With STATFLAG_DEFAULT pwcsName is a name from CoTaskMemAlloc that the
// caller frees; with STATFLAG_NONAME it is null.
inline constexpr DWORD STATFLAG_DEFAULT = 0;
inline constexpr DWORD STATFLAG_NONAME = 1;
inline constexpr DWORD STGTY_STORAGE = 1;
inline constexpr DWORD STGTY_STREAM = 2;

struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

struct ISequentialStream : IUnknown {
    static constexpr const IID& kIid = IID_ISequentialStream;

    // Up to `size` bytes from the current position; *read (when given) says how many came,
    // fewer at the end of the stream.
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    // Writes at the current position, growing the stream as needed.
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    static constexpr const IID& kIid = IID_IStream;

    // Moves the position by `move` from `origin` (STREAM_SEEK_*); the position may pass the
    // end, but not the start (STG_E_INVALIDFUNCTION).
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
    // Copies up to `size` bytes from this stream's position to `target`'s.
    virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                           ULARGE_INTEGER* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD lockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD lockType) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
    // A second position over the same bytes.
    virtual HRESULT Clone(IStream** out) = 0;

protected:
    ~IStream() = default;
};

// A structured storage: a directory of named streams and sub-storages. It declares the
// members persistence uses.
struct IStorage : IUnknown {
    static constexpr const IID& kIid = IID_IStorage;

    // STG_E_FILEALREADYEXISTS for an existing name unless `mode` has STGM_CREATE.
    virtual HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                 IStream** out) = 0;
    // STG_E_FILENOTFOUND when there is no stream of that name.
    virtual HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2,
                               IStream** out) = 0;
    virtual HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                  IStorage** out) = 0;
    virtual HRESULT OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, LPOLESTR* exclude,
                                DWORD reserved, IStorage** out) = 0;
    // Makes the changes durable (written to the file behind the storage).
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT DestroyElement(LPCOLESTR name) = 0;
    virtual HRESULT RenameElement(LPCOLESTR oldName, LPCOLESTR newName) = 0;
    virtual HRESULT SetClass(REFCLSID clsid) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;

protected:
    ~IStorage() = default;
};

struct IErrorLog : IUnknown {
    static constexpr const IID& kIid = IID_IErrorLog;

    // Records that property `propertyName` could not be read, and why.
    virtual HRESULT AddError(LPCOLESTR propertyName, EXCEPINFO* info) = 0;

protected:
    ~IErrorLog() = default;
};

struct IPropertyBag : IUnknown {
    static constexpr const IID& kIid = IID_IPropertyBag;

    // Reads property `name` into *value. When value->vt is not VT_EMPTY on entry it is the
    // type the caller wants, and the bag converts to it. E_INVALIDARG when the bag has no
    // such property; failures are also reported to `log` when given.
    virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
    virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;

protected:
    ~IPropertyBag() = default;
};

struct IPersist : IUnknown {
    static constexpr const IID& kIid = IID_IPersist;

    // The class that can load what this object saves.
    virtual HRESULT GetClassID(CLSID* clsid) = 0;

protected:
    ~IPersist() = default;
};

struct IPersistStream : IPersist {
    static constexpr const IID& kIid = IID_IPersistStream;

    // S_OK when there are changes since the last save, else S_FALSE.
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;

protected:
    ~IPersistStream() = default;
};

struct IPersistStreamInit : IPersist {
    static constexpr const IID& kIid = IID_IPersistStreamInit;

    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
    // Puts a fresh object in its initial state instead of loading one.
    virtual HRESULT InitNew() = 0;

protected:
    ~IPersistStreamInit() = default;
};

struct IPersistStorage : IPersist {
    static constexpr const IID& kIid = IID_IPersistStorage;

    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* storage) = 0;
    virtual HRESULT Load(IStorage* storage) = 0;
    virtual HRESULT Save(IStorage* storage, BOOL sameAsLoad) = 0;
    // The save is over; `storage` (when not null) is the one to use from now on.
    virtual HRESULT SaveCompleted(IStorage* storage) = 0;
    // Lets go of every storage and stream the object holds.
    virtual HRESULT HandsOffStorage() = 0;

protected:
    ~IPersistStorage() = default;
};

struct IPersistPropertyBag : IPersist {
    static constexpr const IID& kIid = IID_IPersistPropertyBag;

    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* bag, IErrorLog* log) = 0;
    virtual HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAllProperties) = 0;

protected:
    ~IPersistPropertyBag() = default;
};
