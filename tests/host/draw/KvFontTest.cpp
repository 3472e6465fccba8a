/*
 * Checks the text form of KvFont. FontToString and StringToFont must round-trip the stock fonts
 * and custom fonts with fractional sizes and bold or italic flags. A description may leave out the
 * size or the family, which then come from ViewFont. Empty, blank, zero-size and unit-suffixed
 * texts must throw a KvError with code "Font".
 */
#include "host/draw/KvFont.h"

#include "host/base/KvError.h"

#include <gtest/gtest.h>

namespace {

TEST(KvFont, TextFormsRoundTrip) {
    const KvFont fonts[] = {
        KvFont::ViewFont(),
        KvFont::LegendFont(),
        KvFont::HeaderFont(),
        KvFont("DejaVu Serif", 12.5, false, true),
        KvFont("DejaVu Sans Mono", 7, true, true),
    };
    for (const KvFont& font : fonts) {
        SCOPED_TRACE(FontToString(font));
        EXPECT_EQ(StringToFont(FontToString(font)), font);
    }
    EXPECT_EQ(FontToString(KvFont::ViewFont()), "DejaVu Sans 9");
    EXPECT_EQ(FontToString(KvFont::HeaderFont()), "DejaVu Sans Bold 9");
}

TEST(KvFont, ReadsDescriptions) {
    EXPECT_EQ(StringToFont("DejaVu Sans 9"), KvFont("DejaVu Sans", 9));
    EXPECT_EQ(StringToFont("Serif Bold Italic 14"), KvFont("Serif", 14, true, true));
    EXPECT_EQ(StringToFont("Monospace"), KvFont("Monospace", KvFont::ViewFont().Points()));
    EXPECT_EQ(StringToFont("11"), KvFont(KvFont::ViewFont().Family(), 11));
}

// Reaching ADD_FAILURE means the text was accepted, and an exception of any other type also fails
// the test.
TEST(KvFont, RefusesTextsThatAreNoFont) {
    for (const char* text : {"", "   ", "Sans 0", "Sans 12px"}) {
        SCOPED_TRACE(text);
        try {
            StringToFont(text);
            ADD_FAILURE() << "accepted";
        } catch (const KvError& e) {
            EXPECT_EQ(e.Code(), "Font");
        }
    }
}

} // namespace
