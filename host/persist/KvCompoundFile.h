// KvCompoundFile: what an OLE2 compound file (the structured storage format) holds, read from
// its bytes with every number checked before it is used, so that a damaged or hostile file
// is refused with a reason and never makes the reader allocate, loop or recurse by a size it
// names. The cost is in proportion to the file:
// - the directory is walked once, without recursion, and each entry is reached at most once;
// - the streams together must fit in the sectors the file has, so no two can share sectors
//   to multiply what a reader of every stream reads;
// - a stream's bytes are read only when asked for (Read), and every chain is followed for
//   exactly the sectors its size needs.
// Sectors of 2^7 to 2^16 bytes are read (the format's 512 and 4096 among them).
#pragma once

#include "platform/com/Guid.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class KvCompoundFile {
public:
    struct Entry {
        std::u16string name;
        bool storage = false;
        CLSID clsid{};
        std::uint64_t size = 0;
        std::uint32_t start = 0;
        // The entries of a storage, as indices for At.
        std::vector<std::uint32_t> children;
    };

    // Reads the header, the allocation tables and the directory of `bytes`. Throws
    // KvPersistError: STG_E_INVALIDHEADER for bytes that are not a compound file,
    // KV_E_PERSIST_CORRUPT with the reason for a damaged one.
    explicit KvCompoundFile(std::string bytes);

    // Deeper trees than this are a corrupted directory, not a control's storage.
    static constexpr int kMaxDepth = 32;

    const Entry& Root() const noexcept { return entries_.front(); }
    const Entry& At(std::uint32_t index) const { return entries_.at(index); }
    // The bytes of a stream entry. Throws KvPersistError (KV_E_PERSIST_CORRUPT) when its
    // sectors do not hold its size.
    std::string Read(const Entry& stream) const;

private:
    std::uint16_t u16(std::uint64_t at) const;
    std::uint32_t u32(std::uint64_t at) const;
    std::uint64_t sectorOffset(std::uint32_t sector) const;
    // Where directory entry `slot` starts, for the directory's sectors `directory`.
    std::uint64_t slotOffset(const std::vector<std::uint32_t>& directory, std::uint32_t slot) const;
    void readAllocationTable();
    std::vector<std::uint32_t> fatSectors() const;
    // The sectors of the chain from `start` through `table`, each below `limit`: exactly
    // `length` of them, or with `length` 0 all up to the end mark.
    std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                     std::uint64_t limit, std::uint64_t length,
                                     std::string_view what) const;
    void readDirectory();
    Entry readEntry(const std::vector<std::uint32_t>& directory, std::uint32_t slot) const;
    void checkClaims() const;
    void readMiniStream();

    std::string bytes_;
    unsigned sectorShift_ = 9;
    unsigned miniShift_ = 6;
    std::uint64_t headerSize_ = 512;
    std::uint64_t sectorCount_ = 0;
    std::uint32_t cutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    // The sectors of the mini stream (the root entry's stream), in order.
    std::vector<std::uint32_t> miniStream_;
    std::vector<Entry> entries_;
};
