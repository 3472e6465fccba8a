/*
 * Checks how colour keys resolve: through the resource library when one is found, through the
 * built-in defaults when none is, and key by key when the library lacks only some colours. It also
 * checks that numbers outside the key range give no colour at any level. The fixture resets the
 * library location both before and after each test. That way a UseNone or UsePath call in one test
 * cannot change which library the next test finds.
 */
#include "host/text/KvResource.h"

#include "host/text/KvResourceLibrary.h"
#include "resources/KvResApi.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// The loops below walk these fourteen keys only, so a key missing from this list is never compared
// against the library or the defaults.
constexpr KvResource::ColorKey kKeys[] = {
    KvResource::KVCOLOR_FOREGROUND,    KvResource::KVCOLOR_BACKGROUND,
    KvResource::KVCOLOR_BACKGROUND2,   KvResource::KVCOLOR_SELECTED,
    KvResource::KVCOLOR_UNSELECTED,    KvResource::KVCOLOR_OVERLAY,
    KvResource::KVCOLOR_SELECTOR,      KvResource::KVCOLOR_LABEL,
    KvResource::KVCOLOR_OVERPLOT,      KvResource::KVCOLOR_MISSING,
    KvResource::KVCOLOR_SHINE,         KvResource::KVCOLOR_SHADOW,
    KvResource::KVCOLOR_COLORCONTRAST, KvResource::KVCOLOR_GOALLINE,
};

class ResourceColors : public testing::Test {
protected:
    // Resetting in SetUp as well as TearDown keeps each test independent of whatever location an
    // earlier test or process left behind.
    void SetUp() override { KvResourceLibrary::UseDefaultLocation(); }
    void TearDown() override { KvResourceLibrary::UseDefaultLocation(); }
};

TEST_F(ResourceColors, EveryKeyHasTheLibrarysColour) {
    // ASSERT stops the test here, so the loop never compares colours against a library that was
    // not found.
    ASSERT_NE(KvResourceLibrary::FindResourceLibrary(), nullptr);
    for (KvResource::ColorKey key : kKeys) {
        SCOPED_TRACE(key);
        // A real library colour is required first; otherwise the next check could pass by
        // comparing no colour with no colour.
        ASSERT_NE(kvres_color(key), kKvResNoColor);
        EXPECT_EQ(KvResource::Color(key), KvColor::FromRgb(kvres_color(key)));
        // The built-in colours are the library's, so a missing library changes no picture.
        EXPECT_EQ(KvResource::DefaultColor(key), KvResource::Color(key));
    }
    EXPECT_EQ(KvResource::Color(KvResource::KVCOLOR_FOREGROUND), KvColor(0, 0, 0));
    EXPECT_EQ(KvResource::Color(KvResource::KVCOLOR_BACKGROUND), KvColor(255, 255, 255));
    // Selected and unselected cases must never look alike.
    EXPECT_NE(KvResource::Color(KvResource::KVCOLOR_SELECTED),
              KvResource::Color(KvResource::KVCOLOR_UNSELECTED));
}

TEST_F(ResourceColors, WithoutTheLibraryTheBuiltInColoursServe) {
    KvResourceLibrary::UseNone();
    for (KvResource::ColorKey key : kKeys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(KvResource::Color(key), KvResource::DefaultColor(key));
        EXPECT_FALSE(KvResource::Color(key).IsNoColor());
    }
}

TEST_F(ResourceColors, AColourTheLibraryLacksFallsBackKeyByKey) {
    // The fixture library gives foreground 0x112233 and background 0xFEFDFC but has no selected
    // colour.
    KvResourceLibrary::UsePath(KVRES_FIXTURE_PATH);
    ASSERT_NE(KvResourceLibrary::FindResourceLibrary(), nullptr);
    EXPECT_EQ(KvResource::Color(KvResource::KVCOLOR_FOREGROUND), KvColor::FromRgb(0x112233));
    EXPECT_EQ(KvResource::Color(KvResource::KVCOLOR_BACKGROUND), KvColor::FromRgb(0xFEFDFC));
    EXPECT_EQ(KvResource::Color(KvResource::KVCOLOR_SELECTED),
              KvResource::DefaultColor(KvResource::KVCOLOR_SELECTED));
    // The library itself answers nullopt for the selected colour, so the default seen above comes
    // from the fallback and not from the library.
    EXPECT_EQ(KvResourceLibrary::FindResourceLibrary()->Color(KVRES_COLOR_SELECTED), std::nullopt);
}

TEST_F(ResourceColors, ANumberThatIsNoKeyHasNoColour) {
    // -1 is just below the range, kColorCount is one past the last key, and 1000 is far past it.
    for (int bad : {-1, KvResource::kColorCount, 1000}) {
        SCOPED_TRACE(bad);
        const auto key = static_cast<KvResource::ColorKey>(bad);
        EXPECT_TRUE(KvResource::Color(key).IsNoColor());
        EXPECT_TRUE(KvResource::DefaultColor(key).IsNoColor());
        // kvres_color takes a plain int, so it is checked with the same numbers without the cast.
        EXPECT_EQ(kvres_color(bad), kKvResNoColor);
    }
}

} // namespace
