/*
 * Converts between UTF-16 and UTF-8, writing lone surrogates as their own three-byte sequences.
 * Decoding refuses overlong forms, code points past 0x10FFFF and split surrogate pairs; Decode
 * walks the input with DecodeOne and rebuilds UTF-16 with AppendCodePoint.
 */
#include "host/persist/KvPersistUtf8.h"

namespace {

bool IsHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Picks the shortest form for cp; a lone surrogate such as 0xD800 falls in the three-byte branch
// and gives ED A0 80.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string KvPersistUtf8::Encode(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        // Only a high surrogate directly followed by a low one joins into one code point: U+D83D
        // U+DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes; a high surrogate at
        // the end or before anything else is encoded alone.
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            char32_t low = text[++i];
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

long KvPersistUtf8::DecodeOne(std::string_view text, std::size_t at, std::size_t& length,
                              bool allowSurrogates) noexcept {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    std::size_t n = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        n = 2, cp = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3, cp = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4, cp = lead & 0x07u, least = 0x10000;
    } else {
        return -1;
    }
    // The caller must pass at < text.size(); a sequence that runs past the end is malformed.
    if (text.size() - at < n) {
        return -1;
    }
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return -1;
        }
        cp = (cp << 6) | (byte(at + i) & 0x3Fu);
    }
    // The least value per length refuses overlong forms: C0 80 decodes to 0, below 0x80, so it
    // answers -1.
    if (cp < least || cp > 0x10FFFF || (!allowSurrogates && cp >= 0xD800 && cp <= 0xDFFF)) {
        return -1;
    }
    length = n;
    return static_cast<long>(cp);
}

void KvPersistUtf8::AppendCodePoint(std::u16string& out, char32_t cp) {
    // 0x1F600 - 0x10000 = 0xF600 gives the pair 0xD800 + 0x3D and 0xDC00 + 0x200.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

bool KvPersistUtf8::Decode(std::string_view text, std::u16string& out, bool allowSurrogates) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        long cp = DecodeOne(text, at, length, allowSurrogates);
        if (cp < 0) {
            return false;
        }
        // A pair written as two sequences would not encode back the same way.
        if (IsLowSurrogate(static_cast<char32_t>(cp)) && !out.empty() &&
            IsHighSurrogate(out.back())) {
            return false;
        }
        AppendCodePoint(out, static_cast<char32_t>(cp));
        at += length;
    }
    return true;
}
