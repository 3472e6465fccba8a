/*
 * Keeps an IStorage tree in memory. Open and OpenMemory parse a compound file's bytes once with
 * KvCompoundFile, and ReadTree then builds one KvCompoundStorage per storage entry; all of them
 * share that parsed file through a shared_ptr, so a stream's bytes are read only when it is first
 * opened. Each element in a storage's map is a nested storage, a MemoryStream whose bytes are in
 * memory, or only a directory index into the source file. Edits change only the maps. A Commit on
 * the root that has a path serializes the whole tree through libgsf into a KvAtomicFile.
 */
#include "host/persist/KvCompoundStorage.h"

#include "host/base/KvError.h"
#include "host/files/KvAtomicFile.h"
#include "host/files/KvFileRefusal.h"
#include "host/files/KvInputFile.h"
#include "host/persist/KvCompoundFile.h"
#include "host/persist/KvGsfLog.h"
#include "host/persist/KvPersistError.h"
#include "host/persist/KvPersistUtf8.h"
#include "platform/com/MemoryStream.h"
#include "platform/com/TaskMem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

// Owns one GObject reference.
template <class T>
class GRef {
public:
    // Takes over a reference the caller already owns and does not add one, so each object given
    // here is unreffed exactly once when the GRef goes.
    explicit GRef(T* object) noexcept : object_(object) {}
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    ~GRef() {
        if (object_ != nullptr) {
            g_object_unref(object_);
        }
    }
    T* get() const noexcept { return object_; }
    // Hands the reference out without unreffing it, and leaves the destructor nothing to do.
    T* release() noexcept { return std::exchange(object_, nullptr); }

private:
    T* object_;
};

bool IsElementName(std::u16string_view name) {
    if (name.empty() || name.size() > 31) {
        return false;
    }
    return name.find_first_of(u"/\\:!") == std::u16string_view::npos;
}

// Lays the CLSID out as it is stored in a compound file: Data1, Data2 and Data3 low byte first,
// then Data4 unchanged. For example, Data1 0x11223344 becomes the bytes 44 33 22 11.
void ClsidToBytes(const CLSID& clsid, guint8 bytes[16]) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<guint8>(clsid.Data1 >> (8 * i));
    }
    for (int i = 0; i < 2; ++i) {
        bytes[4 + i] = static_cast<guint8>(clsid.Data2 >> (8 * i));
        bytes[6 + i] = static_cast<guint8>(clsid.Data3 >> (8 * i));
    }
    std::memcpy(bytes + 8, clsid.Data4, 8);
}

// Returns a NUL-terminated copy in CoTaskMemAlloc memory, which the STATSTG's receiver frees.
// Returns nullptr when the allocation fails.
LPOLESTR TaskString(std::u16string_view text) {
    std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (copy != nullptr) {
        std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
        copy[text.size()] = u'\0';
    }
    return copy;
}

} // namespace

KvCompoundStorage::KvCompoundStorage(std::u16string name, bool writable)
    : name_(std::move(name)), writable_(writable) {}

// Only the path is checked here, and nothing touches the disk until Commit, so a target that does
// not exist yet is accepted. The new root is writable and takes the path as its name.
HRESULT KvCompoundStorage::Create(const std::string& path, IStorage** out) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    try {
        KvInputFile::CheckPath(path, "storage file");
        auto* storage = new KvCompoundStorage(Utf8ToUtf16(path), true);
        storage->path_ = path;
        *out = storage;
        return S_OK;
    } catch (const KvFileRefusal& refusal) {
        return KvSetFileRefusalInfo(refusal, IID_IStorage);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// The low two mode bits are 0 for read, 1 for write and 2 for read-write. Write-only and the value
// 3 are refused, so the file is read in both cases that remain.
HRESULT KvCompoundStorage::Open(const std::string& path, DWORD mode, IStorage** out,
                                std::uint64_t limit) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    DWORD access = mode & 0x3;
    if (access == STGM_WRITE || access == 0x3) {
        return STG_E_INVALIDFLAG;
    }
    try {
        KvInputFile file(path, limit, "saved control");
        HRESULT hr = Read(file.ReadAll(), path, access == STGM_READWRITE, out);
        // Read builds a nameless root with no path. The path is set only on success, and it gives
        // Commit its target, although a read-only root still refuses Commit through writable_.
        if (SUCCEEDED(hr)) {
            auto* storage = static_cast<KvCompoundStorage*>(*out);
            storage->path_ = path;
            storage->name_ = Utf8ToUtf16(path);
        }
        return hr;
    } catch (const KvFileRefusal& refusal) {
        return KvSetFileRefusalInfo(refusal, IID_IStorage);
    } catch (const std::bad_alloc&) {
        return KvSetPersistErrorInfo(E_OUTOFMEMORY, KvPersistError::OutOfMemory(path).what(),
                                     IID_IStorage);
    }
}

// The bytes are copied, so the caller's span may go away once this returns. The storage is
// read-only and has no path.
HRESULT KvCompoundStorage::OpenMemory(std::span<const BYTE> bytes, IStorage** out) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    const std::string what = "the compound file";
    try {
        return Read(std::string(bytes.begin(), bytes.end()), what, false, out);
    } catch (const std::bad_alloc&) {
        return KvSetPersistErrorInfo(E_OUTOFMEMORY, KvPersistError::OutOfMemory(what).what(),
                                     IID_IStorage);
    }
}

// `what` prefixes every error message. KvPersistError from parsing and from ReadTree's duplicate
// check becomes error information carrying the failure's own HRESULT.
HRESULT KvCompoundStorage::Read(std::string bytes, const std::string& what, bool writable,
                                IStorage** out) {
    try {
        auto file = std::make_shared<const KvCompoundFile>(std::move(bytes));
        CComPtr<KvCompoundStorage> storage;
        // refs_ starts at 1 and Attach adds none, so the CComPtr owns the only reference. If
        // ReadTree throws, the partial tree is released; Detach hands that same reference to *out.
        storage.Attach(new KvCompoundStorage(u"", writable));
        storage->ReadTree(file, file->Root());
        *out = storage.Detach();
        return S_OK;
    } catch (const KvPersistError& failure) {
        return KvSetPersistErrorInfo(failure.Result(), what + ": " + failure.what(), IID_IStorage);
    } catch (const std::bad_alloc&) {
        return KvSetPersistErrorInfo(E_OUTOFMEMORY, KvPersistError::OutOfMemory(what).what(),
                                     IID_IStorage);
    }
}

// Every storage in the tree keeps the shared file, so streams can still be read from a child after
// the root is released. A stream element records only its entry index, and its bytes wait for
// Contents.
void KvCompoundStorage::ReadTree(const std::shared_ptr<const KvCompoundFile>& file,
                                 const KvCompoundFile::Entry& entry) {
    source_ = file;
    clsid_ = entry.clsid;
    for (const std::uint32_t index : entry.children) {
        const KvCompoundFile::Entry& child = file->At(index);
        Element element;
        if (child.storage) {
            // A child takes the parent's writable_, so a tree opened read-only refuses changes at
            // every level.
            element.storage.Attach(new KvCompoundStorage(child.name, writable_));
            element.storage->ReadTree(file, child);
        } else {
            element.entry = index;
        }
        // The map holds one element per name. A second child with the same name in one storage is
        // reported as corruption instead of silently replacing the first.
        if (!elements_.emplace(child.name, std::move(element)).second) {
            throw KvPersistError::FromResource(KV_E_PERSIST_CORRUPT, 8550,
                                               "?element %1% appears twice",
                                               {KvPersistUtf8::Encode(child.name)});
        }
    }
}

// A stream already in memory (created, or opened for changes) takes precedence over the file's
// copy. Otherwise the bytes are read from the source file, which throws KvPersistError for a
// damaged chain.
std::vector<BYTE> KvCompoundStorage::Contents(const Element& element) const {
    if (element.stream) {
        std::vector<BYTE> bytes;
        MemoryStream::Contents(element.stream, bytes);
        return bytes;
    }
    const std::string bytes = source_->Read(source_->At(element.entry));
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// The sink is the GsfOutfile for this storage: the root's MSOle outfile, or a child made with TRUE
// by gsf_outfile_new_child. Elements go out in map order, which sorts names by UTF-16 unit value.
void KvCompoundStorage::WriteTree(void* sink) const {
    auto* outfile = static_cast<GsfOutfile*>(sink);
    guint8 clsid[16];
    ClsidToBytes(clsid_, clsid);
    gsf_outfile_msole_set_class_id(reinterpret_cast<GsfOutfileMSOle*>(outfile), clsid);
    for (const auto& [name, element] : elements_) {
        std::string name8 = KvPersistUtf8::Encode(name);
        GRef<GsfOutput> child(
            gsf_outfile_new_child(outfile, name8.c_str(), element.storage ? TRUE : FALSE));
        if (child.get() == nullptr) {
            throw KvPersistError(STG_E_WRITEFAULT, "cannot add element " + name8);
        }
        if (element.storage) {
            element.storage->WriteTree(child.get());
        } else {
            const std::vector<BYTE> bytes = Contents(element);
            if (!gsf_output_write(child.get(), bytes.size(), bytes.data())) {
                throw KvPersistError(STG_E_WRITEFAULT, "cannot write stream " + name8);
            }
        }
        // Each child is closed before the loop moves on. Any libgsf failure throws
        // STG_E_WRITEFAULT with the element's UTF-8 name.
        if (!gsf_output_close(child.get())) {
            throw KvPersistError(STG_E_WRITEFAULT, "cannot write element " + name8);
        }
    }
}

// KvGsfLog gathers libgsf's messages so that Suffix can append them to the error text. A throw
// from WriteCompoundFile passes over file.Commit(), so the target is not replaced. Any other
// KvError is reported as STG_E_INVALIDNAME with its own message.
HRESULT KvCompoundStorage::WriteFile() const {
    const KvGsfLog log;
    try {
        KvAtomicFile file(path_);
        WriteCompoundFile(file);
        if (const std::error_code error = file.Commit()) {
            return KvSetPersistErrorInfo(
                STG_E_WRITEFAULT, "cannot write " + path_ + ": " + error.message() + log.Suffix(),
                IID_IStorage);
        }
        return S_OK;
    } catch (const KvPersistError& failure) {
        return KvSetPersistErrorInfo(failure.Result(), failure.what() + log.Suffix(), IID_IStorage);
    } catch (const KvError& error) {
        return KvSetPersistErrorInfo(STG_E_INVALIDNAME, error.Message(), IID_IStorage);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void KvCompoundStorage::WriteCompoundFile(KvAtomicFile& file) const {
    if (file.Descriptor() < 0) {
        // The temporary could not be made; the commit answers why.
        return;
    }
    // libgsf writes through a stdio stream of its own over the temporary file this object
    // created; closing the compound file closes that stream, not the file's own descriptor.
    const int descriptor = ::dup(file.Descriptor());
    FILE* stream = descriptor < 0 ? nullptr : ::fdopen(descriptor, "wb");
    if (stream == nullptr) {
        // errno is saved before close runs, because close could change it and the message must
        // name the dup or fdopen failure.
        const int error = errno;
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        throw KvPersistError(STG_E_WRITEFAULT,
                             "cannot write " + path_ + ": " + std::strerror(error));
    }
    GRef<GsfOutput> output(gsf_output_stdio_new_FILE(file.TemporaryPath().c_str(), stream, FALSE));
    GRef<GsfOutfile> outfile(gsf_outfile_msole_new(output.get()));
    if (outfile.get() == nullptr) {
        throw KvPersistError(STG_E_WRITEFAULT, "cannot start a compound file");
    }
    WriteTree(outfile.get());
    // The compound file is complete only once this close succeeds. If it fails, the throw means
    // WriteFile never commits the temporary.
    if (!gsf_output_close(reinterpret_cast<GsfOutput*>(outfile.get()))) {
        throw KvPersistError(STG_E_WRITEFAULT, "cannot write " + path_);
    }
}

// Only IUnknown and IStorage are answered, and both get the same IStorage pointer.
HRESULT KvCompoundStorage::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_IStorage) {
        *object = static_cast<IStorage*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG KvCompoundStorage::AddRef() {
    return ++refs_;
}

// When the count reaches zero the object is deleted, and with it the map's CComPtrs. Nested
// storages and streams that no caller still holds are released the same way.
ULONG KvCompoundStorage::Release() {
    ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

// The mode matters only through STGM_CREATE, which replaces an existing element of that name,
// stream or storage alike; without it an existing name fails. The map keeps the MemoryStream and
// the caller gets a Clone of it, which under IStream's contract shares the bytes but not the seek
// pointer. The map entry is replaced only after Clone succeeds.
HRESULT KvCompoundStorage::CreateStream(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStream** out) {
    if (name == nullptr || out == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    *out = nullptr;
    if (!writable_) {
        return STG_E_ACCESSDENIED;
    }
    if (!IsElementName(name)) {
        return STG_E_INVALIDNAME;
    }
    try {
        auto found = elements_.find(name);
        if (found != elements_.end() && (mode & STGM_CREATE) == 0) {
            return STG_E_FILEALREADYEXISTS;
        }
        Element element;
        HRESULT hr = MemoryStream::Create(&element.stream);
        if (FAILED(hr)) {
            return hr;
        }
        hr = element.stream->Clone(out);
        if (FAILED(hr)) {
            return hr;
        }
        elements_[name] = std::move(element);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

// The name is only looked up, not checked with IsElementName, so an invalid name answers
// STG_E_FILENOTFOUND. A read-only storage accepts only STGM_READ access bits.
HRESULT KvCompoundStorage::OpenStream(LPCOLESTR name, void*, DWORD mode, DWORD, IStream** out) {
    if (name == nullptr || out == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    *out = nullptr;
    if (!writable_ && (mode & 0x3) != STGM_READ) {
        return STG_E_ACCESSDENIED;
    }
    auto found = elements_.find(name);
    if (found == elements_.end() || found->second.storage) {
        return STG_E_FILENOTFOUND;
    }
    Element& element = found->second;
    try {
        if (writable_) {
            // Opened for changes: the stream's bytes come out of the file once and stay.
            if (!element.stream) {
                const HRESULT hr = MemoryStream::Create(Contents(element), &element.stream);
                if (FAILED(hr)) {
                    return hr;
                }
            }
            return element.stream->Clone(out);
        }
        // When the storage is read-only, each open gets a fresh copy, so two opens share neither
        // bytes nor position.
        return MemoryStream::Create(Contents(element), out);
    } catch (const KvPersistError& failure) {
        return KvSetPersistErrorInfo(failure.Result(), failure.what(), IID_IStorage);
    } catch (const std::bad_alloc&) {
        return KvSetPersistErrorInfo(
            E_OUTOFMEMORY, KvPersistError::OutOfMemory("stream " + Utf16ToUtf8(name)).what(),
            IID_IStorage);
    }
}

// The new storage is always writable and has no path, so its own Commit writes nothing. Copying
// the CComPtr into the map adds the map's reference, and Detach hands the constructor's reference
// to the caller.
HRESULT KvCompoundStorage::CreateStorage(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStorage** out) {
    if (name == nullptr || out == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    *out = nullptr;
    if (!writable_) {
        return STG_E_ACCESSDENIED;
    }
    if (!IsElementName(name)) {
        return STG_E_INVALIDNAME;
    }
    try {
        auto found = elements_.find(name);
        if (found != elements_.end() && (mode & STGM_CREATE) == 0) {
            return STG_E_FILEALREADYEXISTS;
        }
        Element element;
        element.storage.Attach(new KvCompoundStorage(name, true));
        elements_[name] = element;
        *out = element.storage.Detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

// Returns the very object held in the map, not a copy, so changes made through it are written by
// the root's Commit.
HRESULT KvCompoundStorage::OpenStorage(LPCOLESTR name, IStorage*, DWORD mode, LPOLESTR*, DWORD,
                                       IStorage** out) {
    if (name == nullptr || out == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    *out = nullptr;
    if (!writable_ && (mode & 0x3) != STGM_READ) {
        return STG_E_ACCESSDENIED;
    }
    auto found = elements_.find(name);
    if (found == elements_.end() || !found->second.storage) {
        return STG_E_FILENOTFOUND;
    }
    *out = found->second.storage;
    (*out)->AddRef();
    return S_OK;
}

// Only a root from Create or Open has a path. A nested storage therefore answers S_OK without
// writing, and a storage from OpenMemory is read-only and answers STG_E_ACCESSDENIED.
HRESULT KvCompoundStorage::Commit(DWORD) {
    if (!writable_) {
        return STG_E_ACCESSDENIED;
    }
    return path_.empty() ? S_OK : WriteFile();
}

HRESULT KvCompoundStorage::Revert() {
    return STG_E_INVALIDFUNCTION;
}

// Erasing drops only the map's reference. A stream or storage a caller still holds stays alive but
// is no longer part of what Commit writes.
HRESULT KvCompoundStorage::DestroyElement(LPCOLESTR name) {
    if (name == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    if (!writable_) {
        return STG_E_ACCESSDENIED;
    }
    return elements_.erase(name) != 0 ? S_OK : STG_E_FILENOTFOUND;
}

// oldName is only looked up. Renaming a name to itself finds it in contains and answers
// STG_E_FILEALREADYEXISTS.
HRESULT KvCompoundStorage::RenameElement(LPCOLESTR oldName, LPCOLESTR newName) {
    if (oldName == nullptr || newName == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    if (!writable_) {
        return STG_E_ACCESSDENIED;
    }
    if (!IsElementName(newName)) {
        return STG_E_INVALIDNAME;
    }
    auto found = elements_.find(oldName);
    if (found == elements_.end()) {
        return STG_E_FILENOTFOUND;
    }
    if (elements_.contains(newName)) {
        return STG_E_FILEALREADYEXISTS;
    }
    try {
        // extract and insert move the map node with its Element inside, so the stream or storage
        // under the old name is kept unchanged under the new one.
        auto node = elements_.extract(found);
        node.key() = newName;
        elements_.insert(std::move(node));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

HRESULT KvCompoundStorage::SetClass(REFCLSID clsid) {
    if (!writable_) {
        return STG_E_ACCESSDENIED;
    }
    // WriteTree writes this value into the compound file through ClsidToBytes.
    clsid_ = clsid;
    return S_OK;
}

// Only type, mode, clsid and name are filled, and size and times stay zero. The name is the path
// for an opened or created root, the element name for a nested storage, and empty for one from
// OpenMemory.
HRESULT KvCompoundStorage::Stat(STATSTG* stat, DWORD flags) {
    if (stat == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    *stat = STATSTG{};
    stat->type = STGTY_STORAGE;
    stat->grfMode = writable_ ? STGM_READWRITE : STGM_READ;
    stat->clsid = clsid_;
    if ((flags & STATFLAG_NONAME) == 0) {
        stat->pwcsName = TaskString(name_);
        if (stat->pwcsName == nullptr) {
            return STG_E_INSUFFICIENTMEMORY;
        }
    }
    return S_OK;
}
