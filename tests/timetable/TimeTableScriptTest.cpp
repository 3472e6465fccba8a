// The time table as scripts drive it: linked to a scatter plot of the same table, where a
// drag in either selects in both and an undo in either takes it back in both; and render's
// picture of a time table.
#include "apps/orrel/ControlScripts.h"
#include "apps/orrel/RenderCommand.h"
#include "apps/orrel/ScriptHost.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Early days carry small amounts, late days large ones.
constexpr const char* kData = "day,who,amount\n"
                              "2024-01-01,ann,1\n2024-01-02,bob,2\n2024-01-03,cy,3\n"
                              "2024-01-08,ann,7\n2024-01-09,bob,8\n2024-01-10,cy,9\n";

class TimeTableScriptTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterControls();
        folder = fs::temp_directory_path() / ("orrel-timetable-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        data = (folder / "events.csv").string();
        std::ofstream(data) << kData;
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }

    static inline fs::path folder;
    static inline std::string data;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(TimeTableScriptTest, ADragInEitherViewSelectsInBothAndAnUndoInEitherTakesItBack) {
    const std::string script = std::string(ORREL_TIMETABLE_SCRIPTS) + "/linked.js";
    ASSERT_EQ(ScriptHost::Main({script, data}, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "scatter drag: 3 4 5\nundone in the time table: \n"
                         "time table drag: 0 1 2\nundone in the scatter plot: \n");
}

TEST_F(TimeTableScriptTest, RenderDrawsATimeTable) {
    const std::string path = (folder / "events.png").string();
    std::ostringstream renderOut;
    std::ostringstream renderErr;
    EXPECT_EQ(RenderCommand::Main({"--load", data, "--control", "timetable", "--set",
                                   "Data=events day who", "--set", "Size=amount", "-o", path},
                                  renderOut, renderErr),
              0)
        << renderErr.str();
    EXPECT_GT(fs::file_size(path), 0u);
}

} // namespace
