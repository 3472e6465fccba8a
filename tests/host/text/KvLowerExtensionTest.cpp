// The lower-cased extension that picks a file's format.
#include "host/text/KvLowerExtension.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The cases show that only the last path component is searched, that a name whose only dot leads
// gives no extension, that a trailing dot gives ".", and that bytes outside ASCII stay as they
// are.
TEST(KvLowerExtension, ReadsTheLastNamesExtensionInLowerCase) {
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"cars.csv", ".csv"},
        {"Cars.CSV", ".csv"},
        {"out/Plot.PnG", ".png"},
        {"weather.tar.GZ", ".gz"},
        {"a.png/b", ""},
        {"plain", ""},
        {".png", ""},
        {"dir/.Hidden.JSON", ".json"},
        {"ends.", "."},
        {"", ""},
        {"\xC3\x89T\xC3\x89.\xC3\x89TAT", ".\xC3\x89tat"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KvLowerExtension(c.path), c.extension) << c.path;
    }
}

} // namespace
