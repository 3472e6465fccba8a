// A block of rows as a reader scanned them, before typing: each column's cell texts. Cells are
// views into the file's text or into `arena`; an empty cell is missing. A block is reused for
// the next rows once its cells are typed, so a file is never held as a view per cell.
#pragma once

#include "host/readers/KvTextArena.h"

#include <cstddef>
#include <string_view>
#include <vector>

struct KvCellTable {
    std::vector<std::vector<std::string_view>> columns; // each holds one cell per row
    KvTextArena arena;
    std::size_t rows = 0;

    // Forgets the rows, keeping the columns and their room.
    void Clear() {
        for (std::vector<std::string_view>& column : columns) {
            column.clear();
        }
        arena.Clear();
        rows = 0;
    }
};
