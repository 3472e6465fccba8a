// libgsf's messages during a compound file's write are kept for its error, not printed.
#include "host/persist/KvGsfLog.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace {

// Capturing stderr lets the last check prove that no message sent through g_log reaches the
// terminal while a KvGsfLog exists.
TEST(KvGsfLog, KeepsWhatLibgsfLogsWhileAWriteRunsAndPrintsNothing) {
    testing::internal::CaptureStderr();
    {
        const KvGsfLog log;
        EXPECT_EQ(log.Suffix(), "");
        g_log("libgsf", G_LOG_LEVEL_CRITICAL, "gsf_output_write: assertion 'num_bytes' failed");
        g_log("libgsf:msole", G_LOG_LEVEL_WARNING, "too many sectors");
        EXPECT_EQ(log.Suffix(), " (libgsf: gsf_output_write: assertion 'num_bytes' failed; too "
                                "many sectors)");
        {
            // While a nested log lives it takes the messages. After it ends, the outer log
            // receives them again, as the later find on the outer log checks.
            const KvGsfLog inner;
            g_log("libgsf", G_LOG_LEVEL_WARNING, "inner");
            EXPECT_EQ(inner.Messages(), "inner");
        }
        g_log("libgsf", G_LOG_LEVEL_WARNING, "outer again");
        EXPECT_NE(log.Messages().find("outer again"), std::string::npos);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
