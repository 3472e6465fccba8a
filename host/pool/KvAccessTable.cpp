/*
 * Hands out one table's columns and names, but only for fields that belong to it. Also turns a
 * numeric value of a field into label text according to the field's type.
 */
#include "host/pool/KvAccessTable.h"

#include "host/base/KvError.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

const KvVariable& KvAccessTable::checked(const KvVariable& field) const {
    // The owning table is compared by identity, not by name, so a field of another table with the
    // same name still throws.
    if (field.Table() != &table_) {
        throw KvError::FromResource(8605, "?Field %1% is not in table %2%", "Tabl",
                                    {field.Name(), table_.Name()});
    }
    return field;
}

const KvVector<double>& KvAccessTable::FData(const KvVariable& field) const {
    return checked(field).FData();
}

const KvVector<int>& KvAccessTable::IData(const KvVariable& field) const {
    return checked(field).IData();
}

const KvVector<KvCharStar>& KvAccessTable::SData(const KvVariable& field) const {
    return checked(field).SData();
}

const KvVector<KvDate>& KvAccessTable::DData(const KvVariable& field) const {
    return checked(field).DData();
}

const std::string& KvAccessTable::Name(const KvVariable& field) const {
    return checked(field).Name();
}

std::string KvAccessTable::ToString(const KvVariable& field, double value, int width,
                                    const std::string& missing) const {
    checked(field);
    // -DBL_MAX is the missing marker in numeric columns; infinities and NaN are treated the same
    // way.
    if (value == -DBL_MAX || !std::isfinite(value)) {
        return missing;
    }
    char buf[64];
    switch (field.Type()) {
    case KvDatatypeString: {
        const KvStringIndex& index = *field.StringIndex();
        // The value is a category position: 2.6 rounds to 3, which must lie below CategoryCount,
        // or the result is missing.
        const double position = std::round(value);
        if (position < 0 || position >= index.CategoryCount()) {
            return missing;
        }
        return std::string(index.CategoryAt(static_cast<int>(position)).View());
    }
    case KvDatatypeDate:
        return KvDate(static_cast<int>(std::floor(value))).ToIso();
    case KvDatatypeInteger:
        // std::round rounds halves away from zero, so 2.5 prints as 3.
        std::snprintf(buf, sizeof buf, "%.0f", std::round(value));
        return buf;
    default:
        break;
    }
    if (field.IsDateTime()) {
        // Date-times count seconds: 90061 gives day 1 and 3661 seconds, printed as that day's date
        // with 01:01, with the leftover seconds dropped.
        const double days = std::floor(value / 86400.0);
        const int seconds = static_cast<int>(value - days * 86400.0);
        std::snprintf(buf, sizeof buf, "%s %02d:%02d",
                      KvDate(static_cast<int>(days)).ToIso().c_str(), seconds / 3600,
                      seconds / 60 % 60);
        return buf;
    }
    // width counts significant digits: 1234.5 with width 3 prints as 1.23e+03.
    std::snprintf(buf, sizeof buf, "%.*g", width < 1 ? 1 : width, value);
    return buf;
}
