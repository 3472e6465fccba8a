/*
 * Checks KvDate day numbers, with 1970-01-01 as day 0, against ISO text both ways. Also covers the
 * civil round trip over four centuries, the ISO texts it refuses and the missing date, INT_MIN.
 */
#include "host/base/KvDate.h"

#include <gtest/gtest.h>

namespace {

struct DateCase {
    const char* iso;
    int dayNumber;
};

class KvDateRoundTrip : public testing::TestWithParam<DateCase> {};

TEST_P(KvDateRoundTrip, IsoTextAndDayNumberAgree) {
    const auto& c = GetParam();
    const auto parsed = KvDate::FromIso(c.iso);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->DayNumber(), c.dayNumber);
    EXPECT_EQ(KvDate(c.dayNumber).ToIso(), c.iso);
}

// The cases cross the epoch, a leap day of a year divisible by 400, 1900 which is not leap, and
// year 1.
INSTANTIATE_TEST_SUITE_P(Dates, KvDateRoundTrip,
                         testing::Values(DateCase{"1970-01-01", 0}, DateCase{"1969-12-31", -1},
                                         DateCase{"2000-02-29", 11016},
                                         DateCase{"2000-03-01", 11017},
                                         DateCase{"1900-03-01", -25508},
                                         DateCase{"2024-12-31", 20088},
                                         DateCase{"0001-01-01", -719162}));

TEST(KvDate, EveryDayOfFourCenturiesRoundTrips) {
    const int first = KvDate::FromYMD(1800, 1, 1).DayNumber();
    const int last = KvDate::FromYMD(2200, 12, 31).DayNumber();
    // Every day from 1800 to 2200 goes to a civil date and back, taking in 1800, 1900 and 2100,
    // which are not leap years, and 2000, which is.
    for (int d = first; d <= last; ++d) {
        const KvDate::Civil c = KvDate(d).ToCivil();
        ASSERT_EQ(KvDate::FromYMD(c.year, c.month, c.day).DayNumber(), d);
    }
}

TEST(KvDate, RefusesTextThatIsNotAnIsoDate) {
    // Refused are impossible days, months 0 and 13, unpadded parts, missing dashes, letters, the
    // empty text and a signed year.
    for (const char* bad :
         {"2023-02-29", "1900-02-29", "2023-13-01", "2023-00-10", "2023-04-31", "2023-1-01",
          "20230101", "abcd-ef-gh", "2023-01-0x", "", "+023-01-01"}) {
        EXPECT_FALSE(KvDate::FromIso(bad).has_value()) << bad;
    }
}

TEST(KvDate, MissingDateIsIntMinAndPrintsEmpty) {
    const KvDate missing;
    EXPECT_TRUE(missing.IsMissing());
    EXPECT_EQ(missing.DayNumber(), INT_MIN);
    EXPECT_EQ(missing.ToIso(), "");
    // The missing date orders below every real day.
    EXPECT_TRUE(missing < KvDate(-1000000));
}

} // namespace
