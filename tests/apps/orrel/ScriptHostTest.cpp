// The script host against the test control: the scripts under scripts/ check the values
// they see themselves and print "done"; the cases here check exit statuses, what reaches
// the output and error streams, and the files the scripts write.
#include "apps/orrel/ScriptHost.h"

#include "tests/apps/orrel/ScriptTestControl.h"

#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Folder of the checked-in scripts, set at build time. RunFile passes it just after the script
// path, so a script finds the test's temporary folder as Orrel.args[1].
const std::string kScripts = ORREL_SCRIPT_TESTS;

// What one run of ScriptHost::Main gave back: its exit status and everything it wrote to each of
// the two streams.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class ScriptHostTest : public ::testing::Test {
protected:
    // Registered once for the suite, so Orrel.create finds Orrel.ScriptTest and
    // Orrel.ScriptTest.Plain in every case.
    static void SetUpTestSuite() { ScriptTestControl::Register(); }

    void SetUp() override {
        // The process id and the test's name keep each run and each case in a folder of its own;
        // TearDown removes the folder with everything the scripts wrote.
        dir_ = fs::temp_directory_path() /
               ("orrel-script-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome RunFile(const std::string& path) {
        std::ostringstream out;
        std::ostringstream err;
        // The streams are string streams, so nothing reaches the console and every case can
        // compare the exact text written.
        const int status = ScriptHost::Main({path, kScripts, dir_.string()}, out, err);
        return {status, out.str(), err.str()};
    }
    Outcome Run(const std::string& name) { return RunFile(kScripts + "/" + name); }
    // Every call writes to the same script.js, so the error messages the cases expect name
    // script.js and count lines from its first line as 1.
    Outcome RunText(const std::string& text) {
        const fs::path path = dir_ / "script.js";
        std::ofstream(path) << text;
        return RunFile(path.string());
    }

    fs::path dir_;
};

TEST_F(ScriptHostTest, ScriptsThatCheckThemselves) {
    // Each of these scripts does its own checks; a failed check shows as a non-zero status and its
    // message in err.
    for (const char* script : {"dispatch.js", "table.js", "input.js", "persist.js"}) {
        const Outcome outcome = Run(script);
        EXPECT_EQ(outcome.status, 0) << script << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "done\n") << script;
        EXPECT_EQ(outcome.err, "") << script;
    }
}

TEST_F(ScriptHostTest, PrintJoinsItsArgumentsWithSpaces) {
    // print turns each argument into text as JavaScript's String() does, so null and undefined are
    // spelled out and [1, 2] becomes 1,2. An empty call prints an empty line, and UTF-8 text
    // passes through unchanged.
    const Outcome outcome = RunText("print('a', 1, 2.5, true, null, undefined, [1, 2]);\n"
                                    "print();\nprint('Zürich 😀');\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "a 1 2.5 true null undefined 1,2\n\nZürich 😀\n");
}

TEST_F(ScriptHostTest, ExitStatuses) {
    struct Case {
        std::string text;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"print('fine');", 0, ""},
        {"\n\nthrow new Error('stop here');", 1, "script.js:3: Error: stop here"},
        {"throw 'a string';", 1, "uncaught a string"},
        {"var x = ;", 1, "script.js:1: SyntaxError"},
        {"Orrel.load(5);", 1, "script.js:1: TypeError: Orrel.load: path must be a string"},
        {"\nOrrel.create('KvLibrary.TesseraPPg');", 1,
         "script.js:2: Error: no control is registered for KvLibrary.TesseraPPg (hresult "
         "0x80040154)"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunText(c.text);
        EXPECT_EQ(outcome.status, c.status) << c.text;
        // For the case whose expected text is empty, find returns 0 and this check always passes;
        // the next line is what demands that err stays empty.
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << c.text << ": " << outcome.err;
        EXPECT_EQ(outcome.err.empty(), c.err.empty()) << c.text << ": " << outcome.err;
    }
}

TEST_F(ScriptHostTest, AControlsFailureEndsTheScriptWithItsLineAndHResult) {
    // Output printed before the failing line is kept, and the control's own description and
    // HRESULT reach the message with the script's line.
    const Outcome outcome = Run("uncaught.js");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "before\n");
    EXPECT_NE(outcome.err.find("uncaught.js:4: Error: Count must not be negative (hresult "
                               "0x80070057)"),
              std::string::npos)
        << outcome.err;
}

TEST_F(ScriptHostTest, UsageErrors) {
    std::ostringstream out;
    std::ostringstream err;
    // Status 2 stands for a usage error: no arguments at all, a script that does not exist, or a
    // folder given as the script.
    EXPECT_EQ(ScriptHost::Main({}, out, err), 2);
    EXPECT_NE(err.str().find("no script given"), std::string::npos);
    EXPECT_EQ(Run("no-such-script.js").status, 2);
    EXPECT_EQ(RunFile(dir_.string()).status, 2);
}

TEST_F(ScriptHostTest, AScriptMustBeARegularFileOfBoundedSize) {
    // The pipe must exist before the cases run, since its case expects it to be refused as a named
    // pipe and not as a missing file.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.js").c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* says;
    };
    // The NUL case is built with std::string(1, '\0') because a literal would end the std::string
    // at the NUL. Each case expects status 2 and a phrase that names what the path is.
    const Case cases[] = {
        {"/dev/zero", "a device"},
        {(dir_ / "pipe.js").string(), "a named pipe"},
        {dir_.string(), "a folder"},
        {(dir_ / "none.js").string(), "Cannot read"},
        {"x.js" + std::string(1, '\0') + "y", "NUL"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunFile(c.path);
        EXPECT_EQ(outcome.status, 2) << c.path;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << c.path << ": " << outcome.err;
    }
}

TEST_F(ScriptHostTest, ObjectsTheScriptLetsGoAreReleasedWhileItRuns) {
    // Alive reports a count shared by all test controls. Dropping c on each pass lets the earlier
    // controls go, so after c = null at most one more than before may remain. Self must give back
    // the very wrapper kept, and add(2, 3) must still work after both names are cleared.
    const Outcome outcome = RunText(R"(
        var kept = Orrel.create('Orrel.ScriptTest');
        var self = kept.Self;
        if (self !== kept.Self || self !== kept) throw new Error('one object, one wrapper');
        var before = kept.Alive;
        for (var i = 0; i < 300; i++) {
            var c = Orrel.create('Orrel.ScriptTest');
            c.Count = i;
        }
        c = null;
        if (kept.Alive > before + 1) throw new Error(kept.Alive + ' controls still alive');
        var add = kept.Add;
        kept = self = null;
        print(add(2, 3));
    )");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "5\n") << "a member function keeps its object";
}

TEST_F(ScriptHostTest, ALoadThatFailsCarriesAnHResultAsControlErrorsDo) {
    const Outcome outcome = RunText("try { Orrel.load('" + (dir_ / "missing.csv").string() +
                                    "'); } catch (e) { print(e.hresult, e.message); }\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // rfind with position 0 tests for a prefix: the message must start with E_FAIL printed as a
    // signed decimal and a space.
    EXPECT_EQ(outcome.out.rfind(std::to_string(static_cast<int>(E_FAIL)) + " ", 0), 0u)
        << outcome.out;
    EXPECT_NE(outcome.out.find("missing.csv"), std::string::npos) << outcome.out;
}

// The files a user brings: a comment above the header, ISO date-times with offsets, dates in
// other forms, a date column with a cell that is none, ids beyond what a double holds, a
// short row. Each column gets its type, and what the reader put right reaches the error
// stream once, however often the file is loaded.
TEST_F(ScriptHostTest, LoadsCommonDataFilesAndTellsWhatItPutRight) {
    // The first data row's id is 2^53 + 1, which a double cannot hold. The second row is one cell
    // short, and the third has "unknown" in the day column.
    std::ofstream(dir_ / "visits.csv") << "# exported by hand\n"
                                          "id,when,day,us,note\n"
                                          "9007199254740993,2024-03-05T14:30:00+01:00,05-Mar-24,"
                                          "03/05/2024,a\n"
                                          "2,2024-03-05 15:00:00.5Z,06-Mar-24,3/6/2024\n"
                                          "3,2024-03-05T16:00:00,unknown,03/07/2024,c\n";
    // The second load of the same file checks that its warnings are not written again.
    const Outcome outcome = RunText(
        "var d = Orrel.args[1] + '/';\n"
        "var t = Orrel.table(Orrel.load(d + 'visits.csv'));\n"
        "Orrel.load(d + 'visits.csv');\n"
        "print(t.length, t.fields.join(' '));\n"
        "print(t.type('id'), t.type('when'), t.type('day'), t.type('us'), t.type('note'));\n"
        "print(t.value('id', 0), t.value('when', 0), t.value('when', 1));\n"
        "print(t.value('day', 1), t.value('day', 2), t.value('us', 1), t.value('note', 1));\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The two "when" values differ by 5400.5 seconds. 14:30+01:00 is 13:30Z, and 13:30Z to
    // 15:00:00.5Z is 1:30:00.5, so the offset is applied. The us column reads 3/6/2024 as March 6,
    // month first. The short row's note is null.
    EXPECT_EQ(outcome.out, "3 id when day us note\n"
                           "4 1 8 8 4\n"
                           "9007199254740993 1709645400 1709650800.5\n"
                           "2024-03-06 null 2024-03-06 null\n");
    const std::string file = (dir_ / "visits.csv").string();
    EXPECT_EQ(outcome.err,
              "orrel run: warning: " + file +
                  ": rows with fewer cells than the header: 1 (the first on line 4); cells read "
                  "as missing for them: 1\n"
                  "orrel run: warning: " +
                  file +
                  ": cells of the date column day that are no dates of its form d-Mon-yy, read "
                  "as missing: 1 (the first in data row 3)\n");
}

// Two files of one base name: the second is loaded under a name of its own. A name is
// checked before anything is read.
TEST_F(ScriptHostTest, LoadGivesATableTheNameAsked) {
    fs::create_directory(dir_ / "old");
    // Both files have the base name trips, which is the name a load gives when none is asked.
    std::ofstream(dir_ / "trips.csv") << "km\n12\n";
    std::ofstream(dir_ / "old" / "trips.csv") << "km\n3\n4\n";
    // Loading a file again under the name it already has returns that name, and null asks for the
    // default. new Array(257).join('n') makes 256 bytes. The absent file fails on its empty name,
    // which shows the name is checked before the file is read.
    const Outcome outcome = RunText(R"(
        var d = Orrel.args[1] + '/';
        print(Orrel.load(d + 'trips.csv'), Orrel.load(d + 'old/trips.csv', 'trips 2023'));
        print(Orrel.table('trips').length, Orrel.table('trips 2023').length);
        print(Orrel.load(d + 'old/trips.csv', 'trips 2023'), Orrel.load(d + 'trips.csv', null));
        [function () { return Orrel.load(d + 'old/trips.csv'); },
         function () { return Orrel.load(d + 'old/trips.csv', ''); },
         function () { return Orrel.load(d + 'old/trips.csv', new Array(257).join('n')); },
         function () { return Orrel.load(d + 'old/trips.csv', 'a\u0000b'); },
         function () { return Orrel.load(d + 'old/trips.csv', 'two\nlines'); },
         function () { return Orrel.load(d + 'old/trips.csv', 5); },
         function () { return Orrel.load(d + 'absent.csv', ''); },
        ].forEach(function (f) {
            try { print('loaded', f()); } catch (e) { print(e.message); }
        });
    )");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string old = (dir_ / "old" / "trips.csv").string();
    EXPECT_EQ(outcome.out,
              "trips trips 2023\n"
              "1 2\n"
              "trips 2023 trips\n"
              "Cannot load " +
                  old + ": a table named trips is already loaded from " +
                  (dir_ / "trips.csv").string() +
                  "\n"
                  "A table's name must not be empty\n"
                  "A table's name has 256 bytes, more than the limit of 255\n"
                  "A table's name must not hold control characters such as NUL or line ends\n"
                  "A table's name must not hold control characters such as NUL or line ends\n"
                  "Orrel.load: name must be a string\n"
                  "A table's name must not be empty\n");
    // No warnings: both files are well formed.
    EXPECT_EQ(outcome.err, "");
}

// A compound file that is a link to /dev/zero once made libgsf abort the process; every form
// of restore now refuses what is not a regular file at once, and the script goes on.
TEST_F(ScriptHostTest, RestoresRefuseWhatIsNotARegularFile) {
    // The link's name ends in .stg, yet restore must see that it leads to a device; the folder is
    // named like a stream file.
    fs::create_symlink("/dev/zero", dir_ / "zero.stg");
    ASSERT_EQ(::mkfifo((dir_ / "pipe.bag").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.stream");
    const Outcome outcome =
        RunText("var ctl = Orrel.create('Orrel.ScriptTest');\n"
                "ctl.Text = 'kept';\n"
                "['zero.stg', 'pipe.bag', 'folder.stream'].forEach(function (name) {\n"
                "    try { Orrel.restore(ctl, Orrel.args[1] + '/' + name); print(name); }\n"
                "    catch (e) { print(e.hresult, e.message); }\n"
                "});\n"
                "print(ctl.Text);\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Each refusal is caught and printed with its HRESULT. The final "kept" shows that no failed
    // restore changed the control's Text.
    for (const char* says : {"-2147287035 " /* STG_E_ACCESSDENIED */, "zero.stg is a device",
                             "pipe.bag is a named pipe", "folder.stream is a folder", "\nkept\n"}) {
        EXPECT_NE(outcome.out.find(says), std::string::npos) << says << " in " << outcome.out;
    }
}

// A path with a NUL passes a check of its extension while the system would open the part
// before the NUL: each member that takes a path refuses it before anything is read, written
// or removed, though a file and a folder stand at the names before the NUL.
TEST_F(ScriptHostTest, PathsWithANulAreRefusedBeforeAnythingIsTouched) {
    // The names are what each path's part before the NUL would open, so a path cut short at the
    // NUL would reach a real file or folder.
    std::ofstream(dir_ / "rows") << "a,b\n1,2\n";
    std::ofstream(dir_ / "control") << "kept";
    fs::create_directory(dir_ / "plot");
    const Outcome outcome =
        RunText("var d = Orrel.args[1] + '/';\n"
                "var ctl = Orrel.create('Orrel.ScriptTest');\n"
                "[function () { return Orrel.load(d + 'rows\\u0000.csv'); },\n"
                " function () { Orrel.save(ctl, d + 'control\\u0000.bag'); },\n"
                " function () { Orrel.save(ctl, d + 'control\\u0000'); },\n"
                " function () { Orrel.restore(ctl, d + 'control\\u0000.stg'); },\n"
                " function () { Orrel.savePicture(ctl, d + 'plot\\u0000.png'); },\n"
                "].forEach(function (f) {\n"
                "    try { print('done', f()); }\n"
                "    catch (e) { print(e.message.indexOf('holds a NUL character') >= 0); }\n"
                "});\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "true\ntrue\ntrue\ntrue\ntrue\n");
    std::ifstream control(dir_ / "control");
    std::string kept;
    std::getline(control, kept);
    EXPECT_EQ(kept, "kept");
    EXPECT_TRUE(fs::is_directory(dir_ / "plot"));
    // Four entries means no save or picture created a file beside the ones made here.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4)
        << "rows, control, plot and the script, nothing else";
}

// The premultiplied ARGB pixel at (x, y) of a PNG file, or 0 when it cannot be read.
std::uint32_t PngPixel(const fs::path& path, int x, int y, int* width, int* height) {
    // On failure cairo returns a surface in an error state, not null. Destroying it is still
    // required, and it leaves pixel at 0 and width and height untouched.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    std::uint32_t pixel = 0;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // The flush must come before the pixel data is read straight from memory.
        cairo_surface_flush(surface);
        *width = cairo_image_surface_get_width(surface);
        *height = cairo_image_surface_get_height(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // The surface is 32 bits per pixel with rows stride bytes apart. The four bytes copied
        // form the native-endian ARGB word, so 0xFF3366CC is opaque with red 0x33, green 0x66 and
        // blue 0xCC.
        std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
    }
    cairo_surface_destroy(surface);
    return pixel;
}

TEST_F(ScriptHostTest, PicturesFromTheDrawFunctionAndFromTheWindow) {
    const Outcome outcome = Run("persist.js");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    int width = 0;
    int height = 0;
    // The picture from the draw function takes the host's fixed size. The window's picture takes
    // the window's own 120 by 80, where (119, 79) is its last pixel.
    EXPECT_EQ(PngPixel(dir_ / "drawn.png", 10, 10, &width, &height), 0xFF3366CCu);
    EXPECT_EQ(width, ScriptHost::kWidth);
    EXPECT_EQ(height, ScriptHost::kHeight);
    EXPECT_EQ(PngPixel(dir_ / "window.png", 119, 79, &width, &height), 0xFFFF0000u);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 80);
    std::ifstream svg(dir_ / "drawn.svg");
    std::string head(5, '\0');
    svg.read(head.data(), 5);
    EXPECT_EQ(head, "<?xml");
    // persist.js must not leave either of these files behind.
    EXPECT_FALSE(fs::exists(dir_ / "window.pdf"));
    EXPECT_FALSE(fs::exists(dir_ / "plain.bag"));
}

} // namespace
