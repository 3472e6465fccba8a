// Helpers shared by the file-reader tests: reading text, looking at cells, catching errors.
#pragma once

#include "host/base/KvError.h"
#include "host/readers/KvFileReader.h"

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
