/*
 * Walks a table's rows once from the first. It yields only rows whose High byte reaches the mode's
 * minimum and whose numeric value is present in every given field. Reset starts the walk over.
 */
#include "host/pool/KvCaseIterator.h"

#include "host/base/KvError.h"
#include "host/pool/KvTable.h"

#include <cfloat>

KvCaseIterator::KvCaseIterator(const KvTable& table, const std::vector<const KvVariable*>& fields,
                               int mode)
    : high_(table.HighSpan().data()), length_(table.Length()),
      minimumHigh_(static_cast<unsigned char>(mode == SelectedValid ? 2 : 1)) {
    if (mode != SelectedValid && mode != ShownValid) {
        throw KvError::FromResource(8611, "?Unknown case iterator mode %1%", "Iter",
                                    {std::int64_t{mode}});
    }
    for (const KvVariable* field : fields) {
        if (field->Table() != &table) {
            throw KvError::FromResource(8605, "?Field %1% is not in table %2%", "Tabl",
                                        {field->Name(), table.Name()});
        }
        // Raw column pointers are kept, so the columns must stay where they are while the iterator
        // is used.
        columns_.push_back(field->FSpan().data());
    }
}

bool KvCaseIterator::isValid(int row) const noexcept {
    if (high_[row] < minimumHigh_) {
        return false;
    }
    for (const double* column : columns_) {
        if (column[row] == -DBL_MAX) {
            return false;
        }
    }
    return true;
}

bool KvCaseIterator::NextValid(int& row) {
    while (next_ < length_) {
        // next_ moves past every candidate, valid or not, so the next call resumes after it.
        const int candidate = next_++;
        if (isValid(candidate)) {
            row = candidate;
            return true;
        }
    }
    return false;
}
