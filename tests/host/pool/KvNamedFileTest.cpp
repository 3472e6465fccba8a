// Data files named PATH or NAME=PATH: what a text gives, and the text that loads a table
// again under its name.
#include "host/pool/KvNamedFile.h"

#include "host/base/KvError.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvTable.h"

#include <gtest/gtest.h>

namespace {

// Text before the first '=' names the table only when it is a plain name, as "_t-2" is. Otherwise,
// as with "./", "/", a space or a leading digit, the whole text is the path and the name is empty.
// A name too long for a table throws.
TEST(KvNamedFile, APlainNameBeforeTheFirstEqualsSignNamesTheTable) {
    struct Case {
        const char* text;
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"data/trips.csv", "", "data/trips.csv"},
        {"trips=data/trips.csv", "trips", "data/trips.csv"},
        {"_t-2=a=b.csv", "_t-2", "a=b.csv"},
        {"./a=b.csv", "", "./a=b.csv"},
        {"2x=trips.csv", "", "2x=trips.csv"},
        {"my table=trips.csv", "", "my table=trips.csv"},
        {"/abs/a=b.csv", "", "/abs/a=b.csv"},
    };
    for (const Case& c : cases) {
        const KvNamedFile file = KvNamedFile::Parse(c.text);
        EXPECT_EQ(file.name, c.name) << c.text;
        EXPECT_EQ(file.path, c.path) << c.text;
    }
    EXPECT_THROW(KvNamedFile::Parse(std::string(300, 'n') + "=trips.csv"), KvError);
}

// Text gives the bare path when the name is what that path yields or cannot be written as a name,
// and NAME=PATH otherwise. A bare path that would parse as NAME=PATH gets "./" in front, so
// "a=b.csv" comes back with no name.
TEST(KvNamedFile, ATablesTextLoadsItAgainUnderItsName) {
    struct Case {
        const char* name;
        const char* path;
        const char* text;
        const char* parsedName; // what the text names when loaded again
    };
    const Case cases[] = {
        {"trips", "data/trips.csv", "data/trips.csv", ""},
        {"renamed", "data/trips.csv", "renamed=data/trips.csv", "renamed"},
        {"a=b", "a=b.csv", "./a=b.csv", ""},
        {"my table", "data/trips.csv", "data/trips.csv", ""},
    };
    for (const Case& c : cases) {
        // A fresh pool for each case, so a name never clashes with the previous case's table.
        CKvDataPoolClient pool;
        KvLoadedTable loaded;
        loaded.name = c.name;
        loaded.path = c.path;
        const KvTable* table = pool.Adopt(std::move(loaded));
        const std::string text = KvNamedFile::Text(*table);
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(KvNamedFile::Parse(text).name, c.parsedName) << c.name;
    }
}

} // namespace
