/*
 * Converts between day numbers and civil year, month and day, and between dates and "yyyy-mm-dd"
 * text. FromIso checks the fields, builds a day number with FromYMD and converts it back with
 * ToCivil to reject dates that do not exist; ToIso runs the other way.
 */
#include "host/base/KvDate.h"

#include <charconv>
#include <cstdio>

// Day-number conversions after the well-known era-based civil calendar algorithms: a 400-year
// era has exactly 146097 days, and counting years from March puts the leap day last.

KvDate KvDate::FromYMD(int year, int month, int day) noexcept {
    const int y = year - (month <= 2 ? 1 : 0);
    // Floors the division for negative years, since integer division truncates toward zero; for
    // 1970-01-01 the shifted year is 1969, era 4 and year of era 369, giving exactly day 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    // Days count from March 1, so January 1 is day (153 * 10 + 2) / 5 = 306 of the shifted year.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return KvDate(era * 146097 + dayOfEra - 719468);
}

KvDate::Civil KvDate::ToCivil() const noexcept {
    const int z = day_ + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int dayOfEra = z - era * 146097;
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int mp = (5 * dayOfYear + 2) / 153;
    const int day = dayOfYear - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so 10 and 11 are January and February, which belong to the next
    // civil year.
    const int month = mp < 10 ? mp + 3 : mp - 9;
    return Civil{yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::optional<KvDate> KvDate::FromIso(std::string_view text) noexcept {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    auto field = [&](std::size_t at, std::size_t length, int& out) {
        const char* first = text.data() + at;
        const char* last = first + length;
        // from_chars would accept a leading minus sign, so every character must be a digit first.
        for (const char* p = first; p != last; ++p) {
            if (*p < '0' || *p > '9') {
                return false;
            }
        }
        return std::from_chars(first, last, out).ptr == last;
    };
    int year = 0;
    int month = 0;
    int day = 0;
    if (!field(0, 4, year) || !field(5, 2, month) || !field(8, 2, day) || month < 1 || month > 12 ||
        day < 1) {
        return std::nullopt;
    }
    const KvDate date = FromYMD(year, month, day);
    const Civil back = date.ToCivil();
    // An impossible day rolls into the next month, such as 2023-02-30 coming back as March 2, so
    // any change rejects the text.
    if (back.month != month || back.day != day) {
        return std::nullopt;
    }
    return date;
}

std::string KvDate::ToIso() const {
    if (IsMissing()) {
        return {};
    }
    const Civil c = ToCivil();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
    return buf;
}
