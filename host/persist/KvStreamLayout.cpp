/*
 * Encodes named property values into a binary record and reads them back, either from a byte span
 * or from an IStream. A record is a four-byte magic that tells a properties record from an
 * extension record, then a little-endian header of version, a reserved zero, the entry count and
 * the body length, then the body and a CRC-32 of the body. Writer and Reader do the little-endian
 * byte work, and PutValue and GetValue map each VARTYPE to its payload. ReadHeader, DecodeBody and
 * CheckTrailer check what Decode reads. Read pulls only as many bytes as the header promises plus
 * the checksum, which lets ReadExtension look for an extension record right after the properties
 * and leave the stream where it was when none is there.
 */
#include "host/persist/KvStreamLayout.h"

#include "host/persist/KvPersistError.h"
#include "host/persist/KvPersistUtf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>

namespace {

using Magic = std::array<BYTE, 4>;
constexpr Magic kPropertiesMagic{'O', 'R', 'P', 'S'};
constexpr Magic kExtensionMagic{'O', 'R', 'P', 'X'};

const Magic& MagicOf(KvStreamLayout::Record kind) {
    return kind == KvStreamLayout::Record::Extension ? kExtensionMagic : kPropertiesMagic;
}

// Table-driven CRC-32 with the reflected polynomial 0xEDB88320 and an initial value and final xor
// of all ones. The 256-entry table is built once, on the first call.
std::uint32_t Crc32(std::span<const BYTE> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (BYTE b : bytes) {
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

class Writer {
public:
    // Appends the low `size` bytes of value, least significant first, so Put(640, 4) gives 80 02
    // 00 00.
    void Put(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
        }
    }
    void Put(std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

    std::vector<BYTE> bytes;
};

// Entries are counted from zero in the code and shown from one in the message.
[[noreturn]] void Truncated(std::size_t entry) {
    throw KvPersistError(KV_E_PERSIST_CORRUPT,
                         "stream truncated at entry " + std::to_string(entry + 1));
}

class Reader {
public:
    Reader(std::span<const BYTE> bytes, std::size_t entry) : bytes_(bytes), entry_(entry) {}

    // Reassembles a little-endian integer of up to 8 bytes. Need throws before any byte is taken,
    // so a short read never moves the position.
    std::uint64_t Get(std::size_t size) {
        Need(size);
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value |= static_cast<std::uint64_t>(bytes_[at_ + i]) << (8 * i);
        }
        at_ += size;
        return value;
    }
    // The view points into the span given to the constructor and lives only as long as those bytes
    // do.
    std::string_view Text(std::size_t size) {
        Need(size);
        std::string_view text(reinterpret_cast<const char*>(bytes_.data() + at_), size);
        at_ += size;
        return text;
    }
    // Changes only which entry a truncation error names; the read position carries on.
    void Entry(std::size_t entry) { entry_ = entry; }
    std::size_t Left() const { return bytes_.size() - at_; }

private:
    void Need(std::size_t size) const {
        // Written as a subtraction so that a huge size, such as a corrupt four-byte string length,
        // cannot overflow the comparison; at_ never passes the span's size.
        if (bytes_.size() - at_ < size) {
            Truncated(entry_);
        }
    }

    std::span<const BYTE> bytes_;
    std::size_t at_ = 0;
    std::size_t entry_;
};

[[noreturn]] void Corrupt(std::size_t entry, const std::string& what) {
    throw KvPersistError(KV_E_PERSIST_CORRUPT,
                         "stream corrupted at entry " + std::to_string(entry + 1) + ": " + what);
}

// Writes only the payload, after the caller has written the name and type. Signed and unsigned
// types of one width share storage, so their bits go out unchanged, and VT_EMPTY and VT_NULL add
// no bytes at all.
void PutValue(Writer& out, const VARIANT& value) {
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return;
    case VT_I1:
    case VT_UI1:
        out.Put(value.bVal, 1);
        return;
    case VT_I2:
    case VT_UI2:
        out.Put(value.uiVal, 2);
        return;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        out.Put(value.ulVal, 4);
        return;
    case VT_I8:
    case VT_UI8:
        out.Put(value.ullVal, 8);
        return;
    case VT_R4:
        out.Put(std::bit_cast<std::uint32_t>(value.fltVal), 4);
        return;
    case VT_R8:
    case VT_DATE:
        out.Put(std::bit_cast<std::uint64_t>(value.dblVal), 8);
        return;
    case VT_BOOL:
        // Any value other than VARIANT_FALSE is stored as the single byte 1.
        out.Put(value.boolVal != VARIANT_FALSE ? 1 : 0, 1);
        return;
    case VT_BSTR: {
        std::string text = KvPersistUtf8::Encode(BstrView(value.bstrVal));
        // A string longer than a whole body may be is refused before its length is written.
        if (text.size() > KvStreamLayout::kMaxBody) {
            throw KvPersistError(E_INVALIDARG, "a string is too long to be stored");
        }
        out.Put(text.size(), 4);
        out.Put(text);
        return;
    }
    default:
        throw KvPersistError(DISP_E_TYPEMISMATCH,
                             "a value of type " + std::to_string(value.vt) + " cannot be stored");
    }
}

// The mirror of PutValue for one payload. Union fields are set first and vt last, so if a read
// throws, the half-filled variant is still VT_EMPTY when it is destroyed.
CComVariant GetValue(Reader& in, VARTYPE vt, std::size_t entry) {
    CComVariant value;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_I1:
    case VT_UI1:
        value.bVal = static_cast<BYTE>(in.Get(1));
        break;
    case VT_I2:
    case VT_UI2:
        value.uiVal = static_cast<USHORT>(in.Get(2));
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        value.ulVal = static_cast<ULONG>(in.Get(4));
        break;
    case VT_I8:
    case VT_UI8:
        value.ullVal = in.Get(8);
        break;
    case VT_R4:
        value.fltVal = std::bit_cast<float>(static_cast<std::uint32_t>(in.Get(4)));
        break;
    case VT_R8:
    case VT_DATE:
        value.dblVal = std::bit_cast<double>(in.Get(8));
        break;
    case VT_BOOL: {
        std::uint64_t flag = in.Get(1);
        // Only 0 and 1 are accepted, so each boolean has exactly one stored form.
        if (flag > 1) {
            Corrupt(entry, "a boolean is neither 0 nor 1");
        }
        value.boolVal = flag != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    }
    case VT_BSTR: {
        // Text checks this length against the bytes left before any copy, so a corrupt length
        // gives a truncation error rather than a large allocation.
        std::size_t length = in.Get(4);
        std::u16string text;
        if (!KvPersistUtf8::Decode(in.Text(length), text, true)) {
            Corrupt(entry, "a string is not valid UTF-8");
        }
        CComVariant string{std::u16string_view(text)};
        // A construction that yields anything but a string is reported as running out of memory.
        if (string.vt != VT_BSTR) {
            throw KvPersistError::OutOfMemory("the stream");
        }
        return string;
    }
    default:
        Corrupt(entry, "unknown value type " + std::to_string(vt));
    }
    // Reached for every type but VT_BSTR, which returns its own variant above.
    value.vt = vt;
    return value;
}

struct Header {
    std::uint32_t count;
    std::uint32_t length;
};

// The magic is checked first, so bytes of another format get STG_E_INVALIDHEADER rather than a
// corruption error. Then come the header's size, the version, the reserved field and the bounds on
// count and body length.
Header ReadHeader(std::span<const BYTE> bytes, KvStreamLayout::Record kind) {
    const Magic& magic = MagicOf(kind);
    if (bytes.size() < magic.size() || !std::equal(magic.begin(), magic.end(), bytes.begin())) {
        throw KvPersistError(STG_E_INVALIDHEADER, "not an Orrel stream");
    }
    if (bytes.size() < KvStreamLayout::kHeaderSize) {
        throw KvPersistError(KV_E_PERSIST_CORRUPT, "stream truncated in its header");
    }
    Reader in(bytes.subspan(magic.size()), 0);
    auto version = static_cast<std::uint16_t>(in.Get(2));
    auto reserved = in.Get(2);
    // The version is judged before the reserved field, so a newer stream is reported by its
    // version even if it uses those bits.
    if (version != KvStreamLayout::kVersion) {
        throw KvPersistError(STG_E_INVALIDHEADER, "stream version " + std::to_string(version) +
                                                      (version > KvStreamLayout::kVersion
                                                           ? " is newer than this library reads ("
                                                           : " is not one this library reads (") +
                                                      std::to_string(KvStreamLayout::kVersion) +
                                                      ")");
    }
    // Braced initialisers are evaluated left to right, so count is read before length, as the
    // layout orders them.
    Header header{static_cast<std::uint32_t>(in.Get(4)), static_cast<std::uint32_t>(in.Get(4))};
    if (reserved != 0) {
        throw KvPersistError(KV_E_PERSIST_CORRUPT, "stream corrupted: reserved header bits set");
    }
    // These bounds cap how many bytes Read pulls from a stream and how many entries DecodeBody
    // reads.
    if (header.count > KvStreamLayout::kMaxEntries) {
        throw KvPersistError(KV_E_PERSIST_CORRUPT,
                             "stream corrupted: " + std::to_string(header.count) + " entries");
    }
    if (header.length > KvStreamLayout::kMaxBody) {
        throw KvPersistError(KV_E_PERSIST_CORRUPT, "stream corrupted: a body of " +
                                                       std::to_string(header.length) + " bytes");
    }
    return header;
}

// The entries of a body that may be cut short (then the error names the entry it cut).
KvPropertyValues DecodeBody(std::span<const BYTE> body, std::uint32_t count) {
    // Each entry is a two-byte name length, the UTF-8 name, a two-byte VARTYPE and its payload. A
    // true boolean named A is 01 00 41 0B 00 01.
    KvPropertyValues values;
    std::unordered_set<std::u16string> names;
    Reader in(body, 0);
    for (std::size_t entry = 0; entry < count; ++entry) {
        in.Entry(entry);
        std::string_view name8 = in.Text(in.Get(2));
        std::u16string name;
        if (!KvPersistUtf8::Decode(name8, name, false) || name.empty()) {
            Corrupt(entry, "a property name is not valid UTF-8");
        }
        // A name may appear only once in a record; a repeat is reported as corrupt instead of
        // replacing the first value.
        if (!names.insert(name).second) {
            Corrupt(entry, "property " + std::string(name8) + " is stored twice");
        }
        auto vt = static_cast<VARTYPE>(in.Get(2));
        values.push_back({std::move(name), GetValue(in, vt, entry)});
    }
    // Every body byte must belong to an entry; leftover bytes mean the count and the length
    // disagree.
    if (in.Left() != 0) {
        throw KvPersistError(KV_E_PERSIST_CORRUPT,
                             "stream corrupted: " + std::to_string(in.Left()) +
                                 " bytes after the last entry");
    }
    return values;
}

void CheckTrailer(std::span<const BYTE> body, std::span<const BYTE> trailer) {
    if (trailer.size() < 4) {
        throw KvPersistError(KV_E_PERSIST_CORRUPT, "stream truncated at its checksum");
    }
    // The stored checksum is the four little-endian bytes right after the body.
    std::uint32_t stored = Reader(trailer, 0).Get(4) & 0xFFFFFFFFu;
    if (stored != Crc32(body)) {
        throw KvPersistError(KV_E_PERSIST_CORRUPT, "stream corrupted: checksum mismatch");
    }
}

} // namespace

// The body is built first because the header needs its byte length and the trailer needs its
// checksum. Name and value errors inside the loop are reported before the size limits are checked.
std::vector<BYTE> KvStreamLayout::Encode(const KvPropertyValues& values, Record kind) {
    Writer body;
    for (const KvPropertyValue& property : values) {
        std::string name = KvPersistUtf8::Encode(property.name);
        // The length must fit the two-byte field, and an empty name is refused because DecodeBody
        // rejects one on reading.
        if (name.empty() || name.size() > std::numeric_limits<std::uint16_t>::max()) {
            throw KvPersistError(E_INVALIDARG, "a property name is empty or too long");
        }
        body.Put(name.size(), 2);
        body.Put(name);
        body.Put(property.value.vt, 2);
        PutValue(body, property.value);
    }
    if (body.bytes.size() > kMaxBody || values.size() > kMaxEntries) {
        throw KvPersistError(E_INVALIDARG, "the properties are too large to be stored");
    }
    Writer out;
    const Magic& magic = MagicOf(kind);
    out.bytes.insert(out.bytes.end(), magic.begin(), magic.end());
    out.Put(kVersion, 2);
    // The reserved field is written as zero, and ReadHeader rejects any other value.
    out.Put(0, 2);
    out.Put(values.size(), 4);
    out.Put(body.bytes.size(), 4);
    out.bytes.insert(out.bytes.end(), body.bytes.begin(), body.bytes.end());
    out.Put(Crc32(body.bytes), 4);
    return out.bytes;
}

KvPropertyValues KvStreamLayout::Decode(std::span<const BYTE> bytes, Record kind) {
    Header header = ReadHeader(bytes, kind);
    std::span<const BYTE> rest = bytes.subspan(kHeaderSize);
    // The body is clipped to the bytes present, so a short input gives a truncation error naming
    // the entry it cut rather than a read past the end.
    std::span<const BYTE> body = rest.first(std::min<std::size_t>(rest.size(), header.length));
    KvPropertyValues values = DecodeBody(body, header.count);
    if (body.size() < header.length) {
        // Every entry fitted, but the header promised more.
        Truncated(header.count == 0 ? 0 : header.count - 1);
    }
    // At least four bytes must follow the body for the checksum.
    CheckTrailer(body, rest.subspan(body.size()));
    // With a body length of 10, rest may hold at most 14 bytes, the body and the checksum;
    // anything more is refused.
    if (rest.size() > header.length + 4) {
        throw KvPersistError(KV_E_PERSIST_CORRUPT, "stream corrupted: bytes after the checksum");
    }
    return values;
}

void KvStreamLayout::Write(IStream* stream, const KvPropertyValues& values, Record kind) {
    WriteBytes(stream, Encode(values, kind));
}

void KvStreamLayout::WriteBytes(IStream* stream, std::span<const BYTE> bytes) {
    if (stream == nullptr) {
        throw KvPersistError(E_POINTER, "no stream to save to");
    }
    // An empty span writes nothing and calls no stream method.
    if (bytes.empty()) {
        return;
    }
    ULONG written = 0;
    HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    // A short write that still returns success is reported as STG_E_WRITEFAULT.
    if (FAILED(hr) || written != bytes.size()) {
        throw KvPersistError(FAILED(hr) ? hr : STG_E_WRITEFAULT, "cannot write the stream");
    }
}

KvPropertyValues KvStreamLayout::Read(IStream* stream, Record kind) {
    if (stream == nullptr) {
        throw KvPersistError(E_POINTER, "no stream to load from");
    }
    std::vector<BYTE> bytes;
    // Reads up to `total` bytes in all, in chunks, so that a header promising more than the
    // stream holds costs no more memory than the stream's bytes.
    auto readUpTo = [&](std::size_t total) {
        while (bytes.size() < total) {
            std::size_t from = bytes.size();
            bytes.resize(std::min<std::size_t>(total, from + 64 * 1024));
            ULONG got = 0;
            HRESULT hr =
                stream->Read(bytes.data() + from, static_cast<ULONG>(bytes.size() - from), &got);
            if (FAILED(hr)) {
                throw KvPersistError(hr, "cannot read the stream");
            }
            bytes.resize(from + got);
            if (got == 0) {
                return;
            }
        }
    };
    // A short stream stops early, and ReadHeader then reports the problem from the bytes it got.
    readUpTo(kHeaderSize);
    Header header = ReadHeader(bytes, kind);
    // Reads up to the end of the checksum and no further, so the stream is left just after this
    // record for whatever follows.
    readUpTo(kHeaderSize + header.length + 4);
    return Decode(bytes, kind);
}

std::optional<KvPropertyValues> KvStreamLayout::ReadExtension(IStream* stream) {
    if (stream == nullptr) {
        throw KvPersistError(E_POINTER, "no stream to load from");
    }
    Magic magic{};
    ULONG got = 0;
    HRESULT hr = stream->Read(magic.data(), static_cast<ULONG>(magic.size()), &got);
    if (FAILED(hr)) {
        throw KvPersistError(hr, "cannot read the stream");
    }
    // Whatever follows that is not an extension record belongs to someone else: the stream
    // goes back to where the properties ended.
    LARGE_INTEGER back{};
    back.QuadPart = -static_cast<LONGLONG>(got);
    // Seeks back by exactly the bytes that were read, even when fewer than four arrived.
    hr = stream->Seek(back, STREAM_SEEK_CUR, nullptr);
    if (FAILED(hr)) {
        throw KvPersistError(hr, "cannot seek in the stream");
    }
    // The magic is judged only after the seek, so both outcomes start from where the properties
    // ended, and Read then reads the record from its first byte.
    if (got < magic.size() || magic != kExtensionMagic) {
        return std::nullopt;
    }
    return Read(stream, Record::Extension);
}
