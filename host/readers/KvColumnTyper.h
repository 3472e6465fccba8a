// Turns a column of cell texts into a typed column of the pool. The type is the first of
// integer, real, date, date-time and string that every present cell of the column fits:
//   integer    optional sign and decimal digits, within -2147483647 ... 2147483647
//              (INT_MIN is the pool's missing integer, so it makes the column real)
//   real       a finite decimal with optional fraction and exponent ("inf", "nan" and
//              hexadecimal do not count; a value beyond the double range does not either)
//   date       yyyy-mm-dd, a real calendar date
//   date-time  yyyy-mm-dd then "T" or a space then hh:mm, hh:mm:ss or hh:mm:ss.fraction,
//              optionally ending in "Z"; a plain date counts as its midnight. Stored as
//              seconds since 1970-01-01T00:00:00 in a real column marked as date-time.
//   string     anything else, kept exactly as written
// Numbers, dates and times may have spaces around them. A missing cell is one that is empty
// or blank, or reads NA, N/A, n/a, #N/A, null, NULL or NaN; it takes the column type's missing
// value and does not decide the type. A column without any present cell is a string column.
#pragma once

#include "host/pool/KvLoadedTable.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

class KvColumnTyper {
public:
    static KvLoadedColumn Type(std::string name, std::span<const std::string_view> cells);

    static bool IsMissing(std::string_view cell) noexcept;
    static std::optional<int> ParseInteger(std::string_view cell) noexcept;
    static std::optional<double> ParseReal(std::string_view cell) noexcept;
    static std::optional<int> ParseDate(std::string_view cell) noexcept;
    static std::optional<double> ParseDateTime(std::string_view cell) noexcept;
};
