// Reads JSON text that is an array of records into a table: the columns are the union of the
// records' keys in the order they first appear; a missing key or null is a missing cell;
// strings and numbers are typed from their text as in delimited files (KvColumnTyper), true
// and false as "1" and "0". Strict JSON: no comments, no trailing commas, no nested arrays or
// objects as values.
#pragma once

#include "host/pool/KvLoadedTable.h"

#include <cstddef>
#include <string>
#include <string_view>

class KvJsonReader {
public:
    // The most different keys records have by default: each is a column, which holds a cell
    // for every record once the table is made.
    static constexpr std::size_t kKeyLimit = 10000;

    // The table of `text`, without a name or path; `file` names the text in errors. Records
    // with more than `keyLimit` different keys are refused at the first key past the limit.
    static KvLoadedTable Read(const std::string& file, std::string_view text,
                              std::size_t keyLimit = kKeyLimit);
};
