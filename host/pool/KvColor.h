// A colour as 8-bit red, green and blue, with a distinct "no colour" value for cases that
// take the view's own colour. Colours cross the automation boundary as "0xRRGGBB" text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class KvColor {
public:
    constexpr KvColor() noexcept = default;
    constexpr KvColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept
        : rgb_(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b) {}

    static constexpr KvColor FromRgb(std::uint32_t rgb) noexcept {
        return KvColor(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb));
    }
    // Parses "0xRRGGBB" (also "#RRGGBB"; hex digits in either case); nullopt otherwise.
    static std::optional<KvColor> Parse(std::string_view text) noexcept;

    static const KvColor nocolor;

    constexpr bool IsNoColor() const noexcept { return rgb_ == kNoColor; }
    constexpr std::uint8_t Red() const noexcept { return static_cast<std::uint8_t>(rgb_ >> 16); }
    constexpr std::uint8_t Green() const noexcept { return static_cast<std::uint8_t>(rgb_ >> 8); }
    constexpr std::uint8_t Blue() const noexcept { return static_cast<std::uint8_t>(rgb_); }
    constexpr std::uint32_t Rgb() const noexcept { return rgb_ & 0xFFFFFFu; }

    // "0xRRGGBB" in upper-case hex; the empty text for no colour.
    std::string ToString() const;

    friend constexpr bool operator==(KvColor a, KvColor b) noexcept { return a.rgb_ == b.rgb_; }

private:
    static constexpr std::uint32_t kNoColor = 0xFF000000u;
    struct NoColorTag {};
    constexpr explicit KvColor(NoColorTag) noexcept : rgb_(kNoColor) {}

    std::uint32_t rgb_ = kNoColor;
};

inline constexpr KvColor KvColor::nocolor{KvColor::NoColorTag{}};
