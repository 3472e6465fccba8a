// The scatter plot as scripts and `orrel render` drive it: a script that drags a selection,
// reads it back from the pool, saves and restores the control and saves a picture whose
// pixels are checked here; a script that reads and sets category orders; and render's
// pictures and exit statuses.
#include "apps/orrel/ControlScripts.h"
#include "apps/orrel/RenderCommand.h"
#include "apps/orrel/ScriptHost.h"

#include <cairo.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The two clusters lie bottom left (rows 0-2) and top right (rows 3-5) of the plot.
constexpr const char* kData = "x,y,kind\n1,1,a\n2,2,b\n3,1,a\n9,9,c\n10,10,a\n8,10,b\n";

class Picture {
public:
    explicit Picture(const std::string& path)
        : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Picture() { cairo_surface_destroy(surface_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(surface_); }
    int Height() const { return cairo_image_surface_get_height(surface_); }
    std::uint32_t At(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
        return pixel & 0xFFFFFFu;
    }
    // Whether some pixel of the rectangle satisfies `test`.
    bool Any(int x0, int y0, int x1, int y1, const std::function<bool(std::uint32_t)>& test) const {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (test(At(x, y))) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    cairo_surface_t* surface_;
};

int Red(std::uint32_t p) {
    return static_cast<int>((p >> 16) & 0xFF);
}
int Green(std::uint32_t p) {
    return static_cast<int>((p >> 8) & 0xFF);
}
int Blue(std::uint32_t p) {
    return static_cast<int>(p & 0xFF);
}
bool Coloured(std::uint32_t p) {
    return std::abs(Red(p) - Green(p)) > 60 || std::abs(Green(p) - Blue(p)) > 60;
}
bool Grey(std::uint32_t p) {
    return !Coloured(p) && Red(p) > 60 && Red(p) < 220;
}

// The pool is the process's, and a table is loaded from one file once: the tests share one
// folder and data file.
class ScatterScriptTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterControls();
        folder = fs::temp_directory_path() / ("orrel-scatter-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        data = (folder / "clusters.csv").string();
        std::ofstream(data) << kData;
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }

    int render(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return RenderCommand::Main(args, out, err);
    }

    static inline fs::path folder;
    static inline std::string data;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ScatterScriptTest, AScriptSelectsByDraggingRestoresAndPicturesThePoints) {
    const std::string script = std::string(ORREL_SCATTER_SCRIPTS) + "/scatter-e2e.js";
    ASSERT_EQ(ScriptHost::Main({script, data, folder.string()}, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "selected 3 4 5\nrestored clusters x y 2.5 1 true\nsaved\n");

    const Picture picture((folder / "plot.png").string());
    ASSERT_TRUE(picture.Ok());
    ASSERT_EQ(picture.Width(), ScriptHost::kWidth);
    ASSERT_EQ(picture.Height(), ScriptHost::kHeight);
    const int w = picture.Width();
    const int h = picture.Height();
    // The selected cluster is drawn in colour where it was dragged over, the unselected one
    // in grey at the bottom left, and the middle of the plot, where no row lies, is empty.
    EXPECT_TRUE(picture.Any(w / 2, 0, w, h / 3, Coloured));
    EXPECT_FALSE(picture.Any(0, h / 2, w / 3, h, Coloured));
    EXPECT_TRUE(picture.Any(0, h / 2, w / 3, h, Grey));
    const std::uint32_t empty = picture.At(w / 2, h / 2);
    EXPECT_FALSE(picture.Any(w / 3, h / 4, 2 * w / 3, 2 * h / 3,
                             [&](std::uint32_t p) { return p != empty; }));
}

TEST_F(ScatterScriptTest, AScriptReadsCategoryNamesAndOrdersCategories) {
    const std::string script = std::string(ORREL_SCATTER_SCRIPTS) + "/categories.js";
    ASSERT_EQ(ScriptHost::Main({script, data}, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "names a b c\nnumeric undefined\norder 2 0 1\nsorted \n");
}

TEST_F(ScatterScriptTest, DataTakesTwoFieldsAndGlyphSizesAnyNumericFieldInEitherForm) {
    const std::string script = std::string(ORREL_SCATTER_SCRIPTS) + "/fields.js";
    ASSERT_EQ(ScriptHost::Main({script, data}, out, err), 0) << err.str();
    EXPECT_EQ(out.str(),
              "three fields refused -2147024809 The Scatter Plot shows at most 2 fields, not "
              "the 3 of \"clusters x y kind\"\n"
              "data clusters x y\n"
              "integer size taken\nsize x\n"
              "table and field taken\nsize y\n"
              "other table refused -2147024809 The slot GlyphSizeField takes a field of the "
              "table clusters, not of the table elsewhere\n"
              "text size refused -2147024809 The slot GlyphSizeField does not take the string "
              "field kind\n"
              "size y\n");
}

TEST_F(ScatterScriptTest, AScriptZoomsWithTheWheelAndPansWithTheMiddleButton) {
    const std::string script = std::string(ORREL_SCATTER_SCRIPTS) + "/gestures.js";
    ASSERT_EQ(ScriptHost::Main({script, data}, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "zoom 1.5625\nback 1.0000\npan -40\nundone 0\noutside 0 0\n"
                         "inside true\nRangeError\n");
}

TEST_F(ScatterScriptTest, RenderWritesEachFormatAtTheAskedSize) {
    for (const char* name : {"render.png", "render.svg", "render.pdf"}) {
        const std::string path = (folder / name).string();
        EXPECT_EQ(render({"--load", data, "--control", "scatter", "--set", "Data=clusters x y",
                          "--set", "PointSize=3", "--size", "320x200", "-o", path}),
                  0)
            << err.str();
        EXPECT_EQ(out.str(), path + "\n");
        EXPECT_GT(fs::file_size(path), 0u) << name;
    }
    const Picture picture((folder / "render.png").string());
    ASSERT_TRUE(picture.Ok());
    EXPECT_EQ(picture.Width(), 320);
    EXPECT_EQ(picture.Height(), 200);
    EXPECT_TRUE(picture.Any(0, picture.Height() / 2, picture.Width() / 3, picture.Height(), Grey));
}

// A second file of the same base name is loaded as a table of its own name; a path whose part
// before '=' is no plain name stays a path; what a reader put right is a warning.
TEST_F(ScatterScriptTest, RenderLoadsAFileUnderTheNameGiven) {
    fs::create_directories(folder / "later");
    const std::string later = (folder / "later" / "clusters.csv").string();
    std::ofstream(later) << "# a later run\nx,y\n1,2\n3\n5,6\n";
    const std::string path = (folder / "named.png").string();
    EXPECT_EQ(render({"--load", data, "--load", "later_run=" + later, "--control", "scatter",
                      "--set", "Data=later_run x y", "-o", path}),
              0)
        << err.str();
    EXPECT_EQ(err.str(), "orrel render: warning: " + later +
                             ": rows with fewer cells than the header: 1 (the first on line 4); "
                             "cells read as missing for them: 1\n");
    EXPECT_TRUE(fs::exists(path));

    const std::string equals = (folder / "a=b.csv").string();
    std::ofstream(equals) << "x,y\n1,2\n";
    EXPECT_EQ(
        render({"--load", equals, "--control", "scatter", "--set", "Data=a=b x y", "-o", path}), 0)
        << err.str();

    const std::pair<std::string, std::string> usage[] = {
        {std::string(256, 'n') + "=" + later, "more than the limit of 255"},
        {"t=", "The data file has no path"},
        {"clusters2=" + later + std::string(1, '\0'), "holds a NUL character"},
    };
    for (const auto& load : usage) {
        EXPECT_EQ(render({"--load", load.first, "--control", "scatter", "-o", path}), 2);
        EXPECT_NE(err.str().find(load.second), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("Usage: "), std::string::npos) << err.str();
    }
    // A name taken by another file is refused when loading.
    EXPECT_EQ(render({"--load", "later_run=" + data, "--control", "scatter", "-o", path}), 1);
    EXPECT_NE(err.str().find("a table named later_run is already loaded"), std::string::npos)
        << err.str();
}

TEST_F(ScatterScriptTest, RenderedPicturesTakeTheControlsColoursAndShowTheLegend) {
    const std::string path = (folder / "dark.png").string();
    ASSERT_EQ(render({"--load", data, "--control", "scatter", "--set", "Data=clusters x y", "--set",
                      "BackgroundColor=0x102030", "--set", "ForegroundColor=0xA0A0A0", "--set",
                      "LabelColor=0xFFD000", "--set", "ColorBy=clusters kind", "--size", "400x300",
                      "-o", path}),
              0)
        << err.str();
    const Picture picture(path);
    ASSERT_TRUE(picture.Ok());
    const int w = picture.Width();
    const int h = picture.Height();
    // Nothing keeps the white of the resource colours: not the X title's box, not the legend.
    EXPECT_FALSE(picture.Any(0, 0, w, h, [](std::uint32_t p) {
        return Red(p) > 230 && Green(p) > 230 && Blue(p) > 230;
    }));
    const auto labelled = [](std::uint32_t p) {
        return Red(p) > 200 && Green(p) > 150 && Blue(p) < 80;
    };
    EXPECT_TRUE(picture.Any(0, 0, 40, h, labelled)) << "the Y labels and title";
    EXPECT_TRUE(picture.Any(0, h - 40, w, h, labelled)) << "the X labels and title";
    // The legend stands right of the plot with a swatch of each category's colour (the
    // points are unselected, so grey): the first category's is (31, 119, 180).
    EXPECT_TRUE(picture.Any(3 * w / 4, 0, w, h / 2, [](std::uint32_t p) {
        return std::abs(Red(p) - 31) < 8 && std::abs(Green(p) - 119) < 8 &&
               std::abs(Blue(p) - 180) < 8;
    }));
    EXPECT_TRUE(picture.Any(3 * w / 4, 0, w, h / 2, labelled)) << "the legend's texts";
}

TEST_F(ScatterScriptTest, RenderFailuresExitOneWithTheReasonAndUsageErrorsTwo) {
    const std::string path = (folder / "never.png").string();
    EXPECT_EQ(render({"--load", data, "--control", "scatter", "--set", "Data=clusters x nothing",
                      "-o", path}),
              1);
    EXPECT_NE(err.str().find("Data=clusters x nothing: "), std::string::npos) << err.str();
    EXPECT_EQ(render({"--load", data, "--control", "scatter", "--set", "Data=clusters x y", "--set",
                      "Jitters=3", "-o", path}),
              1);
    EXPECT_EQ(
        render({"--load", (folder / "missing.csv").string(), "--control", "scatter", "-o", path}),
        1);
    err.str("");
    EXPECT_EQ(render({"--load", data, "--control", "scatter", "-o", path}), 1) << "no Data";
    EXPECT_NE(err.str().find("nothing to draw: set Data"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(path));

    const std::vector<std::vector<std::string>> usage = {
        {},
        {"--control", "scatter"},
        {"--control", "tessellation", "-o", path},
        {"--control", "scatter", "-o", (folder / "plot.gif").string()},
        {"--control", "scatter", "--size", "10x0", "-o", path},
        {"--control", "scatter", "--set", "=3", "-o", path},
        {"--control", "scatter", "-o"},
        {"--bogus", "1"},
    };
    for (const auto& args : usage) {
        EXPECT_EQ(render(args), 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(err.str().find("Usage: "), std::string::npos);
    }

    // The part before the NUL is a file that is there: it is neither read nor replaced.
    const std::string nul(1, '\0');
    const std::string kept = (folder / "kept").string();
    std::ofstream(kept) << "x,y\n1,2\n";
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--load", kept + nul + ".csv", "--control", "scatter", "-o", path},
             {"--control", "scatter", "-o", kept + nul + ".png"}}) {
        EXPECT_EQ(render(args), 2);
        EXPECT_NE(err.str().find("holds a NUL character"), std::string::npos) << err.str();
    }
    EXPECT_EQ(fs::file_size(kept), 8u);
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
