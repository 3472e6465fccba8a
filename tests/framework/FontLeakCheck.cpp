// Pictures draw texts, which keep fonts for the process: the thread's font map is let go of
// after the last test, and fontconfig's own process-wide patterns, which the leak checker
// finds lost or not from run to run, are passed over.
#include "host/draw/KvPangoText.h"

#include <gtest/gtest.h>

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

class ReleaseFonts : public ::testing::Environment {
public:
    void TearDown() override { KvPangoText::ReleaseThreadFonts(); }
};

[[maybe_unused]] const auto* const kReleaseFonts =
    ::testing::AddGlobalTestEnvironment(new ReleaseFonts);

} // namespace
