// Reads comma- or tab-separated text with a header row into a typed table: fields in double
// quotes may hold separators, line ends and doubled quotes; lines end in LF, CRLF or a lone CR;
// blank lines are skipped, and so are lines that start with '#' before the header (comments;
// after the header such a line is data). A row with fewer cells than the header has missing
// values for the cells it lacks, which the table's warnings count; a row with more is an
// error.
//
// Rows are scanned a block at a time and each block's cells typed (KvColumnTyper) before the
// next is read, so besides the text only the typed columns and one block are held. When a
// column turns out to be one of strings after its earlier rows were typed as numbers or
// dates, those rows are scanned again for their texts.
#pragma once

#include "host/pool/KvLoadedTable.h"

#include <cstddef>
#include <string>
#include <string_view>

class KvDelimitedReader {
public:
    // The cells a block holds at most (a cell is a view of 16 bytes).
    static constexpr std::size_t kBlockCells = std::size_t{1} << 16;

    // The table of `text`, without a name or path; `file` names the text in errors. A block
    // holds at least one row.
    static KvLoadedTable Read(const std::string& file, std::string_view text, char separator,
                              std::size_t blockCells = kBlockCells);
};
