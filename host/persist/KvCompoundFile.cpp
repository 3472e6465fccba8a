/*
 * Parses a compound file held whole in memory into a flat list of directory entries, and reads
 * streams out of it on request. The constructor checks the signature and the sector sizes, then in
 * a fixed order: it reads the allocation table through the header's sector list and its
 * continuation sectors, walks the directory tree from the root entry, checks that the streams'
 * claimed sizes fit the sectors present, and loads the mini stream's sector list and the mini
 * allocation table. Each step relies on the earlier ones: the directory is found through the
 * allocation table, and the later steps use the root entry that readDirectory stores first. Read
 * then follows a stream's chain in either table, with every chain bounded so that a loop or an
 * out-of-range link throws KvPersistError instead of running on.
 */
#include "host/persist/KvCompoundFile.h"

#include "host/persist/KvPersistError.h"
#include "host/persist/KvPersistUtf8.h"

#include <algorithm>
#include <cstring>

namespace {

// Compared as exactly eight bytes; the string's closing NUL takes no part.
constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// The size test against this comes before any header field is read, because u16 and u32 read
// without bounds checks.
constexpr std::size_t kHeaderBytes = 512;

// Where the header keeps its numbers.
constexpr std::uint64_t kSectorShift = 0x1E;
constexpr std::uint64_t kMiniShift = 0x20;
constexpr std::uint64_t kFatCount = 0x2C;
constexpr std::uint64_t kDirectoryStart = 0x30;
constexpr std::uint64_t kCutoff = 0x38;
constexpr std::uint64_t kMiniFatStart = 0x3C;
constexpr std::uint64_t kDifatStart = 0x44;
constexpr std::uint64_t kDifatCount = 0x48;
constexpr std::uint64_t kHeaderDifat = 0x4C;
// The header holds up to 109 allocation-sector numbers from kHeaderDifat on: 0x4C + 109*4 = 0x200,
// the end of the 512-byte header.
constexpr std::uint64_t kHeaderDifatCount = 109;

// Where a directory entry keeps its fields.
constexpr unsigned kEntryShift = 7;
constexpr std::uint64_t kNameLength = 0x40;
constexpr std::uint64_t kType = 0x42;
constexpr std::uint64_t kLeft = 0x44;
constexpr std::uint64_t kRight = 0x48;
constexpr std::uint64_t kChild = 0x4C;
constexpr std::uint64_t kClsid = 0x50;
constexpr std::uint64_t kStart = 0x74;
constexpr std::uint64_t kSize = 0x78;
// The byte count includes the closing NUL, so a name holds at most 31 UTF-16 units.
constexpr unsigned kMaxNameBytes = 64;

constexpr unsigned char kStorage = 1;
constexpr unsigned char kStream = 2;
constexpr unsigned char kRootStorage = 5;

// kEndOfChain ends a chain whose length is not known in advance; kNoEntry marks an empty tree link
// and is what chain substitutes for a link beyond its table.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
// Sector numbers above this are marks, not sectors.
constexpr std::uint64_t kMaxSectors = 0xFFFFFFFAu;

// Ceiling division by a power of two: 1000 bytes at shift 9 gives 1000>>9 = 1, plus 1 for the
// 488-byte remainder, so 2 sectors.
std::uint64_t sectorsFor(std::uint64_t bytes, unsigned shift) {
    return (bytes >> shift) + ((bytes & ((std::uint64_t{1} << shift) - 1)) != 0 ? 1 : 0);
}

// Every structural fault found after the signature and size checks is reported as
// KV_E_PERSIST_CORRUPT with a resource text.
KvPersistError damaged(int textId, std::string_view fallback, KvValueList values = {}) {
    return KvPersistError::FromResource(KV_E_PERSIST_CORRUPT, textId, fallback, std::move(values));
}

KvPersistError brokenChain(std::string_view what) {
    return damaged(8543, "?the sector chain of %1% leads outside the file, ends early or loops",
                   {std::string(what)});
}

KvPersistError badEntry(std::uint32_t slot) {
    return damaged(8544,
                   "?directory entry %1% lies outside the directory, is reached twice or is of "
                   "no known kind",
                   {std::int64_t{slot}});
}

KvPersistError badName(std::uint32_t slot) {
    return damaged(8545, "?directory entry %1% has a malformed name", {std::int64_t{slot}});
}

std::string nameOf(const KvCompoundFile::Entry& entry) {
    return "stream " + KvPersistUtf8::Encode(entry.name);
}

} // namespace

KvCompoundFile::KvCompoundFile(std::string bytes) : bytes_(std::move(bytes)) {
    // The 512-byte minimum keeps every header offset read below, the last ending at 0x4C+109*4,
    // inside bytes_.
    if (bytes_.size() < kHeaderBytes || bytes_.compare(0, 8, kSignature, 8) != 0) {
        throw KvPersistError::FromResource(STG_E_INVALIDHEADER, 8540,
                                           "?it is not a compound file (it lacks the signature)");
    }
    sectorShift_ = u16(kSectorShift);
    miniShift_ = u16(kMiniShift);
    // A sector shift of at least 7 lets a sector hold at least one 128-byte directory entry and
    // keeps sectorShift_ - kEntryShift from going negative; the mini shift must lie from 6 up to
    // the sector shift.
    if (sectorShift_ < kEntryShift || sectorShift_ > 16 || miniShift_ < 6 ||
        miniShift_ > sectorShift_) {
        throw damaged(8541,
                      "?its sectors of 2^%1% bytes and mini sectors of 2^%2% bytes are not sizes "
                      "a compound file has",
                      {std::int64_t{sectorShift_}, std::int64_t{miniShift_}});
    }
    // The header fills the first sector: with 4096-byte sectors, sector 0 starts at 4096; with
    // 512-byte sectors, at 512.
    headerSize_ = std::max<std::uint64_t>(kHeaderBytes, std::uint64_t{1} << sectorShift_);
    if (bytes_.size() > headerSize_) {
        // Only whole sectors are counted, so each counted sector lies fully inside bytes_: 2148
        // bytes with 512-byte sectors gives (2148-512)>>9 = 3. The cap keeps any mark value out of
        // range.
        sectorCount_ = std::min((bytes_.size() - headerSize_) >> sectorShift_, kMaxSectors);
    }
    cutoff_ = u32(kCutoff);
    readAllocationTable();
    readDirectory();
    checkClaims();
    readMiniStream();
}

// Little-endian, with no bounds check; the caller must keep at+1 inside bytes_.
std::uint16_t KvCompoundFile::u16(std::uint64_t at) const {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes_.data()) + at;
    return static_cast<std::uint16_t>(data[0] | data[1] << 8);
}

std::uint32_t KvCompoundFile::u32(std::uint64_t at) const {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes_.data()) + at;
    return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

// Sector 3 at shift 9 starts at 512 + 3*512 = 2048.
std::uint64_t KvCompoundFile::sectorOffset(std::uint32_t sector) const {
    return headerSize_ + (std::uint64_t{sector} << sectorShift_);
}

// With 512-byte sectors there are four 128-byte entries per sector: slot 6 lies in directory[1],
// 256 bytes in.
std::uint64_t KvCompoundFile::slotOffset(const std::vector<std::uint32_t>& directory,
                                         std::uint32_t slot) const {
    const unsigned perSectorShift = sectorShift_ - kEntryShift;
    return sectorOffset(directory[slot >> perSectorShift]) +
           (std::uint64_t{slot & ((1u << perSectorShift) - 1)} << kEntryShift);
}

std::vector<std::uint32_t> KvCompoundFile::fatSectors() const {
    const std::uint64_t count = u32(kFatCount);
    const std::uint64_t difatCount = u32(kDifatCount);
    // Both counts are bounded by the sectors present before anything is reserved or followed.
    if (count > sectorCount_ || difatCount > sectorCount_) {
        throw damaged(8542, "?its header lists %1% allocation sectors, but it holds %2% sectors",
                      {static_cast<std::int64_t>(std::max(count, difatCount)),
                       static_cast<std::int64_t>(sectorCount_)});
    }
    std::vector<std::uint32_t> sectors;
    sectors.reserve(count);
    for (std::uint64_t i = 0; i < std::min(count, kHeaderDifatCount); ++i) {
        sectors.push_back(u32(kHeaderDifat + 4 * i));
    }
    // Each further sector of the list holds sector numbers and, last, the next such sector.
    const std::uint64_t perSector = (std::uint64_t{1} << (sectorShift_ - 2)) - 1;
    std::uint32_t next = u32(kDifatStart);
    for (std::uint64_t read = 0; sectors.size() < count; ++read) {
        // Counting list sectors against difatCount stops a looping continuation, and the range
        // test also catches an end mark taken as a link.
        if (read >= difatCount || next >= sectorCount_) {
            throw brokenChain("the allocation table");
        }
        const std::uint64_t at = sectorOffset(next);
        for (std::uint64_t i = 0; i < perSector && sectors.size() < count; ++i) {
            sectors.push_back(u32(at + 4 * i));
        }
        next = u32(at + 4 * perSector);
    }
    return sectors;
}

// Each listed sector must exist; each contributes 2^(shift-2) numbers, 128 for 512-byte sectors,
// in list order, so fat_[n] is the successor of sector n.
void KvCompoundFile::readAllocationTable() {
    const std::vector<std::uint32_t> sectors = fatSectors();
    const std::uint64_t perSector = std::uint64_t{1} << (sectorShift_ - 2);
    fat_.reserve(sectors.size() * perSector);
    for (const std::uint32_t sector : sectors) {
        if (sector >= sectorCount_) {
            throw brokenChain("the allocation table");
        }
        const std::uint64_t at = sectorOffset(sector);
        for (std::uint64_t i = 0; i < perSector; ++i) {
            fat_.push_back(u32(at + 4 * i));
        }
    }
}

// With length 0 the chain is followed to kEndOfChain; otherwise exactly length sectors are taken
// and the link after the last one is never examined. limit bounds both the sector numbers and the
// chain length.
std::vector<std::uint32_t> KvCompoundFile::chain(const std::vector<std::uint32_t>& table,
                                                 std::uint32_t start, std::uint64_t limit,
                                                 std::uint64_t length,
                                                 std::string_view what) const {
    if (length > limit) {
        throw brokenChain(what);
    }
    std::vector<std::uint32_t> sectors;
    sectors.reserve(length);
    std::uint32_t sector = start;
    while (length == 0 ? sector != kEndOfChain : sectors.size() < length) {
        // A chain longer than there are sectors goes round in a loop.
        if (sector >= limit || sectors.size() >= limit) {
            throw brokenChain(what);
        }
        sectors.push_back(sector);
        // For the main table, whose limit never exceeds kMaxSectors, kNoEntry always fails the
        // next range check.
        sector = sector < table.size() ? table[sector] : kNoEntry;
    }
    return sectors;
}

// Walks the directory tree storage by storage, appending each entry reached to entries_ and
// recording its index in its parent's children; entries_[0] is the root.
void KvCompoundFile::readDirectory() {
    const std::vector<std::uint32_t> directory =
        chain(fat_, u32(kDirectoryStart), sectorCount_, 0, "the directory");
    // Three 512-byte directory sectors give 3<<2 = 12 slots.
    const std::uint64_t slots = std::uint64_t{directory.size()} << (sectorShift_ - kEntryShift);
    if (slots == 0) {
        throw badEntry(0);
    }
    if (static_cast<unsigned char>(bytes_[slotOffset(directory, 0) + kType]) != kRootStorage) {
        throw badEntry(0);
    }
    // reached lets each slot join the tree at most once, so cycles and shared subtrees throw, and
    // the walk ends after at most `slots` entries.
    std::vector<bool> reached(slots);
    reached[0] = true;
    entries_.push_back(readEntry(directory, 0));
    // The child links of the entries read, and the storages whose children are still to read.
    std::vector<std::uint32_t> childLinks{u32(slotOffset(directory, 0) + kChild)};
    struct Pending {
        std::uint32_t entry;
        int depth;
    };
    std::vector<Pending> storages{{0, 0}};
    std::vector<std::uint32_t> siblings;
    while (!storages.empty()) {
        const Pending storage = storages.back();
        storages.pop_back();
        // A storage's children form a tree of left and right links; walked with a stack of
        // our own, a degenerate one (a list of any length) needs no deeper recursion.
        siblings.assign(1, childLinks[storage.entry]);
        while (!siblings.empty()) {
            const std::uint32_t slot = siblings.back();
            siblings.pop_back();
            if (slot == kNoEntry) {
                continue;
            }
            if (slot >= slots || reached[slot]) {
                throw badEntry(slot);
            }
            reached[slot] = true;
            const std::uint64_t at = slotOffset(directory, slot);
            const auto type = static_cast<unsigned char>(bytes_[at + kType]);
            if (type != kStorage && type != kStream) {
                throw badEntry(slot);
            }
            siblings.push_back(u32(at + kLeft));
            siblings.push_back(u32(at + kRight));
            // The index is taken before the push, so it is where the new entry lands.
            const auto index = static_cast<std::uint32_t>(entries_.size());
            entries_[storage.entry].children.push_back(index);
            entries_.push_back(readEntry(directory, slot));
            // childLinks grows in step with entries_, so childLinks[index] is this entry's child
            // link; a stream gets kNoEntry.
            childLinks.push_back(type == kStorage ? u32(at + kChild) : kNoEntry);
            if (type == kStorage) {
                // The root has depth 0 and a storage directly below it has depth 1; nesting beyond
                // kMaxDepth throws.
                if (storage.depth + 1 > kMaxDepth) {
                    throw damaged(8547, "?its storages are nested more than %1% deep",
                                  {std::int64_t{kMaxDepth}});
                }
                storages.push_back({index, storage.depth + 1});
            }
        }
    }
}

KvCompoundFile::Entry KvCompoundFile::readEntry(const std::vector<std::uint32_t>& directory,
                                                std::uint32_t slot) const {
    const std::uint64_t at = slotOffset(directory, slot);
    Entry entry;
    // A 5-character name is stored as 12 bytes, and the loop reads units at 0, 2, 4, 6 and 8,
    // stopping short of the closing NUL; a length of 0 gives an empty name.
    const unsigned nameBytes = u16(at + kNameLength);
    if (nameBytes != 0) {
        if (nameBytes % 2 != 0 || nameBytes > kMaxNameBytes) {
            throw badName(slot);
        }
        // The length counts the closing NUL.
        for (unsigned i = 0; i + 2 < nameBytes; i += 2) {
            const auto unit = static_cast<char16_t>(u16(at + i));
            // A NUL within the counted length makes the name malformed rather than shorter.
            if (unit == u'\0') {
                throw badName(slot);
            }
            entry.name.push_back(unit);
        }
    }
    // Anything not a stream counts as a storage, the root included.
    entry.storage = static_cast<unsigned char>(bytes_[at + kType]) != kStream;
    // The class id's first three fields are little-endian numbers; Data4 is taken as eight raw
    // bytes.
    entry.clsid.Data1 = u32(at + kClsid);
    entry.clsid.Data2 = u16(at + kClsid + 4);
    entry.clsid.Data3 = u16(at + kClsid + 6);
    std::memcpy(entry.clsid.Data4, bytes_.data() + at + kClsid + 8, 8);
    entry.start = u32(at + kStart);
    // Files of 512-byte sectors keep only 32 bits of a size; the others all 64.
    entry.size = u32(at + kSize);
    if (sectorShift_ != 9) {
        entry.size |= std::uint64_t{u32(at + kSize + 4)} << 32;
    }
    // No entry may claim more bytes than the whole file; slot 0 is the root, whose size is that of
    // the mini stream.
    if (entry.size > bytes_.size()) {
        throw damaged(8548, "?%1% claims %2% bytes, more than the file holds",
                      {slot == 0 ? std::string("the mini stream") : nameOf(entry),
                       static_cast<std::int64_t>(std::min<std::uint64_t>(entry.size, INT64_MAX))});
    }
    return entry;
}

// Adds up what every stream needs and compares it with what the file and the mini stream can hold,
// before any chain is followed.
void KvCompoundFile::checkClaims() const {
    const Entry& root = Root();
    // The root's own bytes (the mini stream) occupy regular sectors.
    std::uint64_t sectors = sectorsFor(root.size, sectorShift_);
    std::uint64_t miniSectors = 0;
    for (std::size_t i = 1; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.storage) {
            continue;
        }
        // With a 4096-byte cutoff and 512-byte sectors, a 5000-byte stream needs 10 sectors; with
        // 64-byte mini sectors, a 100-byte stream needs 2 mini sectors.
        if (entry.size >= cutoff_) {
            sectors += sectorsFor(entry.size, sectorShift_);
        } else {
            miniSectors += sectorsFor(entry.size, miniShift_);
        }
    }
    const std::uint64_t miniAvailable = sectorsFor(root.size, miniShift_);
    if (sectors > sectorCount_ || miniSectors > miniAvailable) {
        // When both overran, the regular sectors are the ones reported.
        const bool mini = sectors <= sectorCount_;
        throw damaged(8546, "?its streams claim %1% sectors of %2% bytes, but it holds %3%",
                      {static_cast<std::int64_t>(mini ? miniSectors : sectors),
                       std::int64_t{1} << (mini ? miniShift_ : sectorShift_),
                       static_cast<std::int64_t>(mini ? miniAvailable : sectorCount_)});
    }
}

// Skipped when no stream is small and non-empty, leaving miniStream_ and miniFat_ empty; Read
// consults them only for such a stream.
void KvCompoundFile::readMiniStream() {
    const Entry& root = Root();
    const bool used = std::any_of(entries_.begin() + 1, entries_.end(), [&](const Entry& entry) {
        return !entry.storage && entry.size > 0 && entry.size < cutoff_;
    });
    if (!used) {
        return;
    }
    // The root's chain is taken at its exact length, so whatever follows its last sector is
    // ignored.
    miniStream_ = chain(fat_, root.start, sectorCount_, sectorsFor(root.size, sectorShift_),
                        "the mini stream");
    const std::vector<std::uint32_t> table =
        chain(fat_, u32(kMiniFatStart), sectorCount_, 0, "the mini allocation table");
    const std::uint64_t perSector = std::uint64_t{1} << (sectorShift_ - 2);
    miniFat_.reserve(table.size() * perSector);
    // Each sector here came from a chain limited to sectorCount_, so its offset lies inside
    // bytes_.
    for (const std::uint32_t sector : table) {
        const std::uint64_t at = sectorOffset(sector);
        for (std::uint64_t i = 0; i < perSector; ++i) {
            miniFat_.push_back(u32(at + 4 * i));
        }
    }
}

// The buffer is allocated at the claimed size, which readEntry kept within the file's size.
std::string KvCompoundFile::Read(const Entry& stream) const {
    std::string bytes(stream.size, '\0');
    if (stream.size == 0) {
        return bytes;
    }
    const std::string what = nameOf(stream);
    // Streams at or above the cutoff live in regular sectors; the last sector is copied only in
    // part.
    if (stream.size >= cutoff_) {
        const std::uint64_t sectorSize = std::uint64_t{1} << sectorShift_;
        const std::vector<std::uint32_t> sectors =
            chain(fat_, stream.start, sectorCount_, sectorsFor(stream.size, sectorShift_), what);
        for (std::size_t i = 0; i < sectors.size(); ++i) {
            const std::uint64_t done = i * sectorSize;
            std::memcpy(bytes.data() + done, bytes_.data() + sectorOffset(sectors[i]),
                        std::min(sectorSize, stream.size - done));
        }
        return bytes;
    }
    // Smaller streams live in mini sectors inside the mini stream, whose count bounds the chain.
    const std::uint64_t miniSize = std::uint64_t{1} << miniShift_;
    const std::vector<std::uint32_t> sectors =
        chain(miniFat_, stream.start, sectorsFor(Root().size, miniShift_),
              sectorsFor(stream.size, miniShift_), what);
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        // Mini sector 10 with 64-byte mini sectors and 512-byte sectors: offset 640, so 128 bytes
        // into miniStream_[1].
        const std::uint64_t offset = std::uint64_t{sectors[i]} << miniShift_;
        const std::uint64_t within = offset & ((std::uint64_t{1} << sectorShift_) - 1);
        const std::uint64_t at = sectorOffset(miniStream_[offset >> sectorShift_]) + within;
        const std::uint64_t done = i * miniSize;
        // The last mini sector supplies only what is left of the stream.
        const std::uint64_t count = std::min(miniSize, stream.size - done);
        std::memcpy(bytes.data() + done, bytes_.data() + at, count);
    }
    return bytes;
}
