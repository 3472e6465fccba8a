/*
 * Checks how KvCharString and KvCharStar order text: a string without text sorts before the empty
 * text, and bytes compare as unsigned. Also checks that a KvCharString keeps its own copy, which
 * its KvCharStar conversion reads.
 */
#include "host/base/KvCharString.h"

#include "host/base/KvCharStar.h"

#include <gtest/gtest.h>

namespace {

// Reduces a compare result to -1, 0 or 1, so the tests depend only on its sign.
int sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(KvCharString, AStringWithoutTextComesBeforeEveryText) {
    const KvCharString none;
    const KvCharString empty("");
    const KvCharString a("a");
    const KvCharString b("b");
    EXPECT_FALSE(none.HasText());
    EXPECT_EQ(none.Text(), nullptr);
    EXPECT_TRUE(empty.HasText());

    EXPECT_TRUE(none < empty);
    EXPECT_TRUE(empty < a);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    // A string built from a null pointer compares equal to a default one: neither has text.
    EXPECT_EQ(KvCharString::Compare(none, KvCharString(static_cast<const char*>(nullptr))), 0);
}

TEST(KvCharString, ComparesBytesAsUnsigned) {
    // A UTF-8 lead byte is above every ASCII letter.
    EXPECT_EQ(sign(KvCharString::Compare("\xC3\xA9", "z")), 1);
    EXPECT_EQ(sign(KvCharStar::Compare("\xC3\xA9", "z")), 1);
    EXPECT_EQ(sign(KvCharString::Compare("ab", "abc")), -1);
}

TEST(KvCharString, CopiesItsTextAndConvertsToAHandle) {
    std::string source = "field";
    const KvCharString owned(std::string_view{source});
    // Changing the source after construction shows that the string kept its own copy.
    source[0] = 'y';
    EXPECT_STREQ(owned.Text(), "field");
    const KvCharStar handle = owned;
    EXPECT_STREQ(handle.Text(), "field");
    EXPECT_TRUE(KvCharStar() < handle);
}

} // namespace
