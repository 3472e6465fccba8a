// Columns of tables the tests make, typed as a reader hands them to the pool.
#pragma once

#include "host/pool/KvLoadedTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline KvLoadedColumn reals(std::string name, std::vector<double> values) {
    KvLoadedColumn c;
    c.name = std::move(name);
    c.type = KvDatatypeReal;
    c.reals = std::move(values);
    return c;
}

inline KvLoadedColumn integers(std::string name, std::vector<int> values) {
    KvLoadedColumn c;
    c.name = std::move(name);
    c.type = KvDatatypeInteger;
    c.integers = std::move(values);
    return c;
}

// Day numbers since 1970-01-01.
inline KvLoadedColumn dates(std::string name, std::vector<int> days) {
    KvLoadedColumn c;
    c.name = std::move(name);
    c.type = KvDatatypeDate;
    c.days = std::move(days);
    return c;
}

// Texts; nullopt is a missing text.
inline KvLoadedColumn texts(std::string name, std::vector<std::optional<std::string>> values) {
    KvLoadedColumn c;
    c.name = std::move(name);
    c.type = KvDatatypeString;
    for (const auto& v : values) {
        if (v) {
            c.textOffsets.push_back(static_cast<std::int64_t>(c.text.size()));
            c.text += *v + '\0';
        } else {
            c.textOffsets.push_back(-1);
        }
    }
    return c;
}
