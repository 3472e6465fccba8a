/*
 * Converts a KvVal between its alternatives. AsInt and AsDouble accept numbers, and texts that
 * still parse to their last character after leading and trailing blanks and tabs are trimmed.
 * ToString formats numbers through KvPattern::Text and joins an integer list with single blanks.
 */
#include "host/text/KvVal.h"

#include "host/base/KvPattern.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace {

// Strips only blanks and tabs from both ends; other whitespace such as newlines stays and makes
// the parse below fail.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

std::optional<int> KvVal::AsInt() const {
    if (const int* i = std::get_if<int>(&value_)) {
        return *i;
    }
    if (const double* d = std::get_if<double>(&value_)) {
        // Only finite whole reals inside int's range convert: 3.0 gives 3, while 3.5, 1e10 and NaN
        // give nullopt.
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= INT_MIN && *d <= INT_MAX) {
            return static_cast<int>(*d);
        }
        return std::nullopt;
    }
    if (const std::string* s = std::get_if<std::string>(&value_)) {
        const std::string_view text = trimmed(*s);
        int v = 0;
        // from_chars takes no leading '+' and stops at the first non-digit, so "+5" and "42x" fail
        // the checks below while " 42 " gives 42.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // The end check rejects trailing characters, and the empty check rejects a text that was
        // only blanks.
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) {
            return v;
        }
    }
    return std::nullopt;
}

std::optional<double> KvVal::AsDouble() const {
    if (const int* i = std::get_if<int>(&value_)) {
        return *i;
    }
    if (const double* d = std::get_if<double>(&value_)) {
        return *d;
    }
    if (const std::string* s = std::get_if<std::string>(&value_)) {
        const std::string_view text = trimmed(*s);
        double v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) {
            return v;
        }
    }
    return std::nullopt;
}

// An empty value gives an empty text, and so does an empty list.
std::string KvVal::ToString() const {
    if (const int* i = std::get_if<int>(&value_)) {
        return KvPattern::Text(std::int64_t{*i});
    }
    if (const double* d = std::get_if<double>(&value_)) {
        return KvPattern::Text(*d);
    }
    if (const std::string* s = std::get_if<std::string>(&value_)) {
        return *s;
    }
    std::string out;
    if (const auto* list = std::get_if<std::vector<int>>(&value_)) {
        // {1, 2, 3} becomes "1 2 3": a blank goes before every element but the first.
        for (int v : *list) {
            if (!out.empty()) {
                out += ' ';
            }
            out += KvPattern::Text(std::int64_t{v});
        }
    }
    return out;
}
