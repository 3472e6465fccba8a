/*
 * Formats a GUID as braced upper-case hex and parses the 36- or 38-character form back, reading
 * each field with readHex at fixed offsets. Equality and ordering compare Data1, Data2 and Data3
 * as numbers and then Data4 byte by byte, which gives an order usable for sorted keys.
 */
#include "platform/com/Guid.h"

#include <cstdio>
#include <cstring>
#include <tuple>

namespace {

// Returns -1 for any character that is not a hex digit, and readHex treats that as failure.
int hexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads `digits` hex digits at text[pos]; false on anything else.
bool readHex(std::string_view text, std::size_t pos, std::size_t digits, std::uint32_t& out) {
    out = 0;
    // There is no bounds check here: Parse confirms the text is 36 characters before any call, so
    // pos + digits never passes the end.
    for (std::size_t i = 0; i < digits; ++i) {
        const int d = hexDigit(text[pos + i]);
        if (d < 0) {
            return false;
        }
        // Each digit shifts in 4 bits, so 8 digits fill 32 bits. For example, "1A" gives 0x1 and
        // then 0x1A, which is 26.
        out = out << 4 | static_cast<std::uint32_t>(d);
    }
    return true;
}

} // namespace

std::string GUID::ToString() const {
    // The 38 characters of the braced form plus the terminator fit in 40 bytes.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Data1,
                  Data2, Data3, Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5],
                  Data4[6], Data4[7]);
    return buf;
}

std::optional<GUID> GUID::Parse(std::string_view text) noexcept {
    // A 38-character text must be braced. The braces are stripped, which leaves the 36-character
    // form checked below.
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') {
            return std::nullopt;
        }
        text = text.substr(1, 36);
    }
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-') {
        return std::nullopt;
    }
    GUID g;
    std::uint32_t v = 0;
    if (!readHex(text, 0, 8, v)) {
        return std::nullopt;
    }
    g.Data1 = v;
    if (!readHex(text, 9, 4, v)) {
        return std::nullopt;
    }
    g.Data2 = static_cast<WORD>(v);
    if (!readHex(text, 14, 4, v)) {
        return std::nullopt;
    }
    g.Data3 = static_cast<WORD>(v);
    // The first two Data4 bytes sit at 19 and 21, before the dash at 23. The other six run from 24
    // to 34 in steps of 2.
    constexpr std::size_t bytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (std::size_t i = 0; i < 8; ++i) {
        if (!readHex(text, bytePos[i], 2, v)) {
            return std::nullopt;
        }
        g.Data4[i] = static_cast<BYTE>(v);
    }
    return g;
}

bool operator==(const GUID& a, const GUID& b) noexcept {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

bool operator<(const GUID& a, const GUID& b) noexcept {
    // Data4 decides the order only when the first three fields are equal. memcmp compares unsigned
    // bytes starting at Data4[0].
    return std::tie(a.Data1, a.Data2, a.Data3) < std::tie(b.Data1, b.Data2, b.Data3) ||
           (std::tie(a.Data1, a.Data2, a.Data3) == std::tie(b.Data1, b.Data2, b.Data3) &&
            std::memcmp(a.Data4, b.Data4, sizeof a.Data4) < 0);
}
