// Text between the script engine and the rest of the program. The engine keeps a string as
// UTF-16 code units, each written in the UTF-8 form (CESU-8: a character past U+FFFF is two
// three-byte surrogates), and reads text handed in the same way; everything else here speaks
// UTF-8 and UTF-16. Malformed input becomes U+FFFD, so no conversion fails.
#pragma once

#include <string>
#include <string_view>

// An engine string's UTF-16 code units (lone surrogates kept).
std::u16string JsToUtf16(std::string_view text);
// UTF-16 code units in the engine's form.
std::string Utf16ToJs(std::u16string_view text);
// An engine string as UTF-8 (surrogate pairs joined, lone surrogates U+FFFD).
std::string JsToUtf8(std::string_view text);
// UTF-8 text in the engine's form.
std::string Utf8ToJs(std::string_view text);
