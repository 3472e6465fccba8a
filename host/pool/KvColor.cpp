/*
 * Converts colours to and from "0xRRGGBB" text, writing the no-colour value as empty text.
 */
#include "host/pool/KvColor.h"

#include <cstdio>

std::optional<KvColor> KvColor::Parse(std::string_view text) noexcept {
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
    } else if (text.starts_with("#")) {
        text.remove_prefix(1);
    } else {
        return std::nullopt;
    }
    // Exactly six hex digits must follow the prefix, so "#FFF" and "0x1234567" are refused.
    if (text.size() != 6) {
        return std::nullopt;
    }
    std::uint32_t rgb = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // Each digit shifts in four bits: "#1A2B3C" builds 0x1A2B3C.
        rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
    }
    return FromRgb(rgb);
}

std::string KvColor::ToString() const {
    if (IsNoColor()) {
        return {};
    }
    char buf[16];
    // Padded with zeros to six digits, so pure blue 255 prints as 0x0000FF.
    std::snprintf(buf, sizeof buf, "0x%06X", static_cast<unsigned>(Rgb()));
    return buf;
}
