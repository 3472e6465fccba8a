// Reads JSON text that is an array of records into cells: the columns are the union of the
// records' keys in the order they first appear; a missing key or null is a missing cell;
// strings and numbers keep their text, true and false become "1" and "0". Strict JSON: no
// comments, no trailing commas, no nested arrays or objects as values.
#pragma once

#include "host/readers/KvCellTable.h"

#include <string>
#include <string_view>

class KvJsonReader {
public:
    // `text` must outlive the result, whose cells view it. `file` names it in errors.
    static KvCellTable Read(const std::string& file, std::string_view text);
};
