// Turns a column of cell texts into a typed column of the pool as its cells arrive, a block of
// rows or a single cell at a time, without keeping the texts. The type is the first of
// integer, real, date, date-time and string that every present cell of the column fits:
//   integer    optional sign and decimal digits, within -2147483647 ... 2147483647
//              (INT_MIN is the pool's missing integer, so it makes the column real)
//   real       a finite decimal with optional fraction and exponent ("inf", "nan" and
//              hexadecimal do not count; a value beyond the double range does not either).
//              An integer written without fraction or exponent beyond 2^53 in magnitude
//              is no real: a double does not hold every such integer exactly, so a column
//              with one keeps its texts.
//   date       a real calendar date in one form for the whole column: yyyy-mm-dd,
//              m/d/yyyy (month first), d-Mon-yy or d-Mon-yyyy, Mon d yyyy or Mon d, yyyy
//              (Mon: Jan ... Dec in any letter case; yy: 00-68 are 2000-2068, 69-99 are
//              1969-1999)
//   date-time  yyyy-mm-dd then "T" or a space then hh:mm, hh:mm:ss or hh:mm:ss.fraction,
//              optionally ending in "Z" or an offset +hh:mm / -hh:mm, which is taken off;
//              a plain date counts as its midnight. Stored as seconds since
//              1970-01-01T00:00:00 in a real column marked as date-time (a KvDate holds days
//              only).
//   string     anything else, kept exactly as written
// Numbers, dates and times may have spaces around them. A missing cell is one that is empty
// or blank, or reads NA, N/A, n/a, #N/A, null, NULL or NaN; it takes the column type's missing
// value and does not decide the type. A column without any present cell is a string column.
//
// A column whose present cells are dates of one form but for a few is a date column all the
// same: when the cells that are not dates of that form number at most one in ten of the
// present cells, or just one, and fewer than the dates. They become missing values; Finish
// tells how many were set aside.
//
// Values are held in the type every present cell so far fits. A cell that fits only a later
// type widens the column from the values held: integers become reals, dates date-times. A
// cell that fits no number or date of the column's form makes the column one of strings, and
// the texts of the rows before are gone: those rows are stale until their cells are handed
// again (Refill). A column of strings counts the dates among its texts and becomes a date
// column when it finishes, should the dates prevail as above.
#pragma once

#include "host/pool/KvLoadedTable.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class KvColumnTyper {
public:
    // The forms dates are written in; the dates of a column share one.
    enum class DateForm { Iso, MonthDayYear, DayMonYear, MonDayYear };
    static constexpr std::size_t kDateForms = 4;

    // The present cells of a date column that were no dates of its form and became missing.
    struct SetAside {
        std::size_t cells = 0;
        std::size_t firstRow = 0;
        DateForm form = DateForm::Iso;
        bool dateTimes = false; // the column holds date-times of the form yyyy-mm-dd
    };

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
    // missing. Every stale row must have been handed again. Leaves the typer empty. The cells
    // a date column set aside are told in `setAside` when given.
    KvLoadedColumn Finish(std::string name, std::size_t rows, SetAside* setAside = nullptr);

    // Types a whole column at once.
    static KvLoadedColumn Type(std::string name, std::span<const std::string_view> cells);

    static bool IsMissing(std::string_view cell) noexcept;
    static std::optional<int> ParseInteger(std::string_view cell) noexcept;
    static std::optional<double> ParseReal(std::string_view cell) noexcept;
    static std::optional<int> ParseDate(std::string_view cell,
                                        DateForm form = DateForm::Iso) noexcept;
    static std::optional<double> ParseDateTime(std::string_view cell) noexcept;
    // The form of a date or date-time cell, or nullopt for a cell that is none.
    static std::optional<DateForm> FormOf(std::string_view cell) noexcept;
    // The form as messages show it: "yyyy-mm-dd", "m/d/yyyy", "d-Mon-yy", "Mon d yyyy", and
    // "yyyy-mm-ddThh:mm" for date-times.
    static const char* FormText(DateForm form, bool dateTimes = false) noexcept;

private:
    // What the values held are; None while every cell was missing.
    enum class Kind { None, Integer, Real, Date, DateTime, String };

    std::size_t AddWhileFitting(std::span<const std::string_view> cells);
    void Begin(std::string_view cell);
    void Widen(std::string_view cell);
    void Become(Kind kind);
    void ReserveValues(std::size_t room);
    void IntegersToReals();
    void DaysToDateTimes();
    void BecomeStrings();
    void AppendMissing(std::size_t count);
    void AppendText(std::string_view cell);
    std::int64_t KeepText(std::string_view cell);
    void CountDate(std::string_view cell);
    void BecomeDatesIfTheyPrevail(SetAside* setAside);
    void TextsToDates(DateForm form, bool times, SetAside* setAside);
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
    DateForm form_ = DateForm::Iso; // of the dates held
    // While the column holds strings: its present cells, the dates among them by form, and
    // the date-times among the dates of the form yyyy-mm-dd.
    std::size_t present_ = 0;
    std::array<std::size_t, kDateForms> dates_{};
    std::size_t dateTimes_ = 0;
};
