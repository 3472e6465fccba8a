// Read access to one table of the pool: whole columns in every representation, the shared
// case state, and label texts for values of a field.
#pragma once

#include "host/pool/KvTable.h"

#include <string>

class KvAccessTable {
public:
    explicit KvAccessTable(const KvTable& table) noexcept : table_(table) {}

    // The field's values as numbers, integers, texts and dates (see KvVariable). The field
    // must belong to this table; otherwise KvError.
    const KvVector<double>& FData(const KvVariable& field) const;
    const KvVector<int>& IData(const KvVariable& field) const;
    const KvVector<KvCharStar>& SData(const KvVariable& field) const;
    const KvVector<KvDate>& DData(const KvVariable& field) const;

    const KvVector<unsigned char>& High() const noexcept { return table_.High(); }
    const KvVector<KvColor>& Color() const noexcept { return table_.Color(); }
    const KvVector<int>& Order() const noexcept { return table_.Order(); }
    const std::string& Name() const noexcept { return table_.Name(); }
    const std::string& Name(const KvVariable& field) const;
    int Length() const noexcept { return table_.Length(); }
    int Focus() const noexcept { return table_.Focus(); }
    int ColorScale() const noexcept { return table_.ColorScale(); }

    // A label for `value` as the field reads it as numbers: the category text of a string
    // field, an ISO date (or date-time), an integer, or a real with at most `width`
    // significant digits (at least 1). A missing or unmatched value gives `missing`.
    std::string ToString(const KvVariable& field, double value, int width,
                         const std::string& missing = std::string()) const;

private:
    const KvVariable& checked(const KvVariable& field) const;

    const KvTable& table_;
};
