/*
 * Validates UTF-8 by skipping runs of eight plain ASCII bytes at a time and checking each other
 * sequence with SequenceLength, which judges it by its lead byte and the allowed range of its
 * second byte. Validate reports where the first invalid sequence or NUL byte starts.
 */
#include "host/readers/KvUtf8.h"

#include <cstdint>
#include <cstring>

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// memcpy reads the eight bytes without needing alignment; a word with any zero or non-ASCII byte
// falls back to the per-byte path, which finds the exact offset.
bool EightAsciiBytes(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    // No byte has its top bit set, and no byte is zero.
    const bool ascii = (word & 0x8080808080808080ull) == 0;
    const bool hasZero = ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
    return ascii && !hasZero;
}

} // namespace

std::size_t KvUtf8::SequenceLength(std::string_view text, std::size_t at) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return lead != 0 ? 1 : 0;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // the allowed range of the second byte, which rules out
    unsigned char high = 0xBF; // overlong forms, surrogates and values above U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 the second byte must be A0 or more (lower is overlong), after ED at most 9F
        // (higher encodes surrogates); ED A0 80 answers 0.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 the second byte must be 90 or more (lower is overlong), after F4 at most 8F
        // (higher exceeds U+10FFFF).
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Continuation bytes, the overlong leads C0 and C1, and F5 to FF start no sequence.
        return 0;
    }
    // A sequence cut off by the end of text answers 0; `at` must lie inside the text.
    if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(byte(at + i))) {
            return 0;
        }
    }
    return length;
}

KvUtf8::Check KvUtf8::Validate(std::string_view text) noexcept {
    std::size_t at = 0;
    while (at < text.size()) {
        if (text.size() - at >= 8 && EightAsciiBytes(text.data() + at)) {
            at += 8;
            continue;
        }
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) {
            // The offset is where the failing sequence starts; empty text has no fault.
            return Check{text[at] == '\0' ? Fault::Nul : Fault::Invalid, at};
        }
        at += length;
    }
    return Check{};
}
