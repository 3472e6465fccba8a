// Walks the valid cases of a table: cases that are shown and whose values are present in
// every field of interest, optionally only the selected ones.
#pragma once

#include <vector>

class KvTable;
class KvVariable;

class KvCaseIterator {
public:
    enum Mode : int {
        SelectedValid = 2, // shown, selected, all values present
        ShownValid = 3,    // shown, all values present
    };

    KvCaseIterator(const KvTable& table, const std::vector<const KvVariable*>& fields,
                   int mode = ShownValid);

    // Moves to the next valid case and stores it in `row`; false at the end.
    bool NextValid(int& row);
    void Reset() noexcept { next_ = 0; }

private:
    bool isValid(int row) const noexcept;

    const unsigned char* high_;
    int length_;
    unsigned char minimumHigh_;
    std::vector<const double*> columns_;
    int next_ = 0;
};
