// Checks of a table a reader made, shared by the reader tests and the reader fuzzers: each
// answers what is wrong, or an empty text.
#pragma once

#include "host/base/KvError.h"
#include "host/pool/KvLoadedTable.h"
#include "host/readers/KvDelimitedReader.h"
#include "host/readers/KvFileReader.h"
#include "host/readers/KvJsonReader.h"

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace table_check {

// Every column has a name of its own and one value per row in the vector its type names, the
// other vectors empty; every text starts inside the column's text and ends in a NUL there.
inline std::string Fault(const KvLoadedTable& table) {
    const auto rows = static_cast<std::size_t>(table.rows);
    std::unordered_set<std::string> names;
    for (const KvLoadedColumn& c : table.columns) {
        if (c.name.empty() || !names.insert(c.name).second) {
            return "the name \"" + c.name + "\" is empty or not unique";
        }
        const bool integer = c.type == KvDatatypeInteger;
        const bool real = c.type == KvDatatypeReal;
        const bool date = c.type == KvDatatypeDate;
        const bool text = c.type == KvDatatypeString;
        if (!(integer || real || date || text) || (c.isDateTime && !real)) {
            return c.name + ": no type";
        }
        if (c.integers.size() != (integer ? rows : 0) || c.reals.size() != (real ? rows : 0) ||
            c.days.size() != (date ? rows : 0) || c.textOffsets.size() != (text ? rows : 0) ||
            (!text && !c.text.empty())) {
            return c.name + ": the values do not match the type and the rows";
        }
        for (const std::int64_t offset : c.textOffsets) {
            if (offset < -1 || offset >= static_cast<std::int64_t>(c.text.size()) ||
                (offset >= 0 &&
                 c.text.find('\0', static_cast<std::size_t>(offset)) == std::string::npos)) {
                return c.name + ": a text outside the column's text";
            }
        }
    }
    return {};
}

// The first difference between two tables, to the bit: names, types, values, texts and
// warnings.
inline std::string Difference(const KvLoadedTable& a, const KvLoadedTable& b) {
    if (a.rows != b.rows || a.columns.size() != b.columns.size()) {
        return "the rows or the columns differ";
    }
    if (a.warnings.size() != b.warnings.size()) {
        return "the warnings differ";
    }
    for (std::size_t i = 0; i < a.warnings.size(); ++i) {
        if (a.warnings[i].Message() != b.warnings[i].Message()) {
            return "the warning " + a.warnings[i].Message() + " differs";
        }
    }
    for (std::size_t i = 0; i < a.columns.size(); ++i) {
        const KvLoadedColumn& x = a.columns[i];
        const KvLoadedColumn& y = b.columns[i];
        if (x.name != y.name || x.type != y.type || x.isDateTime != y.isDateTime ||
            x.integers != y.integers || x.days != y.days || x.reals.size() != y.reals.size() ||
            x.textOffsets.size() != y.textOffsets.size()) {
            return x.name + ": the name, the type or the values differ";
        }
        for (std::size_t row = 0; row < x.reals.size(); ++row) {
            if (std::bit_cast<std::uint64_t>(x.reals[row]) !=
                std::bit_cast<std::uint64_t>(y.reals[row])) {
                return x.name + ": the real of row " + std::to_string(row) + " differs";
            }
        }
        for (std::size_t row = 0; row < x.textOffsets.size(); ++row) {
            const std::int64_t p = x.textOffsets[row];
            const std::int64_t q = y.textOffsets[row];
            if ((p < 0) != (q < 0) ||
                (p >= 0 && std::string(x.text.c_str() + p) != std::string(y.text.c_str() + q))) {
                return x.name + ": the text of row " + std::to_string(row) + " differs";
            }
        }
    }
    return {};
}

// Reads `text` the way a fuzzer does: it must be refused with KvError or load into a
// consistent table, which must not change when delimited text is read a row per block, or
// when JSON records are read under a limit of a few keys (that must refuse them instead when
// they have more).
inline std::string ReadFault(std::string_view text, KvFileFormat format) {
    KvLoadedTable table;
    try {
        table = KvFileReader::ReadText("fuzz", text, format);
    } catch (const KvError&) {
        return {};
    }
    if (std::string fault = Fault(table); !fault.empty()) {
        return fault;
    }
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    if (format != KvFileFormat::Json) {
        KvLoadedTable rowByRow =
            KvDelimitedReader::Read("fuzz", text, format == KvFileFormat::Csv ? ',' : '\t', 1);
        return Difference(table, rowByRow);
    }
    constexpr std::size_t kFewKeys = 4;
    try {
        const KvLoadedTable few = KvJsonReader::Read("fuzz", text, kFewKeys);
        return table.columns.size() > kFewKeys ? "more keys than the limit were read"
                                               : Difference(table, few);
    } catch (const KvError&) {
        return table.columns.size() > kFewKeys ? "" : "refused under a limit it keeps to";
    }
}

} // namespace table_check
