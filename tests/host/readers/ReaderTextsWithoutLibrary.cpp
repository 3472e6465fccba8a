// The readers' tests compare the readers' own texts, the "?" fallbacks the resource library
// stands in for: this program runs without the library. (That users see the library's texts
// is the resource library's tests' concern.)
#include "host/text/KvResourceLibrary.h"

#include <gtest/gtest.h>

namespace {

class WithoutResourceLibrary : public testing::Environment {
public:
    void SetUp() override { KvResourceLibrary::UseNone(); }
    void TearDown() override { KvResourceLibrary::UseDefaultLocation(); }
};

[[maybe_unused]] testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new WithoutResourceLibrary);

} // namespace
