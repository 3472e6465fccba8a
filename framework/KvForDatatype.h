// The typed views of the controls are templates over the C++ types their fields' values are
// read as: int, double, KvCharStar and KvDate, one for each KvDatatype. KvForDatatype runs
// `make` for the type of `datatype`; a datatype without a type gives null.
#pragma once

#include "host/base/KvCharStar.h"
#include "host/base/KvDate.h"
#include "host/pool/KvLoadedTable.h"

template <class Make>
auto KvForDatatype(int datatype, const Make& make) -> decltype(make.template operator()<int>()) {
    switch (datatype) {
    case KvDatatypeInteger:
        return make.template operator()<int>();
    case KvDatatypeReal:
        return make.template operator()<double>();
    case KvDatatypeString:
        return make.template operator()<KvCharStar>();
    case KvDatatypeDate:
        return make.template operator()<KvDate>();
    default:
        return nullptr;
    }
}
