// A string handle that does not own its text; a null handle is a string without text.
#pragma once

#include <cstring>
#include <string_view>

class KvCharStar {
public:
    constexpr KvCharStar() noexcept = default;
    constexpr KvCharStar(const char* text) noexcept
        : text_(text) {} // NOLINT: handles convert freely

    const char* Text() const noexcept { return text_; }
    bool IsNull() const noexcept { return text_ == nullptr; }
    std::string_view View() const noexcept {
        return text_ ? std::string_view(text_) : std::string_view();
    }

    // The host's string order: negative, zero or positive. A string without text comes first;
    // texts compare byte by byte as unsigned characters.
    static int Compare(KvCharStar a, KvCharStar b) noexcept {
        if (a.text_ == b.text_) {
            return 0;
        }
        if (!a.text_ || !b.text_) {
            return a.text_ ? 1 : -1;
        }
        return std::strcmp(a.text_, b.text_);
    }

    friend bool operator==(KvCharStar a, KvCharStar b) noexcept { return Compare(a, b) == 0; }
    friend bool operator<(KvCharStar a, KvCharStar b) noexcept { return Compare(a, b) < 0; }

private:
    const char* text_ = nullptr;
};
