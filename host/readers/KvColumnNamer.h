// Gives every column of a read table a name of its own: a file may leave a header cell empty
// or repeat a name, and the pool finds fields by name.
#pragma once

#include <string>
#include <vector>

class KvColumnNamer {
public:
    // An empty name becomes "column<n>" (n its 1-based position); a name taken by an earlier
    // column becomes "<name>_2", "<name>_3", ... Made-up names skip names already in use.
    static void MakeUnique(std::vector<std::string>& names);
};
