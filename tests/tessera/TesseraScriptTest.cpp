// The Tessera as scripts drive it: linked to a scatter plot of the same table, read under
// the pointer with Orrel.indicate; and render's picture of a Tessera.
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

// Red has ann and cy twice each and blue has bob twice, so red-cy is 2 of the 6 cases, the 33%
// expected below. The zero-based rows of the red-cy events are 2 and 5.
constexpr const char* kData = "day,who,team,amount\n"
                              "2024-01-01,ann,red,1\n2024-01-02,bob,blue,2\n"
                              "2024-01-03,cy,red,3\n2024-01-08,ann,red,7\n"
                              "2024-01-09,bob,blue,8\n2024-01-10,cy,red,9\n";

class TesseraScriptTest : public testing::Test {
protected:
    // Runs once for the suite. The controls are registered before any script or render call, and
    // the folder carries the process id so that separate runs do not share files. A leftover
    // folder is removed before the CSV is written.
    static void SetUpTestSuite() {
        RegisterControls();
        folder = fs::temp_directory_path() / ("orrel-tessera-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        data = (folder / "events.csv").string();
        std::ofstream(data) << kData;
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }

    static inline fs::path folder;
    static inline std::string data;
    // Each test gets fresh streams, while the static folder and data path are shared by all of
    // them.
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(TesseraScriptTest, ACellClickSelectsInEveryViewAndIndicateReadsWhatIsShown) {
    const std::string script = std::string(ORREL_TESSERA_SCRIPTS) + "/linked.js";
    ASSERT_EQ(ScriptHost::Main({script, data}, out, err), 0) << err.str();
    // 1 of 6 selected reads 16%, not 17%, so the percent is cut rather than rounded.
    EXPECT_EQ(out.str(), "indicated: red-cy | Tot: 2 (33%) | Sel: 0 (0%)\n"
                         "cell click: 2 5\n"
                         "scatter detail: yes\n"
                         "after a selection: red-cy | Tot: 2 (33%) | Sel: 1 (16%)\n"
                         "nothing there: 0\n");
}

TEST_F(TesseraScriptTest, RenderDrawsATesseraInEveryFormat) {
    for (const char* name : {"tessera.png", "tessera.svg", "tessera.pdf"}) {
        const std::string path = (folder / name).string();
        std::ostringstream renderOut;
        std::ostringstream renderErr;
        EXPECT_EQ(RenderCommand::Main({"--load", data, "--control", "tessera", "--set",
                                       "Data=events team who", "--set", "DisplayMethod=1", "--set",
                                       "RowOrder=5", "-o", path},
                                      renderOut, renderErr),
                  0)
            << renderErr.str();
        // Only a non-empty file is required, not what it draws.
        EXPECT_GT(fs::file_size(path), 0u) << name;
    }
}

TEST_F(TesseraScriptTest, RenderDrawsATesseraIn3DInEveryFormat) {
    for (const char* name : {"tessera-3d.png", "tessera-3d.svg", "tessera-3d.pdf"}) {
        const std::string path = (folder / name).string();
        std::ostringstream renderOut;
        std::ostringstream renderErr;
        EXPECT_EQ(RenderCommand::Main({"--load", data, "--control", "tessera", "--set",
                                       "Data=events team who", "--set", "ThreeD=-1", "--set",
                                       "DisplayMethod=4", "-o", path},
                                      renderOut, renderErr),
                  0)
            << renderErr.str();
        // The 3D pictures must exceed 1000 bytes, a stricter floor than the flat ones.
        EXPECT_GT(fs::file_size(path), 1000u) << name;
    }
}

} // namespace
