#include "host/readers/KvColumnNamer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

Names Unique(Names names) {
    KvColumnNamer::MakeUnique(names);
    return names;
}

TEST(KvColumnNamer, MakesUpNamesForEmptyAndRepeatedOnes) {
    EXPECT_EQ(Unique({"a", "b"}), (Names{"a", "b"}));
    EXPECT_EQ(Unique({"", "x", ""}), (Names{"column1", "x", "column3"}));
    EXPECT_EQ(Unique({"a", "a", "a"}), (Names{"a", "a_2", "a_3"}));
}

TEST(KvColumnNamer, MadeUpNamesAvoidNamesTheFileGives) {
    EXPECT_EQ(Unique({"", "column1"}), (Names{"column2", "column1"}));
    EXPECT_EQ(Unique({"a", "a", "a_2"}), (Names{"a", "a_3", "a_2"}));
    EXPECT_EQ(Unique({"column2", "", "column2"}), (Names{"column2", "column3", "column2_2"}));
}

} // namespace
