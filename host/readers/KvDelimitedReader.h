// Scans comma- or tab-separated text with a header row into cells: fields in double quotes may
// hold separators, line ends and doubled quotes; lines end in LF, CRLF or a lone CR; blank
// lines are skipped. Every row must have as many cells as the header.
#pragma once

#include "host/readers/KvCellTable.h"

#include <string>
#include <string_view>

class KvDelimitedReader {
public:
    // `text` must outlive the result, whose cells view it. `file` names it in errors.
    static KvCellTable Read(const std::string& file, std::string_view text, char separator);
};
