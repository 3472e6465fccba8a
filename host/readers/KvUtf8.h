// Checks that a file's text is well-formed UTF-8 before a reader looks at its structure.
#pragma once

#include <cstddef>
#include <string_view>

class KvUtf8 {
public:
    enum class Fault { None, Invalid, Nul };

    struct Check {
        Fault fault = Fault::None;
        std::size_t offset = 0; // of the first bad byte
    };

    // Rejects overlong forms, surrogates, code points above U+10FFFF and truncated sequences.
    // A NUL byte is a fault of its own: the pool keeps texts 0-terminated.
    static Check Validate(std::string_view text) noexcept;

    // The length of the well-formed sequence at `at`, or 0 when it is not one.
    static std::size_t SequenceLength(std::string_view text, std::size_t at) noexcept;
};
