// What a file reader hands to the data pool: a table's name and its typed columns, ready to
// become the pool's fields. Missing values are already the pool's missing values.
#pragma once

#include "host/base/KvError.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The data-type bits of a field.
enum KvDatatype : int {
    KvDatatypeAny = 0,
    KvDatatypeReal = 1,
    KvDatatypeInteger = 2,
    KvDatatypeString = 4,
    KvDatatypeDate = 8,
    KvDatatypeAll = 15,
};

struct KvLoadedColumn {
    std::string name;
    KvDatatype type = KvDatatypeString;
    // A real column of seconds since 1970-01-01T00:00:00 that labels show as date-time.
    bool isDateTime = false;

    // Exactly one of these holds the values, one per row, by `type`:
    std::vector<double> reals; // KvDatatypeReal; missing: -DBL_MAX
    std::vector<int> integers; // KvDatatypeInteger; missing: INT_MIN
    std::vector<int> days;     // KvDatatypeDate: day numbers since 1970-01-01; missing: INT_MIN
    // KvDatatypeString: each row's text as an offset into `text` (texts are 0-terminated
    // there), or -1 for a missing text.
    std::vector<std::int64_t> textOffsets;
    std::string text;
};

struct KvLoadedTable {
    std::string name; // the file's name without folder and extension
    std::string path; // the file as given
    int rows = 0;
    std::vector<KvLoadedColumn> columns;
    // What the reader put right and went on, for the caller to tell: each a numbered text
    // like an error's, never thrown.
    std::vector<KvError> warnings;
};
