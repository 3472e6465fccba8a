// A table as a reader scanned it, before typing: column names and each column's cell texts.
// Cells are views into the caller's file buffer or into `arena`; an empty cell is missing.
#pragma once

#include "host/readers/KvTextArena.h"

#include <string>
#include <string_view>
#include <vector>

struct KvCellTable {
    std::vector<std::string> names;
    std::vector<std::vector<std::string_view>> columns; // one entry per name, each one per row
    KvTextArena arena;
    int rows = 0;
};
