// Helpers shared by the file-reader tests: reading text, looking at cells, catching errors.
#pragma once

#include "host/base/KvDate.h"
#include "host/base/KvError.h"
#include "host/readers/KvFileReader.h"
#include "tests/host/readers/TableCheck.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

namespace loader_test {

inline KvLoadedTable Csv(std::string_view text, const std::string& name = "t.csv") {
    return KvFileReader::ReadText(name, text, KvFileFormat::Csv);
}

inline KvLoadedTable Json(std::string_view text, const std::string& name = "t.json") {
    return KvFileReader::ReadText(name, text, KvFileFormat::Json);
}

// The text of a string cell, or nullopt when it is missing.
inline std::optional<std::string> Text(const KvLoadedColumn& column, int row) {
    const std::int64_t offset = column.textOffsets.at(static_cast<std::size_t>(row));
    if (offset < 0) {
        return std::nullopt;
    }
    return std::string(column.text.c_str() + offset);
}

// The cell of `row` as text: a string as it is, a number in its shortest form, a date as
// yyyy-mm-dd; "" when it is missing.
inline std::string CellText(const KvLoadedColumn& column, int row) {
    const auto at = static_cast<std::size_t>(row);
    char buffer[32];
    switch (column.type) {
    case KvDatatypeInteger:
        return column.integers.at(at) == INT_MIN ? "" : std::to_string(column.integers[at]);
    case KvDatatypeReal:
        if (column.reals.at(at) == -DBL_MAX) {
            return "";
        }
        return std::string(buffer,
                           std::to_chars(buffer, buffer + sizeof buffer, column.reals[at]).ptr);
    case KvDatatypeDate:
        return column.days.at(at) == INT_MIN ? "" : KvDate(column.days[at]).ToIso();
    default:
        return Text(column, row).value_or("");
    }
}

// The names, then every row's cells as texts.
inline std::vector<std::vector<std::string>> Cells(const KvLoadedTable& table) {
    std::vector<std::vector<std::string>> rows(1);
    for (const KvLoadedColumn& column : table.columns) {
        rows[0].push_back(column.name);
    }
    for (int row = 0; row < table.rows; ++row) {
        std::vector<std::string>& cells = rows.emplace_back();
        for (const KvLoadedColumn& column : table.columns) {
            cells.push_back(CellText(column, row));
        }
    }
    return rows;
}

// Whether two tables are the same to the bit: names, types and every value.
inline void ExpectSameTable(const KvLoadedTable& a, const KvLoadedTable& b) {
    ASSERT_EQ(table_check::Difference(a, b), "");
}

struct Failure {
    std::string code;
    std::string file;
    long long line = 0;
    long long column = 0;
    std::string message;
};

// The KvError that reading `text` throws; fails the test when it loads.
inline Failure FailureOf(std::string_view text, KvFileFormat format,
                         const std::string& name = "bad.csv") {
    try {
        KvFileReader::ReadText(name, text, format);
    } catch (const KvError& e) {
        Failure f{e.Code(), "", 0, 0, e.Message()};
        if (e.Values().size() >= 3) {
            f.file = std::get<std::string>(e.Values()[0]);
            f.line = std::get<std::int64_t>(e.Values()[1]);
            f.column = std::get<std::int64_t>(e.Values()[2]);
        }
        return f;
    }
    ADD_FAILURE() << "loaded without an error: " << text;
    return {};
}

} // namespace loader_test
