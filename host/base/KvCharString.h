// An owned string. Unlike std::string it tells a string without text (null) apart from an
// empty text, because the host's orders put the former before everything else.
#pragma once

#include "host/base/KvCharStar.h"

#include <string>
#include <string_view>

class KvCharString {
public:
    KvCharString() = default;
    KvCharString(const char* text) : hasText_(text != nullptr), text_(text ? text : "") {} // NOLINT
    KvCharString(std::string_view text) : hasText_(true), text_(text) {}                   // NOLINT
    KvCharString(KvCharStar text) : KvCharString(text.Text()) {}                           // NOLINT

    bool HasText() const noexcept { return hasText_; }
    const char* Text() const noexcept { return hasText_ ? text_.c_str() : nullptr; }
    std::string_view View() const noexcept { return text_; }
    int Length() const noexcept { return static_cast<int>(text_.size()); }
    operator KvCharStar() const noexcept { return KvCharStar(Text()); } // NOLINT

    // Unsigned byte-by-byte order of the texts; a string without text comes first.
    static int Compare(const KvCharString& a, const KvCharString& b) noexcept {
        return KvCharStar::Compare(a.Text(), b.Text());
    }

    friend bool operator==(const KvCharString& a, const KvCharString& b) noexcept {
        return Compare(a, b) == 0;
    }
    friend bool operator<(const KvCharString& a, const KvCharString& b) noexcept {
        return Compare(a, b) < 0;
    }

private:
    bool hasText_ = false;
    std::string text_;
};
