// Turns a column of cell texts into a typed column of the pool as its cells arrive, a block of
// rows or a single cell at a time, without keeping the texts. The type is the first of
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
//
// Values are held in the type every present cell so far fits. A cell that fits only a later
// type widens the column from the values held: integers become reals, dates date-times. A
// cell that fits no number or date makes the column one of strings, and the texts of the rows
// before are gone: those rows are stale until their cells are handed again (Refill).
#pragma once

#include "host/pool/KvLoadedTable.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class KvColumnTyper {
public:
    // Adds the cells of rows [row, row + cells.size()); `row` is at least Rows(), and the rows
    // skipped are missing.
    void Add(std::size_t row, std::span<const std::string_view> cells);
    // The rows added or skipped so far.
    std::size_t Rows() const noexcept { return rows_; }
    // The rows before this one are stale.
    std::size_t StaleRows() const noexcept { return stale_; }
    // Hands again the cells of stale rows [row, row + cells.size()), each row once.
    void Refill(std::size_t row, std::span<const std::string_view> cells);
    // Makes room for about `rows` rows in all; the column grows past them if need be.
    void Reserve(std::size_t rows);
    // The typed column of `rows` rows, at least Rows(): the rows after the last added are
    // missing. Every stale row must have been handed again. Leaves the typer empty.
    KvLoadedColumn Finish(std::string name, std::size_t rows);

    // Types a whole column at once.
    static KvLoadedColumn Type(std::string name, std::span<const std::string_view> cells);

    static bool IsMissing(std::string_view cell) noexcept;
    static std::optional<int> ParseInteger(std::string_view cell) noexcept;
    static std::optional<double> ParseReal(std::string_view cell) noexcept;
    static std::optional<int> ParseDate(std::string_view cell) noexcept;
    static std::optional<double> ParseDateTime(std::string_view cell) noexcept;

private:
    // What the values held are; None while every cell was missing.
    enum class Kind { None, Integer, Real, Date, DateTime, String };

    std::size_t AddWhileFitting(std::span<const std::string_view> cells);
    void Widen(std::string_view cell);
    void Become(Kind kind);
    void ReserveValues(std::size_t room);
    void IntegersToReals();
    void DaysToDateTimes();
    void BecomeStrings();
    void AppendMissing(std::size_t count);
    void AppendText(std::string_view cell);
    std::int64_t KeepText(std::string_view cell);
    std::size_t Room() const noexcept;
    void PutMissingFirst();

    Kind kind_ = Kind::None;
    KvLoadedColumn column_;
    std::size_t start_ = 0; // the row of the first value held: the rows before are missing
    std::size_t rows_ = 0;
    std::size_t stale_ = 0;
    std::size_t reserved_ = 0;
    // The integers written as a negative zero ("-0"), by index: as reals they are -0.0.
    std::vector<std::size_t> negativeZeros_;
};
