#include "host/readers/KvColumnTyper.h"

#include "host/base/KvDate.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view cell) {
    std::size_t first = 0;
    std::size_t last = cell.size();
    while (first < last && (cell[first] == ' ' || cell[first] == '\t')) {
        ++first;
    }
    while (last > first && (cell[last - 1] == ' ' || cell[last - 1] == '\t')) {
        --last;
    }
    return cell.substr(first, last - first);
}

// Digits from `at` while they last; answers how many.
std::size_t DigitRun(std::string_view text, std::size_t at) {
    std::size_t n = 0;
    while (at + n < text.size() && IsDigit(text[at + n])) {
        ++n;
    }
    return n;
}

// The shape of a finite decimal: sign, digits with an optional point, optional exponent.
bool LooksDecimal(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    const std::size_t whole = DigitRun(text, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        fraction = DigitRun(text, at);
        at += fraction;
    }
    if (whole + fraction == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        const std::size_t exponent = DigitRun(text, at);
        if (exponent == 0) {
            return false;
        }
        at += exponent;
    }
    return at == text.size();
}

// Whether a decimal that from_chars found out of range is too large (rather than too small):
// the power of ten of its first significant digit is positive.
bool Overflows(std::string_view text) {
    if (text.front() == '-') {
        text.remove_prefix(1);
    }
    const std::size_t e = text.find_first_of("eE");
    std::int64_t exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        if (digits.front() == '+') {
            digits.remove_prefix(1);
        }
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        if (error != std::errc{}) {
            return digits.front() != '-';
        }
        // Far beyond any double either way, and small enough to add to a text length.
        constexpr std::int64_t kFar = std::int64_t{1} << 62;
        exponent = std::clamp(exponent, -kFar, kFar);
        text = text.substr(0, e);
    }
    const std::size_t point = std::min(text.find('.'), text.size());
    const std::size_t first = text.find_first_of("123456789");
    const auto lead = first < point ? static_cast<std::int64_t>(point - first - 1)
                                    : -static_cast<std::int64_t>(first - point);
    return lead + exponent > 0;
}

// Two digits at `at` as a number no larger than `most`.
bool TwoDigits(std::string_view text, std::size_t at, int most, int& out) {
    if (at + 2 > text.size() || !IsDigit(text[at]) || !IsDigit(text[at + 1])) {
        return false;
    }
    out = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return out <= most;
}

// The day number of "yyyy-mm-dd", a real calendar date; checked here rather than through a
// round trip of the day number, as this runs once per cell.
std::optional<int> IsoDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    int year = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!IsDigit(text[i])) {
            return std::nullopt;
        }
        year = year * 10 + (text[i] - '0');
    }
    int month = 0;
    int day = 0;
    if (!TwoDigits(text, 5, 12, month) || !TwoDigits(text, 8, 31, day) || month == 0 || day == 0) {
        return std::nullopt;
    }
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) {
        return std::nullopt;
    }
    return KvDate::FromYMD(year, month, day).DayNumber();
}

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.f..." as seconds of the day.
std::optional<double> TimeOfDay(std::string_view text) {
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!TwoDigits(text, 0, 23, hour) || text.size() < 5 || text[2] != ':' ||
        !TwoDigits(text, 3, 59, minute)) {
        return std::nullopt;
    }
    double seconds = hour * 3600.0 + minute * 60.0;
    if (text.size() == 5) {
        return seconds;
    }
    if (text[5] != ':' || !TwoDigits(text, 6, 59, second)) {
        return std::nullopt;
    }
    seconds += second;
    if (text.size() == 8) {
        return seconds;
    }
    const std::size_t digits = DigitRun(text, 9);
    if (text[8] != '.' || digits == 0 || 9 + digits != text.size()) {
        return std::nullopt;
    }
    // Nanoseconds are the finest a double of seconds since 1970 can tell apart anyway.
    double fraction = 0;
    double scale = 1;
    for (std::size_t i = 9; i < text.size() && i < 18; ++i) {
        fraction = fraction * 10 + (text[i] - '0');
        scale *= 10;
    }
    return seconds + fraction / scale;
}

bool IsMissingCell(std::string_view cell) {
    // Checked on the raw cell first: nearly every cell is neither blank nor a token.
    if (!cell.empty() && cell.front() != ' ' && cell.front() != '\t' && cell.back() != ' ' &&
        cell.back() != '\t' && cell.size() > 4) {
        return false;
    }
    const std::string_view text = Trim(cell);
    switch (text.size()) {
    case 0:
        return true;
    case 2:
        return text == "NA";
    case 3:
        return text == "N/A" || text == "n/a" || text == "NaN";
    case 4:
        return text == "#N/A" || text == "null" || text == "NULL";
    default:
        return false;
    }
}

std::optional<int> IntegerOf(std::string_view cell) {
    const std::string_view text = Trim(cell);
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+')) {
        ++at;
    }
    if (at == text.size()) {
        return std::nullopt;
    }
    while (at + 1 < text.size() && text[at] == '0') {
        ++at;
    }
    // Ten digits hold every int32, and keep the sum below overflow.
    if (text.size() - at > 10) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (!IsDigit(text[at])) {
            return std::nullopt;
        }
        value = value * 10 + (text[at] - '0');
    }
    if (negative) {
        value = -value;
    }
    if (value <= INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<double> RealOf(std::string_view cell) {
    std::string_view text = Trim(cell);
    if (!LooksDecimal(text)) {
        return std::nullopt;
    }
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        if (Overflows(text)) {
            return std::nullopt;
        }
        return text.front() == '-' ? -0.0 : 0.0;
    }
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> DateOf(std::string_view cell) {
    return IsoDay(Trim(cell));
}

std::optional<double> DateTimeOf(std::string_view cell) {
    std::string_view text = Trim(cell);
    const std::optional<int> day = IsoDay(text.substr(0, 10));
    if (!day) {
        return std::nullopt;
    }
    const double midnight = *day * 86400.0;
    if (text.size() == 10) {
        return midnight;
    }
    if (text[10] != 'T' && text[10] != ' ') {
        return std::nullopt;
    }
    text.remove_prefix(11);
    if (!text.empty() && text.back() == 'Z') {
        text.remove_suffix(1);
    }
    const std::optional<double> time = TimeOfDay(text);
    if (!time) {
        return std::nullopt;
    }
    return midnight + *time;
}

template <typename T, typename Parse>
bool Fill(std::span<const std::string_view> cells, std::vector<T>& values, T missing,
          bool& anyPresent, Parse parse) {
    values.resize(cells.size());
    anyPresent = false;
    for (std::size_t row = 0; row < cells.size(); ++row) {
        const std::string_view cell = cells[row];
        if (IsMissingCell(cell)) {
            values[row] = missing;
            continue;
        }
        const std::optional<T> value = parse(cell);
        if (!value) {
            std::vector<T>().swap(values);
            return false;
        }
        values[row] = *value;
        anyPresent = true;
    }
    return true;
}

void FillStrings(std::span<const std::string_view> cells, KvLoadedColumn& column) {
    std::size_t bytes = 0;
    for (const std::string_view cell : cells) {
        bytes += cell.size() + 1;
    }
    column.text.reserve(bytes);
    column.textOffsets.resize(cells.size());
    for (std::size_t row = 0; row < cells.size(); ++row) {
        const std::string_view cell = cells[row];
        if (IsMissingCell(cell)) {
            column.textOffsets[row] = -1;
            continue;
        }
        column.textOffsets[row] = static_cast<std::int64_t>(column.text.size());
        column.text.append(cell);
        column.text.push_back('\0');
    }
}

} // namespace

// The members forward to the functions above, which the typing loops can inline.
bool KvColumnTyper::IsMissing(std::string_view cell) noexcept {
    return IsMissingCell(cell);
}

std::optional<int> KvColumnTyper::ParseInteger(std::string_view cell) noexcept {
    return IntegerOf(cell);
}

std::optional<double> KvColumnTyper::ParseReal(std::string_view cell) noexcept {
    return RealOf(cell);
}

std::optional<int> KvColumnTyper::ParseDate(std::string_view cell) noexcept {
    return DateOf(cell);
}

std::optional<double> KvColumnTyper::ParseDateTime(std::string_view cell) noexcept {
    return DateTimeOf(cell);
}

KvLoadedColumn KvColumnTyper::Type(std::string name, std::span<const std::string_view> cells) {
    KvLoadedColumn column;
    bool anyPresent = false;
    if (Fill(cells, column.integers, INT_MIN, anyPresent,
             [](std::string_view c) { return IntegerOf(c); })) {
        column.type = KvDatatypeInteger;
    } else if (Fill(cells, column.reals, -DBL_MAX, anyPresent,
                    [](std::string_view c) { return RealOf(c); })) {
        column.type = KvDatatypeReal;
    } else if (Fill(cells, column.days, INT_MIN, anyPresent,
                    [](std::string_view c) { return DateOf(c); })) {
        column.type = KvDatatypeDate;
    } else if (Fill(cells, column.reals, -DBL_MAX, anyPresent,
                    [](std::string_view c) { return DateTimeOf(c); })) {
        column.type = KvDatatypeReal;
        column.isDateTime = true;
    } else {
        anyPresent = false;
    }
    if (!anyPresent) {
        // Only text fits, or no present cell decided anything.
        column = KvLoadedColumn{};
        FillStrings(cells, column);
    }
    column.name = std::move(name);
    return column;
}
