// Codes the category values of a time table's cases by rank: each case marked valid gets the
// rank of its value among the distinct values of the valid cases, in ascending order (the
// order of the view's category maps); the others get -1. One pass or two over the cases,
// with no ordered-map look-up per case, so that a million events are coded in milliseconds.
#pragma once

#include "host/base/KvCharStar.h"
#include "host/base/KvDate.h"

#include <span>
#include <vector>

class KvStringIndex;

class KvTimeCategories {
public:
    // Each returns the distinct values of the valid cases in ascending order and fills `codes`
    // (one per case). Integers and dates by their numbers; reals by value (0.0 and -0.0 are
    // one value); texts in the host's string order, through the field's string index when it
    // has one (`index` may be null).
    static std::vector<int> Code(std::span<const int> values, std::span<const unsigned char> valid,
                                 std::vector<int>& codes);
    static std::vector<KvDate> Code(std::span<const KvDate> values,
                                    std::span<const unsigned char> valid, std::vector<int>& codes);
    static std::vector<double> Code(std::span<const double> values,
                                    std::span<const unsigned char> valid, std::vector<int>& codes);
    static std::vector<KvCharStar> Code(std::span<const KvCharStar> values,
                                        const KvStringIndex* index,
                                        std::span<const unsigned char> valid,
                                        std::vector<int>& codes);
};
