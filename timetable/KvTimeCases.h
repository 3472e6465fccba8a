// What a time table's rebuild of groups and rows reads from the data, already coded: each
// valid case's category as the rank of its value among the distinct values of all valid cases
// (ascending, as the category maps order them), and each case's group value as the rank of
// its text among the texts of the Group field (in the host's string order).
#pragma once

#include "host/base/KvCharStar.h"
#include "host/base/KvCharString.h"

#include <span>
#include <vector>

struct KvTimeCases {
    int caseCount = 0;
    // Per case: its category rank, -1 for a case that is not valid. Held only for the
    // rebuild.
    std::vector<int> categories;
    // The label of each category rank.
    std::vector<KvCharString> categoryLabels;
    // Per case: the rank of its group text in groupTexts, -1 for a missing text (read as the
    // empty name). Empty when no Group field is bound.
    std::span<const int> groups;
    // The distinct group texts in the host's string order.
    std::span<const KvCharStar> groupTexts;
    // The name of the one group there is without a Group field.
    KvCharString singleGroup;
};
