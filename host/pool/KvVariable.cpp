/*
 * Stores one column in its own type and builds the other three representations on first use, each
 * under cacheLock_, through the fill helpers that convert row by row and map missing values
 * between types. A string field's numbers and integers are its categories' display positions. For
 * that reason SetCategoryOrder reorders the index, and CategoryOrderChanged refills those two
 * caches in place. Text is the per-row conversion to text that fillTexts builds on.
 */
#include "host/pool/KvVariable.h"

#include "host/base/KvError.h"
#include "host/base/KvPattern.h"
#include "host/pool/KvNoticeBatch.h"
#include "host/pool/KvTable.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kMissingReal = -DBL_MAX;
constexpr int kMissingInt = INT_MIN;
constexpr double kSecondsPerDay = 86400.0;

// Splits seconds into whole days and a time of day. Using floor keeps the time non-negative for
// negative seconds: -3600 gives day -1 at 23:00:00. Fractions of a second are dropped.
std::string dateTimeText(double seconds) {
    const double days = std::floor(seconds / kSecondsPerDay);
    const double rest = seconds - days * kSecondsPerDay;
    const int whole = static_cast<int>(rest);
    const KvDate date(static_cast<int>(days));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%sT%02d:%02d:%02d", date.ToIso().c_str(), whole / 3600,
                  whole / 60 % 60, whole % 60);
    return buf;
}

} // namespace

KvVariable::KvVariable(KvTable* table, KvLoadedColumn&& column)
    : table_(table), name_(std::move(column.name)), type_(column.type),
      isDateTime_(column.isDateTime), length_(0) {
    // Any type other than real, integer or date is stored as a string field.
    switch (type_) {
    case KvDatatypeReal:
        reals_ = std::move(column.reals);
        length_ = static_cast<int>(reals_.size());
        break;
    case KvDatatypeInteger:
        integers_ = std::move(column.integers);
        length_ = static_cast<int>(integers_.size());
        break;
    case KvDatatypeDate:
        dates_.reserve(column.days.size());
        for (int day : column.days) {
            dates_.emplace_back(day);
        }
        length_ = static_cast<int>(dates_.size());
        break;
    default:
        type_ = KvDatatypeString;
        text_ = std::move(column.text);
        texts_.reserve(column.textOffsets.size());
        // A negative offset marks a missing text. The others point into text_, which is assigned
        // only here, so the pointers keep their target.
        for (std::int64_t offset : column.textOffsets) {
            texts_.emplace_back(offset < 0 ? nullptr : text_.c_str() + offset);
        }
        length_ = static_cast<int>(texts_.size());
        // Only string fields get an index, which is how SetCategoryOrder tells them apart.
        index_ = std::make_unique<KvStringIndex>(texts_);
        break;
    }
}

const KvVector<double>& KvVariable::FData() const {
    std::lock_guard lock(cacheLock_);
    if (!numbers_) {
        // A real field's numbers are made from reals_ itself; every other type is converted once
        // by fillNumbers.
        if (type_ == KvDatatypeReal) {
            numbers_ = std::make_unique<KvManualVector<double>>(const_cast<double*>(reals_.data()),
                                                                length_);
        } else {
            numbers_ = std::make_unique<KvManualVector<double>>(length_);
            fillNumbers(*numbers_);
        }
    }
    return *numbers_;
}

const KvVector<int>& KvVariable::IData() const {
    std::lock_guard lock(cacheLock_);
    if (!ints_) {
        if (type_ == KvDatatypeInteger) {
            ints_ =
                std::make_unique<KvManualVector<int>>(const_cast<int*>(integers_.data()), length_);
        } else {
            ints_ = std::make_unique<KvManualVector<int>>(length_);
            fillIntegers(*ints_);
        }
    }
    return *ints_;
}

const KvVector<KvCharStar>& KvVariable::SData() const {
    std::lock_guard lock(cacheLock_);
    if (!strings_) {
        // A string field's texts are texts_ itself. Other types are formatted once into
        // formatted_, and formattedTexts_ points into it.
        if (type_ != KvDatatypeString) {
            fillTexts();
        }
        auto& source = type_ == KvDatatypeString ? texts_ : formattedTexts_;
        strings_ = std::make_unique<KvManualVector<KvCharStar>>(
            const_cast<KvCharStar*>(source.data()), length_);
    }
    return *strings_;
}

const KvVector<KvDate>& KvVariable::DData() const {
    std::lock_guard lock(cacheLock_);
    if (!dateView_) {
        if (type_ == KvDatatypeDate) {
            dateView_ = std::make_unique<KvManualVector<KvDate>>(const_cast<KvDate*>(dates_.data()),
                                                                 length_);
        } else {
            dateView_ = std::make_unique<KvManualVector<KvDate>>(length_);
            fillDates(*dateView_);
        }
    }
    return *dateView_;
}

void KvVariable::SetCategoryOrder(const std::vector<int>& order) {
    if (!index_) {
        throw KvError::FromResource(8610, "?The field %1% has no categories to order", "CatO",
                                    {name_});
    }
    // OrderIs throws before changing anything, so a refused order leaves the caches unchanged and
    // publishes nothing.
    index_->OrderIs(order);
    // The caches are refilled before publishing, so views reacting to the notices read the new
    // positions.
    CategoryOrderChanged();
    if (table_) {
        // Positions moved: views recompute their layout (Data) and relabel (Name).
        KvNoticeBatch batch;
        table_->Publish(KvNotice::Data);
        table_->Publish(KvNotice::Name);
    }
}

void KvVariable::CategoryOrderChanged() {
    std::lock_guard lock(cacheLock_);
    // Only a string field's numbers and integers depend on the order; its texts are texts_, and
    // its dates hold no positions. Refilling into the existing vectors keeps references already
    // returned by FData and IData pointing at current values.
    if (type_ != KvDatatypeString) {
        return;
    }
    if (numbers_) {
        fillNumbers(*numbers_);
    }
    if (ints_) {
        fillIntegers(*ints_);
    }
}

void KvVariable::fillNumbers(KvManualVector<double>& out) const {
    out.Count(length_);
    double* data = out.Data();
    for (int i = 0; i < length_; ++i) {
        const auto row = static_cast<std::size_t>(i);
        switch (type_) {
        case KvDatatypeInteger:
            // Each type maps its own missing marker to -DBL_MAX. A string case's number is its
            // category's display position: with categories a and b and order [1, 0], a case of b
            // gets 0.
            data[row] = integers_[row] == kMissingInt ? kMissingReal : integers_[row];
            break;
        case KvDatatypeDate:
            data[row] = dates_[row].IsMissing() ? kMissingReal : dates_[row].DayNumber();
            break;
        case KvDatatypeString: {
            const int code = index_->Codes()[row];
            data[row] = code < 0 ? kMissingReal : index_->PositionOf(code);
            break;
        }
        default:
            data[row] = reals_[row];
            break;
        }
    }
}

void KvVariable::fillIntegers(KvManualVector<int>& out) const {
    out.Count(length_);
    int* data = out.Data();
    for (int i = 0; i < length_; ++i) {
        const auto row = static_cast<std::size_t>(i);
        switch (type_) {
        case KvDatatypeDate:
            data[row] = dates_[row].DayNumber();
            break;
        case KvDatatypeString: {
            const int code = index_->Codes()[row];
            data[row] = code < 0 ? kMissingInt : index_->PositionOf(code);
            break;
        }
        case KvDatatypeReal: {
            const double v = reals_[row];
            // A real converts only when it is finite, not missing and within int's range, rounded
            // half away from zero (2.5 gives 3, -2.5 gives -3). Anything else becomes INT_MIN.
            const bool fits = v != kMissingReal && std::isfinite(v) && v > INT_MIN && v <= INT_MAX;
            data[row] = fits ? static_cast<int>(std::lround(v)) : kMissingInt;
            break;
        }
        default:
            data[row] = integers_[row];
            break;
        }
    }
}

void KvVariable::fillTexts() const {
    // Texts are concatenated into formatted_, each ended by a null character. Pointers are taken
    // only after the whole string is built, because appending may move its storage.
    std::vector<std::size_t> offsets(static_cast<std::size_t>(length_));
    std::vector<bool> missing(static_cast<std::size_t>(length_));
    formatted_.clear();
    for (int i = 0; i < length_; ++i) {
        const auto row = static_cast<std::size_t>(i);
        offsets[row] = formatted_.size();
        std::string text = Text(i);
        // A missing value is detected as an empty text, which Text returns for missing values by
        // default.
        missing[row] = text.empty();
        formatted_ += text;
        formatted_ += '\0';
    }
    formattedTexts_.assign(static_cast<std::size_t>(length_), KvCharStar());
    for (std::size_t row = 0; row < offsets.size(); ++row) {
        if (!missing[row]) {
            formattedTexts_[row] = formatted_.c_str() + offsets[row];
        }
    }
}

void KvVariable::fillDates(KvManualVector<KvDate>& out) const {
    out.Count(length_);
    KvDate* data = out.Data();
    for (int i = 0; i < length_; ++i) {
        const auto row = static_cast<std::size_t>(i);
        KvDate date;
        // Integers are read as day numbers, and real date-times give the day containing them, by
        // floor. Everything else keeps a default KvDate.
        if (type_ == KvDatatypeInteger) {
            date = KvDate(integers_[row]);
        } else if (type_ == KvDatatypeReal && isDateTime_ && reals_[row] != kMissingReal) {
            date = KvDate(static_cast<int>(std::floor(reals_[row] / kSecondsPerDay)));
        }
        data[row] = date;
    }
}

std::string KvVariable::Text(int row, const std::string& missing) const {
    // Rows out of range give the missing text rather than an error.
    if (row < 0 || row >= length_) {
        return missing;
    }
    const auto r = static_cast<std::size_t>(row);
    switch (type_) {
    case KvDatatypeReal:
        if (reals_[r] == kMissingReal) {
            return missing;
        }
        return isDateTime_ ? dateTimeText(reals_[r]) : KvPattern::Text(reals_[r]);
    case KvDatatypeInteger:
        return integers_[r] == kMissingInt ? missing : KvPattern::Text(std::int64_t{integers_[r]});
    case KvDatatypeDate:
        return dates_[r].IsMissing() ? missing : dates_[r].ToIso();
    default:
        return texts_[r].IsNull() ? missing : std::string(texts_[r].View());
    }
}
