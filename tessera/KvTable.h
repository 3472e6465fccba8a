// The Tessera view over the types of its fields: X, the column category (int, KvCharStar or
// KvDate), and Y, the row category (int, double, KvCharStar or KvDate; double only for the
// statistic fields of the multi-field form). The types decide how the categories are read
// and ordered; everything else is KvTesseraView's. The twelve forms are made once, in
// KvTable.cpp. The name is the view's own, apart from the pool's table class.
#pragma once

#include "host/base/KvCharStar.h"
#include "host/base/KvDate.h"
#include "tessera/KvTesseraView.h"

#include <type_traits>
#include <vector>

namespace tessera {

template <typename X, typename Y>
class KvTable : public KvTesseraView {
public:
    static_assert(std::is_same_v<X, int> || std::is_same_v<X, KvCharStar> ||
                      std::is_same_v<X, KvDate>,
                  "a column category is an int, a text or a date");

    // `fields`: the column field, the row field or the statistic fields, of one table.
    KvTable(KvCharStar title, HWND window, const std::vector<KvRef<KvVariable>>& fields, int flag);
};

} // namespace tessera

extern template class tessera::KvTable<int, int>;
extern template class tessera::KvTable<int, double>;
extern template class tessera::KvTable<int, KvCharStar>;
extern template class tessera::KvTable<int, KvDate>;
extern template class tessera::KvTable<KvCharStar, int>;
extern template class tessera::KvTable<KvCharStar, double>;
extern template class tessera::KvTable<KvCharStar, KvCharStar>;
extern template class tessera::KvTable<KvCharStar, KvDate>;
extern template class tessera::KvTable<KvDate, int>;
extern template class tessera::KvTable<KvDate, double>;
extern template class tessera::KvTable<KvDate, KvCharStar>;
extern template class tessera::KvTable<KvDate, KvDate>;
