/*
 * Tests KvColumnNamer::MakeUnique, which rewrites a list of column names in place. Empty names
 * become "column" plus a number, and repeated names get "_" plus a number, never taking any name
 * the list gives. PlainUnique is a slow reference that searches each made-up name from its first
 * number. Fixed cases, random lists and very long runs are all checked against it.
 */
#include "host/readers/KvColumnNamer.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Takes the names by value, so each call works on its own copy and the caller's list stays as
// written.
Names Unique(Names names) {
    KvColumnNamer::MakeUnique(names);
    return names;
}

// The plain way: every made-up name searched from its first number. MakeUnique must give
// exactly these names.
Names PlainUnique(Names names) {
    // Every non-empty given name is taken from the start, so a made-up name never clashes with one
    // that appears later in the list.
    std::unordered_set<std::string> taken;
    for (const std::string& name : names) {
        if (!name.empty()) {
            taken.insert(name);
        }
    }
    const auto freeName = [&taken](const std::string& base, std::size_t from) {
        for (std::size_t n = from;; ++n) {
            std::string name = base + std::to_string(n);
            if (!taken.contains(name)) {
                return name;
            }
        }
    };
    std::unordered_set<std::string> used;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string& name = names[i];
        if (name.empty()) {
            // An empty name at index i searches from column(i+1). For example, {"", "column1"}
            // tries column1, finds it taken and gives column2.
            name = freeName("column", i + 1);
        } else if (used.contains(name)) {
            // A repeat searches from base_2 upward. In {"a", "a", "a_2"} the second "a" skips a_2,
            // which the file gives later, and becomes a_3.
            name = freeName(name + "_", 2);
        }
        used.insert(name);
        // Made-up names join both sets, so later repeats and empties skip them too.
        taken.insert(name);
    }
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

TEST(KvColumnNamer, GivesThePlainWaysNames) {
    const Names cases[] = {
        {"a", "a", "a_3", "a", "a_2", "a"},
        {"a_2", "a", "a", "a_2", "a_2", "a_2_2"},
        {"", "", "column2", "", "column5", "", ""},
        {"column", "column", "", "column_2", "column"},
        {"", "column1", "column1", "", "column1_2", "column1"},
        {"x", "x_2", "x_2", "x", "x_3", "x", "x_2_2", "x_2"},
        {"", "", "", "column1", "column2", "column3"},
    };
    for (const Names& names : cases) {
        EXPECT_EQ(Unique(names), PlainUnique(names)) << testing::PrintToString(names);
    }
    // The fixed seed gives the same 500 lists on every run. The pool mixes empty names, bases and
    // names shaped like made-up ones, so collisions are frequent.
    std::mt19937 random(5);
    const Names pool = {"", "a", "a_2", "a_3", "a_2_2", "column1", "column3", "column", "b"};
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    for (int round = 0; round < 500; ++round) {
        Names names(static_cast<std::size_t>(1 + round % 40));
        for (std::string& name : names) {
            name = pool[pick(random)];
        }
        ASSERT_EQ(Unique(names), PlainUnique(names)) << testing::PrintToString(names);
    }
}

TEST(KvColumnNamer, ManyCopiesOfOneNameAndManyEmptyNames) {
    constexpr std::size_t kCopies = 30000;
    Names copies(kCopies, "x");
    // The x_2 given at index 1 pushes the first renamed copy to x_3. The 29999 repeats then run
    // from x_3 to x_30001, which is kCopies + 1.
    copies.insert(copies.begin() + 1, "x_2");
    const Names named = Unique(copies);
    EXPECT_EQ(named[0], "x");
    EXPECT_EQ(named[1], "x_2");
    EXPECT_EQ(named[2], "x_3");
    EXPECT_EQ(named.back(), "x_" + std::to_string(kCopies + 1));

    // Empty names before the names their made-up names would be.
    Names empties;
    for (std::size_t n = 1; n <= kCopies; ++n) {
        empties.push_back("column" + std::to_string(n));
    }
    // 30000 empties come before column1..column30000. The first empty finds column1 through
    // column30000 taken and gets column30001, and empty i gets column(30001 + i), so the last gets
    // column60000.
    empties.insert(empties.begin(), kCopies, "");
    const Names filled = Unique(empties);
    EXPECT_EQ(filled[0], "column" + std::to_string(kCopies + 1));
    EXPECT_EQ(filled[kCopies - 1], "column" + std::to_string(2 * kCopies));
}

} // namespace
