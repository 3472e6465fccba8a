/*
 * Reads a table's time column and category column into the case arrays a KvTimeView works from,
 * with the column types fixed per template instance. ReadCases sizes the time array to the table
 * length and converts each time through a readTimes overload chosen by a null pointer of type X.
 * It then marks which category rows hold a value through presentValues and lets
 * KvTimeCategories::Code turn the rows ValidCases keeps into integer codes plus one label per
 * value it yields. Each element type has its own missing marker, which the overloads turn into
 * kNoTime or a zero present flag.
 */
#include "timetable/KvTimeWatch.h"

#include "host/pool/KvAccessTable.h"
#include "host/pool/KvTable.h"
#include "timetable/KvTimeCategories.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

// ---- Times ----

void readTimes(const KvVariable& field, std::vector<double>& times, const int*) {
    // The loop runs to times.size(), which ReadCases sets to the table length, so the column span
    // must hold at least that many rows; for example {7, INT_MIN} gives {7.0, kNoTime}.
    const std::span<const int> values = field.ISpan();
    for (std::size_t i = 0; i < times.size(); ++i) {
        times[i] = values[i] == INT_MIN ? KvTimeView::kNoTime : values[i];
    }
}

void readTimes(const KvVariable& field, std::vector<double>& times, const double*) {
    const std::span<const double> values = field.FSpan();
    for (std::size_t i = 0; i < times.size(); ++i) {
        times[i] = std::isnan(values[i]) ? KvTimeView::kNoTime : values[i];
    }
}

void readTimes(const KvVariable& field, std::vector<double>& times, const KvDate*) {
    const std::span<const KvDate> values = field.DSpan();
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Dates are stored as their day number, so date times share the same double array as int
        // and double times.
        times[i] = values[i].IsMissing() ? KvTimeView::kNoTime : values[i].DayNumber();
    }
}

// ---- Categories: which are present, their ranks, their labels ----

void presentValues(const KvVariable& field, std::vector<unsigned char>& present, const int*) {
    const std::span<const int> values = field.ISpan();
    for (std::size_t i = 0; i < present.size(); ++i) {
        present[i] = values[i] != INT_MIN;
    }
}

void presentValues(const KvVariable& field, std::vector<unsigned char>& present, const double*) {
    const std::span<const double> values = field.FSpan();
    for (std::size_t i = 0; i < present.size(); ++i) {
        // A double category counts as absent when it is NaN or -DBL_MAX; for example {-DBL_MAX,
        // 3.0, NaN} gives flags {0, 1, 0}.
        present[i] = values[i] != -DBL_MAX && !std::isnan(values[i]);
    }
}

void presentValues(const KvVariable& field, std::vector<unsigned char>& present,
                   const KvCharStar*) {
    const std::span<const KvCharStar> values = field.SSpan();
    for (std::size_t i = 0; i < present.size(); ++i) {
        present[i] = !values[i].IsNull();
    }
}

void presentValues(const KvVariable& field, std::vector<unsigned char>& present, const KvDate*) {
    const std::span<const KvDate> values = field.DSpan();
    for (std::size_t i = 0; i < present.size(); ++i) {
        present[i] = !values[i].IsMissing();
    }
}

void codeValues(const KvVariable& field, std::span<const unsigned char> valid,
                std::vector<int>& codes, std::vector<KvCharString>& labels, const int*) {
    const KvAccessTable access(*field.Table());
    // Code fills codes for the kept rows and yields values; labels are appended in the order the
    // values are yielded, one per value.
    for (int value : KvTimeCategories::Code(field.ISpan(), valid, codes)) {
        labels.emplace_back(access.ToString(field, value, 8));
    }
}

void codeValues(const KvVariable& field, std::span<const unsigned char> valid,
                std::vector<int>& codes, std::vector<KvCharString>& labels, const double*) {
    const KvAccessTable access(*field.Table());
    for (double value : KvTimeCategories::Code(field.FSpan(), valid, codes)) {
        labels.emplace_back(access.ToString(field, value, 8));
    }
}

void codeValues(const KvVariable& field, std::span<const unsigned char> valid,
                std::vector<int>& codes, std::vector<KvCharString>& labels, const KvCharStar*) {
    // String categories pass the field's string index to Code along with the values.
    for (KvCharStar value :
         KvTimeCategories::Code(field.SSpan(), field.StringIndex(), valid, codes)) {
        labels.emplace_back(value);
    }
}

void codeValues(const KvVariable& field, std::span<const unsigned char> valid,
                std::vector<int>& codes, std::vector<KvCharString>& labels, const KvDate*) {
    for (KvDate value : KvTimeCategories::Code(field.DSpan(), valid, codes)) {
        // Date category labels are the ISO text of each date.
        labels.emplace_back(value.ToIso());
    }
}

} // namespace

template <typename X, typename Y>
KvTimeWatch<X, Y>::KvTimeWatch(KvCharStar title, HWND window,
                               const std::vector<KvRef<KvVariable>>& fields, int flag)
    : KvTimeView(title, window, fields, flag, !std::is_same_v<X, double>) {
    // Inside this constructor's body, virtual calls resolve to this class's overrides such as
    // ReadCases, not to KvTimeView's.
    Rebuild();
}

template <typename X, typename Y>
void KvTimeWatch<X, Y>::ReadCases(KvTimeCases& cases) {
    const auto n = static_cast<std::size_t>(Table()->Length());
    std::vector<double>& times = MutableTimes();
    times.resize(n);
    readTimes(XField(), times, static_cast<const X*>(nullptr));
    std::vector<unsigned char> present(n);
    presentValues(YField(), present, static_cast<const Y*>(nullptr));
    // Only rows that ValidCases keeps from the present flags are coded, while times are read for
    // every row.
    codeValues(YField(), ValidCases(present), cases.categories, cases.categoryLabels,
               static_cast<const Y*>(nullptr));
    // caseCount is the full table length, including rows with no time or no category.
    cases.caseCount = static_cast<int>(n);
    // Groups are read last, once times, codes and labels are in place.
    ReadGroups(cases);
}

// These twelve instantiations match the extern declarations in the header, so other files use
// these compiled forms instead of instantiating their own.
template class KvTimeWatch<int, int>;
template class KvTimeWatch<int, double>;
template class KvTimeWatch<int, KvCharStar>;
template class KvTimeWatch<int, KvDate>;
template class KvTimeWatch<double, int>;
template class KvTimeWatch<double, double>;
template class KvTimeWatch<double, KvCharStar>;
template class KvTimeWatch<double, KvDate>;
template class KvTimeWatch<KvDate, int>;
template class KvTimeWatch<KvDate, double>;
template class KvTimeWatch<KvDate, KvCharStar>;
template class KvTimeWatch<KvDate, KvDate>;
