// The kinds of change the data pool publishes to the connections of a table. The numbers
// are the notification slots of a connection.
#pragma once

#include <vector>

class KvTable;

enum class KvNotice : int {
    Data = 4,  // values of fields changed, or a view re-reads its source
    Vis = 5,   // which cases are shown (deleted or restored) changed
    High = 6,  // the selection changed
    Color = 7, // case colours changed
    Name = 8,  // names of tables or fields, or category order, changed
    Focus = 9, // the focus case changed
};

using KvTableList = std::vector<KvTable*>;
