// KvCompoundStorage: an IStorage kept in memory, read from OLE2 compound files (the
// structured storage format) by KvCompoundFile and written to them through libgsf. It holds
// streams and nested storages by name; a stream handed out is a MemoryStream over the
// element's bytes. The reading is our own because libgsf's reader sizes allocations by numbers
// in the file, recurses along the directory and sorts it in time growing with the square of
// a storage's elements.
//
// Changes stay in memory until the root storage commits: Commit writes the whole tree to a
// new file beside the target and renames it over the target, so a failed save leaves the
// old file whole. A nested storage's Commit does nothing of its own (its changes reach the
// file with the root's). Element names are compared exactly (case matters), are 1 to 31
// UTF-16 units and hold none of / \ : !. Revert is not offered: to drop changes, release
// the storage without committing.
#pragma once

#include "host/files/KvInputFile.h"
#include "host/persist/KvCompoundFile.h"
#include "platform/com/Persist.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class KvAtomicFile;

class KvCompoundStorage final : public IStorage {
public:
    // A new empty storage whose Commit writes the compound file `path`; STG_E_INVALIDNAME for
    // a path that is empty or holds a NUL.
    static HRESULT Create(const std::string& path, IStorage** out) noexcept;
    // The storage in the compound file `path`. With STGM_READ the storage and its streams
    // refuse changes (STG_E_ACCESSDENIED) and the streams opened from them are copies; with
    // STGM_READWRITE Commit rewrites the file.
    // A file that is not a compound file: STG_E_INVALIDHEADER with error information.
    // Only a regular file of at most `limit` bytes is read (KvInputFile; a refused one answers
    // as KvSetFileRefusalInfo says), and a stream's bytes only when the stream is opened, so a
    // restore reads just the streams it needs.
    static HRESULT Open(const std::string& path, DWORD mode, IStorage** out,
                        std::uint64_t limit = KvInputFile::kSavedLimit) noexcept;
    // The storage in a compound file's bytes, read only.
    static HRESULT OpenMemory(std::span<const BYTE> bytes, IStorage** out) noexcept;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                         IStream** out) override;
    HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2,
                       IStream** out) override;
    HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                          IStorage** out) override;
    HRESULT OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, LPOLESTR* exclude,
                        DWORD reserved, IStorage** out) override;
    HRESULT Commit(DWORD flags) override;
    HRESULT Revert() override;
    HRESULT DestroyElement(LPCOLESTR name) override;
    HRESULT RenameElement(LPCOLESTR oldName, LPCOLESTR newName) override;
    HRESULT SetClass(REFCLSID clsid) override;
    HRESULT Stat(STATSTG* stat, DWORD flags) override;

private:
    // A stream is in memory (`stream`), or still only in the file read (`entry`).
    struct Element {
        CComPtr<IStream> stream;
        CComPtr<KvCompoundStorage> storage;
        std::uint32_t entry = 0;
    };

    KvCompoundStorage(std::u16string name, bool writable);
    ~KvCompoundStorage() = default;

    static HRESULT Read(std::string bytes, const std::string& what, bool writable, IStorage** out);
    void ReadTree(const std::shared_ptr<const KvCompoundFile>& file,
                  const KvCompoundFile::Entry& entry);
    // The bytes of a stream element. Throws KvPersistError for a damaged stream in the file.
    std::vector<BYTE> Contents(const Element& element) const;
    void WriteTree(void* outfile) const;
    HRESULT WriteFile() const;
    void WriteCompoundFile(KvAtomicFile& file) const;

    std::atomic<ULONG> refs_{1};
    std::u16string name_;
    // The file Commit writes; empty for a nested storage or one read from memory.
    std::string path_;
    bool writable_;
    CLSID clsid_{};
    std::map<std::u16string, Element> elements_;
    // The file this storage was read from, for the streams not read yet.
    std::shared_ptr<const KvCompoundFile> source_;
};
