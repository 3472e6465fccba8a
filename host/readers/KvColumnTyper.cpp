#include "host/readers/KvColumnTyper.h"

#include "host/base/KvDate.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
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

// The day number of a real calendar date.
std::optional<int> CalendarDay(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1) {
        return std::nullopt;
    }
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) {
        return std::nullopt;
    }
    return KvDate::FromYMD(year, month, day).DayNumber();
}

// The day number of "yyyy-mm-dd"; checked at fixed places rather than through a round trip
// of the day number, as this runs once per cell of most date columns.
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
    if (!TwoDigits(text, 5, 12, month) || !TwoDigits(text, 8, 31, day)) {
        return std::nullopt;
    }
    return CalendarDay(year, month, day);
}

// Three lower-case letters as one number, for comparing names at once.
constexpr unsigned Packed(const char (&name)[4]) {
    return static_cast<unsigned>(name[0]) << 16 | static_cast<unsigned>(name[1]) << 8 |
           static_cast<unsigned>(name[2]);
}

constexpr unsigned kMonths[] = {
    Packed("jan"), Packed("feb"), Packed("mar"), Packed("apr"), Packed("may"), Packed("jun"),
    Packed("jul"), Packed("aug"), Packed("sep"), Packed("oct"), Packed("nov"), Packed("dec"),
};

// Steps through the parts of a date written in one of the other forms.
class DateCursor {
public:
    explicit DateCursor(std::string_view text) : text_(text) {}

    // A number of `fewest` to `most` digits.
    bool Number(std::size_t fewest, std::size_t most, int& out) {
        const std::size_t digits = DigitRun(text_, at_);
        if (digits < fewest || digits > most) {
            return false;
        }
        out = 0;
        for (const std::size_t end = at_ + digits; at_ < end; ++at_) {
            out = out * 10 + (text_[at_] - '0');
        }
        return true;
    }

    // A year of four digits, or of two: 00-68 are 2000-2068, 69-99 are 1969-1999.
    bool Year(int& out) {
        const std::size_t digits = DigitRun(text_, at_);
        if ((digits != 2 && digits != 4) || !Number(digits, digits, out)) {
            return false;
        }
        if (digits == 2) {
            out += out < 69 ? 2000 : 1900;
        }
        return true;
    }

    // Jan ... Dec, in any letter case.
    bool MonthName(int& out) {
        if (at_ + 3 > text_.size()) {
            return false;
        }
        const auto lower = [this](std::size_t i) {
            return static_cast<unsigned>(static_cast<unsigned char>(text_[at_ + i]) | 0x20u);
        };
        const unsigned name = lower(0) << 16 | lower(1) << 8 | lower(2);
        const unsigned* const found = std::find(std::begin(kMonths), std::end(kMonths), name);
        if (found == std::end(kMonths)) {
            return false;
        }
        out = static_cast<int>(found - std::begin(kMonths)) + 1;
        at_ += 3;
        return true;
    }

    bool Skip(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // One space or more.
    bool Spaces() {
        const std::size_t from = at_;
        while (Skip(' ')) {
        }
        return at_ > from;
    }

    bool AtEnd() const { return at_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// "m/d/yyyy", month and day of one or two digits.
std::optional<int> MonthDayYearDay(std::string_view text) {
    DateCursor at(text);
    int month = 0;
    int day = 0;
    int year = 0;
    if (!at.Number(1, 2, month) || !at.Skip('/') || !at.Number(1, 2, day) || !at.Skip('/') ||
        !at.Number(4, 4, year) || !at.AtEnd()) {
        return std::nullopt;
    }
    return CalendarDay(year, month, day);
}

// "d-Mon-yy" or "d-Mon-yyyy".
std::optional<int> DayMonYearDay(std::string_view text) {
    DateCursor at(text);
    int day = 0;
    int month = 0;
    int year = 0;
    if (!at.Number(1, 2, day) || !at.Skip('-') || !at.MonthName(month) || !at.Skip('-') ||
        !at.Year(year) || !at.AtEnd()) {
        return std::nullopt;
    }
    return CalendarDay(year, month, day);
}

// "Mon d yyyy" or "Mon d, yyyy".
std::optional<int> MonDayYearDay(std::string_view text) {
    DateCursor at(text);
    int month = 0;
    int day = 0;
    int year = 0;
    if (!at.MonthName(month) || !at.Spaces() || !at.Number(1, 2, day)) {
        return std::nullopt;
    }
    at.Skip(',');
    if (!at.Spaces() || !at.Number(4, 4, year) || !at.AtEnd()) {
        return std::nullopt;
    }
    return CalendarDay(year, month, day);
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

// The offset "+hh:mm" or "-hh:mm" that ends a time of day, in seconds east of UTC; nullopt
// when the time ends otherwise.
std::optional<double> ZoneOffset(std::string_view time) {
    constexpr std::size_t kZone = 6;
    if (time.size() < kZone) {
        return std::nullopt;
    }
    const std::string_view zone = time.substr(time.size() - kZone);
    int hours = 0;
    int minutes = 0;
    if ((zone[0] != '+' && zone[0] != '-') || !TwoDigits(zone, 1, 23, hours) || zone[3] != ':' ||
        !TwoDigits(zone, 4, 59, minutes)) {
        return std::nullopt;
    }
    const double seconds = hours * 3600.0 + minutes * 60.0;
    return zone[0] == '-' ? -seconds : seconds;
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

// Whether a decimal written without fraction or exponent lies beyond 2^53 in magnitude,
// where doubles no longer hold every integer.
bool BeyondExactIntegers(std::string_view text) {
    constexpr std::string_view kLimit = "9007199254740992";
    if (text.size() < kLimit.size() || text.find_first_of(".eE") != std::string_view::npos) {
        return false;
    }
    if (text.front() == '+' || text.front() == '-') {
        text.remove_prefix(1);
    }
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
    return text.size() > kLimit.size() || (text.size() == kLimit.size() && text > kLimit);
}

std::optional<double> RealOf(std::string_view cell) {
    std::string_view text = Trim(cell);
    if (!LooksDecimal(text) || BeyondExactIntegers(text)) {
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
    double offset = 0;
    if (!text.empty() && text.back() == 'Z') {
        text.remove_suffix(1);
    } else if (const std::optional<double> zone = ZoneOffset(text)) {
        offset = *zone;
        text.remove_suffix(6);
    }
    const std::optional<double> time = TimeOfDay(text);
    if (!time) {
        return std::nullopt;
    }
    return midnight + *time - offset;
}

std::optional<int> DayOf(KvColumnTyper::DateForm form, std::string_view cell) {
    const std::string_view text = Trim(cell);
    switch (form) {
    case KvColumnTyper::DateForm::Iso:
        return IsoDay(text);
    case KvColumnTyper::DateForm::MonthDayYear:
        return MonthDayYearDay(text);
    case KvColumnTyper::DateForm::DayMonYear:
        return DayMonYearDay(text);
    case KvColumnTyper::DateForm::MonDayYear:
        return MonDayYearDay(text);
    }
    return std::nullopt;
}

// The form of a date cell, and whether it holds a time of day.
struct CellForm {
    KvColumnTyper::DateForm form;
    bool time;
};

// Whether a cell that starts with `c` may be a date: a digit, a blank before one, or the
// first letter of a month's name.
bool MayStartADate(char c) {
    switch (c | 0x20) {
    case 'a':
    case 'd':
    case 'f':
    case 'j':
    case 'm':
    case 'n':
    case 'o':
    case 's':
        return true;
    default:
        return IsDigit(c) || c == ' ' || c == '\t';
    }
}

// Each form starts its own way, so a cell is tried in the one form it may be. Most texts of a
// column of strings are turned away by their first character.
std::optional<CellForm> FormOfCell(std::string_view cell) {
    using Form = KvColumnTyper::DateForm;
    if (cell.empty() || !MayStartADate(cell.front())) {
        return std::nullopt;
    }
    const std::string_view text = Trim(cell);
    if (text.empty()) {
        return std::nullopt;
    }
    if (!IsDigit(text[0])) {
        return MonDayYearDay(text) ? std::optional(CellForm{Form::MonDayYear, false})
                                   : std::nullopt;
    }
    if (text.size() >= 10 && text[4] == '-') {
        if (IsoDay(text)) {
            return CellForm{Form::Iso, false};
        }
        return DateTimeOf(text) ? std::optional(CellForm{Form::Iso, true}) : std::nullopt;
    }
    if (MonthDayYearDay(text)) {
        return CellForm{Form::MonthDayYear, false};
    }
    return DayMonYearDay(text) ? std::optional(CellForm{Form::DayMonYear, false}) : std::nullopt;
}

// Appends the value of each cell while the cells fit `parse`; answers how many were appended.
template <typename T, typename Parse>
std::size_t AppendWhileFitting(std::span<const std::string_view> cells, std::vector<T>& values,
                               T missing, Parse parse) {
    std::size_t n = 0;
    for (; n < cells.size(); ++n) {
        const std::string_view cell = cells[n];
        if (IsMissingCell(cell)) {
            values.push_back(missing);
            continue;
        }
        const std::optional<T> value = parse(cell);
        if (!value) {
            break;
        }
        values.push_back(*value);
    }
    return n;
}

bool IsNegativeZero(std::string_view cell, int value) {
    return value == 0 && Trim(cell).front() == '-';
}

// Gives up the memory of `values`, not only its elements.
template <typename T>
void Release(std::vector<T>& values) {
    std::vector<T>().swap(values);
}

// Gives back the room `values` holds beyond its size when a guess of its size was well off.
template <typename T>
void FitCapacity(T& values) {
    if (values.capacity() - values.size() > values.size() / 8) {
        values.shrink_to_fit();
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

std::optional<int> KvColumnTyper::ParseDate(std::string_view cell, DateForm form) noexcept {
    return DayOf(form, cell);
}

std::optional<double> KvColumnTyper::ParseDateTime(std::string_view cell) noexcept {
    return DateTimeOf(cell);
}

std::optional<KvColumnTyper::DateForm> KvColumnTyper::FormOf(std::string_view cell) noexcept {
    const std::optional<CellForm> form = FormOfCell(cell);
    return form ? std::optional(form->form) : std::nullopt;
}

const char* KvColumnTyper::FormText(DateForm form, bool dateTimes) noexcept {
    switch (form) {
    case DateForm::Iso:
        return dateTimes ? "yyyy-mm-ddThh:mm" : "yyyy-mm-dd";
    case DateForm::MonthDayYear:
        return "m/d/yyyy";
    case DateForm::DayMonYear:
        return "d-Mon-yy";
    case DateForm::MonDayYear:
        return "Mon d yyyy";
    }
    return "";
}

KvLoadedColumn KvColumnTyper::Type(std::string name, std::span<const std::string_view> cells) {
    KvColumnTyper typer;
    typer.Add(0, cells);
    typer.Refill(0, cells.first(typer.StaleRows()));
    return typer.Finish(std::move(name), cells.size());
}

void KvColumnTyper::Add(std::size_t row, std::span<const std::string_view> cells) {
    AppendMissing(row - rows_);
    rows_ = row;
    while (!cells.empty()) {
        const std::size_t added = AddWhileFitting(cells);
        rows_ += added;
        cells = cells.subspan(added);
        if (!cells.empty()) {
            Widen(cells.front());
        }
    }
}

// Adds cells while they fit the kind of the values held; stops at the first that does not.
std::size_t KvColumnTyper::AddWhileFitting(std::span<const std::string_view> cells) {
    switch (kind_) {
    case Kind::None:
        return static_cast<std::size_t>(
            std::find_if_not(cells.begin(), cells.end(), IsMissingCell) - cells.begin());
    case Kind::Integer:
        return AppendWhileFitting(cells, column_.integers, INT_MIN, [this](std::string_view c) {
            const std::optional<int> value = IntegerOf(c);
            if (value && IsNegativeZero(c, *value)) {
                negativeZeros_.push_back(column_.integers.size());
            }
            return value;
        });
    case Kind::Real:
        return AppendWhileFitting(cells, column_.reals, -DBL_MAX,
                                  [](std::string_view c) { return RealOf(c); });
    case Kind::Date:
        if (form_ == DateForm::Iso) {
            return AppendWhileFitting(cells, column_.days, INT_MIN,
                                      [](std::string_view c) { return DateOf(c); });
        }
        return AppendWhileFitting(cells, column_.days, INT_MIN,
                                  [form = form_](std::string_view c) { return DayOf(form, c); });
    case Kind::DateTime:
        return AppendWhileFitting(cells, column_.reals, -DBL_MAX,
                                  [](std::string_view c) { return DateTimeOf(c); });
    case Kind::String:
        for (const std::string_view cell : cells) {
            AppendText(cell);
        }
        return cells.size();
    }
    return 0;
}

// The first kind of a column, from its first present cell.
void KvColumnTyper::Begin(std::string_view cell) {
    if (IntegerOf(cell)) {
        Become(Kind::Integer);
        return;
    }
    if (RealOf(cell)) {
        Become(Kind::Real);
        return;
    }
    const std::optional<CellForm> form = FormOfCell(cell);
    if (!form) {
        Become(Kind::String);
        return;
    }
    form_ = form->form;
    Become(form->time ? Kind::DateTime : Kind::Date);
}

// Changes the kind of the column so that `cell`, a present cell the values held do not fit,
// fits too. Integers only ever widen to reals and dates to date-times: no number is a date.
void KvColumnTyper::Widen(std::string_view cell) {
    switch (kind_) {
    case Kind::None:
        start_ = rows_;
        Begin(cell);
        return;
    case Kind::Integer:
        if (RealOf(cell)) {
            IntegersToReals();
            return;
        }
        break;
    case Kind::Date:
        if (form_ == DateForm::Iso && DateTimeOf(cell)) {
            DaysToDateTimes();
            return;
        }
        break;
    default:
        break;
    }
    BecomeStrings();
}

// The first kind of a column, which holds no values yet.
void KvColumnTyper::Become(Kind kind) {
    kind_ = kind;
    ReserveValues(Room());
}

void KvColumnTyper::ReserveValues(std::size_t room) {
    switch (kind_) {
    case Kind::None:
        break;
    case Kind::Integer:
        column_.integers.reserve(room);
        break;
    case Kind::Real:
    case Kind::DateTime:
        column_.reals.reserve(room);
        break;
    case Kind::Date:
        column_.days.reserve(room);
        break;
    case Kind::String:
        column_.textOffsets.reserve(room);
        break;
    }
}

void KvColumnTyper::IntegersToReals() {
    std::vector<double>& reals = column_.reals;
    reals.reserve(std::max(column_.integers.capacity(), Room()));
    for (const int value : column_.integers) {
        reals.push_back(value == INT_MIN ? -DBL_MAX : value);
    }
    for (const std::size_t at : negativeZeros_) {
        reals[at] = -0.0;
    }
    Release(column_.integers);
    Release(negativeZeros_);
    kind_ = Kind::Real;
}

void KvColumnTyper::DaysToDateTimes() {
    std::vector<double>& reals = column_.reals;
    reals.reserve(std::max(column_.days.capacity(), Room()));
    for (const int day : column_.days) {
        // As DateTimeOf reads a plain date: its midnight.
        reals.push_back(day == INT_MIN ? -DBL_MAX : day * 86400.0);
    }
    Release(column_.days);
    kind_ = Kind::DateTime;
}

// The rows held so far lose their values and wait for their texts.
void KvColumnTyper::BecomeStrings() {
    const std::size_t held = rows_ - start_;
    Release(column_.integers);
    Release(column_.reals);
    Release(column_.days);
    Release(negativeZeros_);
    Become(Kind::String);
    column_.textOffsets.assign(held, -1);
    stale_ = rows_;
}

void KvColumnTyper::AppendMissing(std::size_t count) {
    switch (kind_) {
    case Kind::None:
        return;
    case Kind::Integer:
        column_.integers.insert(column_.integers.end(), count, INT_MIN);
        return;
    case Kind::Real:
    case Kind::DateTime:
        column_.reals.insert(column_.reals.end(), count, -DBL_MAX);
        return;
    case Kind::Date:
        column_.days.insert(column_.days.end(), count, INT_MIN);
        return;
    case Kind::String:
        column_.textOffsets.insert(column_.textOffsets.end(), count, -1);
        return;
    }
}

void KvColumnTyper::AppendText(std::string_view cell) {
    if (IsMissingCell(cell)) {
        column_.textOffsets.push_back(-1);
        return;
    }
    column_.textOffsets.push_back(KeepText(cell));
    CountDate(cell);
}

// Counts a present cell of a column of strings, and the date it may be.
void KvColumnTyper::CountDate(std::string_view cell) {
    ++present_;
    if (!MayStartADate(cell.front())) {
        return;
    }
    if (const std::optional<CellForm> form = FormOfCell(cell)) {
        ++dates_[static_cast<std::size_t>(form->form)];
        dateTimes_ += form->time ? 1u : 0u;
    }
}

// Keeps the text of a present cell; answers its offset.
std::int64_t KvColumnTyper::KeepText(std::string_view cell) {
    const auto offset = static_cast<std::int64_t>(column_.text.size());
    column_.text.append(cell);
    column_.text.push_back('\0');
    return offset;
}

void KvColumnTyper::Refill(std::size_t row, std::span<const std::string_view> cells) {
    // Rows before the first value held had no present cell.
    for (std::size_t at = std::max(row, start_); at < row + cells.size(); ++at) {
        const std::string_view cell = cells[at - row];
        if (!IsMissingCell(cell)) {
            column_.textOffsets[at - start_] = KeepText(cell);
            CountDate(cell);
        }
    }
}

void KvColumnTyper::Reserve(std::size_t rows) {
    reserved_ = rows;
    const std::size_t room = Room();
    ReserveValues(room);
    if (kind_ != Kind::String) {
        return;
    }
    // The texts so far tell their length per row; stale rows have none yet.
    const std::size_t texted = rows_ - std::max(start_, stale_);
    if (texted > 0) {
        const double perRow =
            static_cast<double>(column_.text.size()) / static_cast<double>(texted);
        column_.text.reserve(static_cast<std::size_t>(perRow * static_cast<double>(room) * 1.05));
    }
}

KvLoadedColumn KvColumnTyper::Finish(std::string name, std::size_t rows, SetAside* setAside) {
    AppendMissing(rows - rows_);
    rows_ = rows;
    if (setAside != nullptr) {
        *setAside = SetAside{};
    }
    if (kind_ == Kind::None) {
        column_.textOffsets.assign(rows, -1);
    }
    if (kind_ == Kind::String) {
        BecomeDatesIfTheyPrevail(setAside);
    }
    PutMissingFirst();
    switch (kind_) {
    case Kind::Integer:
        column_.type = KvDatatypeInteger;
        FitCapacity(column_.integers);
        break;
    case Kind::Real:
    case Kind::DateTime:
        column_.type = KvDatatypeReal;
        FitCapacity(column_.reals);
        break;
    case Kind::Date:
        column_.type = KvDatatypeDate;
        FitCapacity(column_.days);
        break;
    default:
        column_.type = KvDatatypeString;
        FitCapacity(column_.textOffsets);
        FitCapacity(column_.text);
        break;
    }
    column_.isDateTime = kind_ == Kind::DateTime;
    column_.name = std::move(name);
    KvLoadedColumn column = std::move(column_);
    *this = KvColumnTyper();
    return column;
}

// Turns a column of strings into one of dates when all but a few of its present cells are
// dates of one form: those few at most a tenth of the cells, or a single one, and fewer than
// the dates.
void KvColumnTyper::BecomeDatesIfTheyPrevail(SetAside* setAside) {
    const auto most = std::max_element(dates_.begin(), dates_.end());
    const std::size_t others = present_ - *most;
    if (*most <= others || others > std::max<std::size_t>(1, present_ / 10)) {
        return;
    }
    const auto form = static_cast<DateForm>(most - dates_.begin());
    TextsToDates(form, form == DateForm::Iso && dateTimes_ > 0, setAside);
}

// Reads the texts held as dates of `form`, or date-times; a text that is none is missing.
void KvColumnTyper::TextsToDates(DateForm form, bool times, SetAside* setAside) {
    const std::vector<std::int64_t> offsets = std::exchange(column_.textOffsets, {});
    const std::string text = std::exchange(column_.text, {});
    form_ = form;
    Become(times ? Kind::DateTime : Kind::Date);
    ReserveValues(offsets.size());
    SetAside aside{0, 0, form, times};
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const bool present = offsets[i] >= 0;
        const std::string_view cell = present ? text.c_str() + offsets[i] : std::string_view();
        bool read = false;
        if (times) {
            const std::optional<double> seconds = present ? DateTimeOf(cell) : std::nullopt;
            column_.reals.push_back(seconds.value_or(-DBL_MAX));
            read = seconds.has_value();
        } else {
            const std::optional<int> day = present ? DayOf(form, cell) : std::nullopt;
            column_.days.push_back(day.value_or(INT_MIN));
            read = day.has_value();
        }
        if (present && !read && aside.cells++ == 0) {
            aside.firstRow = start_ + i;
        }
    }
    if (setAside != nullptr) {
        *setAside = aside;
    }
}

// The rows reserved from the first value held on.
std::size_t KvColumnTyper::Room() const noexcept {
    return reserved_ > start_ ? reserved_ - start_ : 0;
}

// The rows before the first value held become missing values of the column's kind.
void KvColumnTyper::PutMissingFirst() {
    if (start_ == 0) {
        return;
    }
    const auto front = [this](auto& values, auto missing) {
        values.insert(values.begin(), start_, missing);
    };
    switch (kind_) {
    case Kind::Integer:
        front(column_.integers, INT_MIN);
        break;
    case Kind::Real:
    case Kind::DateTime:
        front(column_.reals, -DBL_MAX);
        break;
    case Kind::Date:
        front(column_.days, INT_MIN);
        break;
    default:
        front(column_.textOffsets, std::int64_t{-1});
        break;
    }
    start_ = 0;
}
