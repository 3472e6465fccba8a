// Text of stored property values: UTF-16 strings to UTF-8 and back, exactly. A string may
// hold a lone surrogate (a BSTR is any sequence of 16-bit units); the stream form keeps it
// as the three-byte sequence of its code point (the generalised UTF-8 known as WTF-8), so
// every BSTR round-trips. Decoding refuses anything else that is not well-formed.
#pragma once

#include <string>
#include <string_view>

class KvPersistUtf8 {
public:
    static std::string Encode(std::u16string_view text);
    // False (and `out` unspecified) for malformed input; lone surrogates are accepted only
    // when `allowSurrogates` is set, and a surrogate pair written as two sequences never.
    static bool Decode(std::string_view text, std::u16string& out, bool allowSurrogates);
    // The code point at text[at], its length in `length`; -1 when malformed.
    static long DecodeOne(std::string_view text, std::size_t at, std::size_t& length,
                          bool allowSurrogates) noexcept;
    static void AppendCodePoint(std::u16string& out, char32_t cp);
};
