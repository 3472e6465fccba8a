// The stream layout of a control's properties: what IPersistStreamInit writes, and the
// stream "Contents" of a storage. Little-endian throughout:
//
//     offset  size  field
//     0       4     magic "ORPS"
//     4       2     version (1)
//     6       2     reserved, 0
//     8       4     number of entries
//     12      4     length of the body in bytes
//     16      ...   body: the entries in the order of the control's property map, each
//                     u16 name length, name (UTF-8), u16 VARTYPE, value
//     16+len  4     CRC-32 (IEEE 802.3) of the body
//
// Values by type: EMPTY and NULL nothing; I1, UI1 one byte; I2, UI2 two; I4, UI4, INT, UINT
// four; I8, UI8 eight; R4 and R8 (and DATE, a day number) the bits of the IEEE number; BOOL
// one byte, 0 or 1; BSTR a u32 byte length and the text in UTF-8, a lone surrogate kept as
// the three bytes of its code point. The header says how long the whole record is, so a
// reader takes exactly its own bytes from a stream that holds more after them.
//
// An extension record may follow the properties: the same layout under the magic "ORPX",
// holding settings added after the property map was fixed. A reader that does not know it
// stops after the properties' record, as it always has.
//
// Example: _cx = 640 (ui4), Data = "Cars" (bstr):
//     4F 52 50 53  01 00  00 00  02 00 00 00  1B 00 00 00
//     03 00 5F 63 78  13 00  80 02 00 00
//     04 00 44 61 74 61  08 00  04 00 00 00 43 61 72 73
//     <crc32>
#pragma once

#include "host/persist/KvPropertyValue.h"
#include "platform/com/Persist.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class KvStreamLayout {
public:
    static constexpr std::uint16_t kVersion = 1;
    static constexpr std::size_t kHeaderSize = 16;
    // A record larger than this is a corrupted header, not a control's properties.
    static constexpr std::uint32_t kMaxBody = 64u << 20;
    // Likewise for the number of entries: a control has tens of properties.
    static constexpr std::uint32_t kMaxEntries = 4096;

    enum class Record { Properties, Extension };

    // Throws KvPersistError for a value type with no stored form.
    static std::vector<BYTE> Encode(const KvPropertyValues& values,
                                    Record kind = Record::Properties);
    // The entries of a whole record. Throws KvPersistError saying what is wrong: "not an
    // Orrel stream", "stream truncated at entry 4", "stream corrupted: checksum mismatch".
    static KvPropertyValues Decode(std::span<const BYTE> bytes, Record kind = Record::Properties);

    // Writes one record at the stream's position; throws KvPersistError when it fails.
    static void Write(IStream* stream, const KvPropertyValues& values,
                      Record kind = Record::Properties);
    // Writes encoded records at the stream's position; throws KvPersistError when it fails.
    static void WriteBytes(IStream* stream, std::span<const BYTE> bytes);
    // Reads one record from the stream's position, leaving it just after the record.
    static KvPropertyValues Read(IStream* stream, Record kind = Record::Properties);
    // The extension record at the stream's position, read like Read; nothing (and the
    // position unchanged) when the stream ends there or holds something else.
    static std::optional<KvPropertyValues> ReadExtension(IStream* stream);
};
