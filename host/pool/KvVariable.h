// A field of a data table: a named, typed column. Every field can be read in every
// representation (KvAccessTable hands these out): as numbers (a string field as the position
// of each case's category in the current category order, a date as its day number), as
// integers, as texts and as dates. Missing values: -DBL_MAX, INT_MIN, a null text, the
// missing date.
#pragma once

#include "containers/KvManualVector.h"
#include "host/base/KvCharStar.h"
#include "host/base/KvDate.h"
#include "host/pool/KvLoadedTable.h"
#include "host/pool/KvRefCounted.h"
#include "host/pool/KvStringIndex.h"

#include <memory>
#include <mutex>
#include <span>
#include <string>

class KvTable;

class KvVariable : public KvRefCounted {
public:
    KvVariable(KvTable* table, KvLoadedColumn&& column);

    const std::string& Name() const noexcept { return name_; }
    KvDatatype Type() const noexcept { return type_; }
    // A real field of seconds since 1970 that is shown as date and time.
    bool IsDateTime() const noexcept { return isDateTime_; }
    KvTable* Table() const noexcept { return table_; }
    int Length() const noexcept { return length_; }

    const KvVector<double>& FData() const;
    const KvVector<int>& IData() const;
    const KvVector<KvCharStar>& SData() const;
    const KvVector<KvDate>& DData() const;
    // The same columns as raw spans for hot loops: one lock to make the representation,
    // none per row.
    std::span<const double> FSpan() const { return spanOf(FData()); }
    std::span<const int> ISpan() const { return spanOf(IData()); }
    std::span<const KvCharStar> SSpan() const { return spanOf(SData()); }
    std::span<const KvDate> DSpan() const { return spanOf(DData()); }

    // The categories of a string field; null for the other types.
    KvStringIndex* StringIndex() const noexcept { return index_.get(); }

    // Gives a string field's categories a new order (see KvStringIndex::OrderIs) for every
    // reader of the field, and tells the table's connections once. Throws KvError for a
    // field that is not a string field or an order that is refused; nothing changes then.
    void SetCategoryOrder(const std::vector<int>& order);
    // Recomputes the representations that depend on the category order.
    void CategoryOrderChanged();

    // One case's value as text: numbers in their shortest exact form (date-times and dates
    // in ISO form), texts as they are, and `missing` for a missing value.
    std::string Text(int row, const std::string& missing = std::string()) const;

private:
    friend class KvTable;
    // Every representation is a KvManualVector of the field's length.
    template <typename T>
    std::span<const T> spanOf(const KvVector<T>& vector) const {
        return {static_cast<const KvManualVector<T>&>(vector).Data(),
                static_cast<std::size_t>(length_)};
    }
    void Orphan() noexcept { table_ = nullptr; }

    void fillNumbers(KvManualVector<double>& out) const;
    void fillIntegers(KvManualVector<int>& out) const;
    void fillTexts() const;
    void fillDates(KvManualVector<KvDate>& out) const;

    KvTable* table_;
    std::string name_;
    KvDatatype type_;
    bool isDateTime_;
    int length_;

    // The column in its own type.
    std::vector<double> reals_;
    std::vector<int> integers_;
    std::vector<KvDate> dates_;
    std::string text_;
    std::vector<KvCharStar> texts_;
    std::unique_ptr<KvStringIndex> index_;

    // The other representations, made on first use and kept at the same address.
    mutable std::mutex cacheLock_;
    mutable std::unique_ptr<KvManualVector<double>> numbers_;
    mutable std::unique_ptr<KvManualVector<int>> ints_;
    mutable std::unique_ptr<KvManualVector<KvCharStar>> strings_;
    mutable std::unique_ptr<KvManualVector<KvDate>> dateView_;
    mutable std::string formatted_;
    mutable std::vector<KvCharStar> formattedTexts_;
};
