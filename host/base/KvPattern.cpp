/*
 * Expands message patterns in one left-to-right pass over the text. Each '%' is tried in turn as
 * "%%", as a numbered placeholder, then as a printf-style conversion; anything else is copied as
 * it stands. Numbered placeholders index the values directly, while conversions consume them in
 * order through their own counter, so the two kinds do not affect each other.
 */
#include "host/base/KvPattern.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>

namespace {

constexpr std::size_t kMaxNumbered = 10;

// "%N%" at pattern[pos] with 1 <= N <= 10: the placeholder's length and its value's index.
std::optional<std::pair<std::size_t, std::size_t>> numberedAt(std::string_view pattern,
                                                              std::size_t pos) {
    std::size_t end = pos + 1;
    std::size_t number = 0;
    // Reads at most two digits, so "%100%" stops on a digit rather than '%' and is not a
    // placeholder.
    while (end < pattern.size() && end - pos <= 2 && pattern[end] >= '0' && pattern[end] <= '9') {
        number = number * 10 + static_cast<std::size_t>(pattern[end] - '0');
        ++end;
    }
    // Rejects "%%", a missing closing '%', "%0%" and numbers above ten; "%3%" answers length 3 and
    // index 2.
    if (end == pos + 1 || end >= pattern.size() || pattern[end] != '%' || number == 0 ||
        number > kMaxNumbered) {
        return std::nullopt;
    }
    return std::pair{end - pos + 1, number - 1};
}

bool isSequentialConversion(char c) {
    switch (c) {
    case 'd':
    case 'i':
    case 'u':
    case 's':
    case 'f':
    case 'g':
    case 'x':
        return true;
    default:
        return false;
    }
}

std::string hexText(const KvPatternValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        std::array<char, 24> buf{};
        auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(),
                                       static_cast<std::uint64_t>(*i) & 0xFFFFFFFFu, 16);
        return std::string(buf.data(), end);
    }
    return KvPattern::Text(value);
}

} // namespace

std::string KvPattern::Text(const KvPatternValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) {
        return *s;
    }
    std::array<char, 32> buf{};
    std::to_chars_result r{};
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        r = std::to_chars(buf.data(), buf.data() + buf.size(), *i);
    } else {
        // Without a format argument to_chars writes the shortest text that reads back as the same
        // double.
        r = std::to_chars(buf.data(), buf.data() + buf.size(), std::get<double>(value));
    }
    return std::string(buf.data(), r.ptr);
}

std::string KvPattern::Fill(std::string_view pattern, const KvValueList& values) {
    std::string out;
    out.reserve(pattern.size() + 16 * values.size());
    // Used only by conversions: "%2% of %d%%" with values 5 and 7 gives "7 of 5%", as "%d" still
    // takes the first value.
    std::size_t nextSequential = 0;
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const char c = pattern[pos];
        // A '%' as the pattern's last character is copied as it stands.
        if (c != '%' || pos + 1 >= pattern.size()) {
            out += c;
            ++pos;
            continue;
        }
        const char next = pattern[pos + 1];
        if (next == '%') {
            out += '%';
            pos += 2;
        } else if (auto numbered = numberedAt(pattern, pos)) {
            const auto [length, index] = *numbered;
            if (index < values.size()) {
                out += Text(values[index]);
            } else {
                // The placeholder text stays in the message when its number has no value.
                out.append(pattern.substr(pos, length));
            }
            pos += length;
        } else if (isSequentialConversion(next) && nextSequential < values.size()) {
            const auto& value = values[nextSequential++];
            out += next == 'x' ? hexText(value) : Text(value);
            pos += 2;
        } else {
            // A conversion with no value left copies '%' here and its letter on the next step.
            out += c;
            ++pos;
        }
    }
    return out;
}
