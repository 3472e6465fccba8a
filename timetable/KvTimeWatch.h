// The time-table view over the types of its two fields: X, the time (int, double or
// KvDate), and Y, the category (int, double, KvCharStar or KvDate). The types only decide
// how the columns are read, how category values order and how they are labelled; every
// other behaviour is KvTimeView's. The twelve forms are made once, in KvTimeWatch.cpp.
#pragma once

#include "host/base/KvCharStar.h"
#include "host/base/KvDate.h"
#include "timetable/KvTimeView.h"

#include <type_traits>
#include <vector>

template <typename X, typename Y>
class KvTimeWatch : public KvTimeView {
public:
    static_assert(std::is_same_v<X, int> || std::is_same_v<X, double> || std::is_same_v<X, KvDate>,
                  "a time is an int, a double or a KvDate");

    // `fields`: [0] the time field, [1] the category field, of one table; `flag` is the view
    // wrapper's construction flag. Throws KvError when a field is missing or the two differ
    // in table.
    KvTimeWatch(KvCharStar title, HWND window, const std::vector<KvRef<KvVariable>>& fields,
                int flag);

protected:
    void ReadCases(KvTimeCases& cases) override;
};

extern template class KvTimeWatch<int, int>;
extern template class KvTimeWatch<int, double>;
extern template class KvTimeWatch<int, KvCharStar>;
extern template class KvTimeWatch<int, KvDate>;
extern template class KvTimeWatch<double, int>;
extern template class KvTimeWatch<double, double>;
extern template class KvTimeWatch<double, KvCharStar>;
extern template class KvTimeWatch<double, KvDate>;
extern template class KvTimeWatch<KvDate, int>;
extern template class KvTimeWatch<KvDate, double>;
extern template class KvTimeWatch<KvDate, KvCharStar>;
extern template class KvTimeWatch<KvDate, KvDate>;
