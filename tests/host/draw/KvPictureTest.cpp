/*
 * Tests KvPicture, which renders a drawing callback into a PNG, SVG or PDF file chosen by the file
 * name's extension, in any letter case, or into an in-memory KvImage. Each fixture test works in
 * its own temporary folder, named from gtest's random seed and the test name and removed in
 * TearDown. The written files are read back: PNG pixels through cairo, SVG glyph references by
 * text search, and PDF text through pdftotext when it is installed. The tests also require that a
 * failed request leaves an existing file untouched, and that no ".partial" file and no write
 * through a planted symbolic link remains.
 */
#include "host/draw/KvPicture.h"

#include "host/base/KvError.h"
#include "host/draw/KvWindow.h"

#include <cairo.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kTitle = "Orrel scatter";

// A small picture: a frame, a filled circle and a title.
void Draw(KvWindow& window) {
    // DrawRect covers x..x+w, so Width()-1 and Height()-1 put the frame's right and bottom edges
    // on the last column and row.
    window.ForeColor(KvColor(0, 0, 0));
    window.DrawRect(0, 0, window.Width() - 1, window.Height() - 1);
    window.ForeColor(KvColor(255, 0, 0));
    window.FillCircle(20, 20, 5);
    window.ForeColor(KvColor(0, 0, 0));
    window.DrawString(10, 40, kTitle, KVDRAW_LEFT | KVDRAW_TOP);
}

std::string ReadAll(const fs::path& path) {
    // Binary mode keeps the bytes exactly as written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class KvPictureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Joining the seed and the test name gives every test of a run a folder of its own.
        folder = fs::temp_directory_path() /
                 ("kvpicture-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

// The PNG is written from an upper-case extension. The pixel at (20,20), the circle's centre, must
// read opaque red, and (60,20) must read the white background.
TEST_F(KvPictureFiles, APngHasThePictureSize) {
    const fs::path file = folder / "plot.PNG";
    KvPicture::WriteFile(file.string(), 120, 70, Draw);
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.string().c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 120);
    EXPECT_EQ(cairo_image_surface_get_height(png), 70);
    cairo_surface_flush(png);
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        cairo_image_surface_get_data(png) + 20 * cairo_image_surface_get_stride(png));
    EXPECT_EQ(row[20], 0xFFFF0000u);
    EXPECT_EQ(row[60], 0xFFFFFFFFu); // the background
    cairo_surface_destroy(png);
    EXPECT_FALSE(fs::exists(file.string() + ".partial"));
}

// cairo's SVG surface turns text into glyph outlines (<symbol id="glyphF-N">) placed by
// <use> elements, one per character in order; the text is found when the references spell
// the title's pattern of repeated letters with one glyph per distinct character.
TEST_F(KvPictureFiles, AnSvgHoldsTheTextAsGlyphReferences) {
    const fs::path file = folder / "plot.svg";
    KvPicture::WriteFile(file.string(), 120, 70, Draw);
    const std::string svg = ReadAll(file);
    ASSERT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("width=\"120pt\" height=\"70pt\""), std::string::npos);
    std::vector<std::string> uses;
    const std::string use = "<use xlink:href=\"#";
    for (auto at = svg.find(use); at != std::string::npos; at = svg.find(use, at + 1)) {
        const auto from = at + use.size();
        uses.push_back(svg.substr(from, svg.find('"', from) - from));
        EXPECT_EQ(uses.back().rfind("glyph", 0), 0u);
    }
    const std::string title = kTitle;
    // The title uses one <use> per character.
    ASSERT_EQ(uses.size(), title.size());
    std::map<char, std::string> glyphOf;
    std::map<std::string, char> charOf;
    // The two maps require a one-to-one match: a repeated character reuses its glyph, no glyph
    // serves two characters, and every referenced id is defined in the file.
    for (std::size_t i = 0; i < title.size(); ++i) {
        EXPECT_EQ(glyphOf.try_emplace(title[i], uses[i]).first->second, uses[i]);
        EXPECT_EQ(charOf.try_emplace(uses[i], title[i]).first->second, title[i]);
        EXPECT_NE(svg.find("id=\"" + uses[i] + "\""), std::string::npos);
    }
}

// The PDF keeps the text as text: poppler's pdftotext reads it back.
TEST_F(KvPictureFiles, APdfHoldsTheTextAsText) {
    const fs::path file = folder / "plot.pdf";
    KvPicture::WriteFile(file.string(), 120, 70, Draw);
    EXPECT_EQ(ReadAll(file).rfind("%PDF-", 0), 0u);
    // The PDF header is checked in every run, but the text check is skipped when pdftotext is not
    // on the PATH.
    if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    const fs::path text = folder / "plot.txt";
    const std::string command = "pdftotext '" + file.string() + "' '" + text.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_NE(ReadAll(text).find(kTitle), std::string::npos);
}

// The cases are an unknown extension, no extension, zero width, a height above kMaxSize, and a
// missing parent folder for each format. Each must throw a KvError with code "Pict". An exception
// from the drawing callback passes through unchanged, and the old file keeps its contents.
TEST_F(KvPictureFiles, BadRequestsFailClearlyAndKeepTheOldFile) {
    const fs::path file = folder / "keep.png";
    {
        std::ofstream old(file);
        old << "old picture";
    }
    struct Case {
        std::string path;
        int width;
        int height;
    };
    const Case cases[] = {
        {(folder / "plot.bmp").string(), 10, 10},
        {(folder / "plot").string(), 10, 10},
        {file.string(), 0, 10},
        {file.string(), 10, KvPicture::kMaxSize + 1},
        {(folder / "missing" / "plot.png").string(), 10, 10},
        {(folder / "missing" / "plot.svg").string(), 10, 10},
        {(folder / "missing" / "plot.pdf").string(), 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            KvPicture::WriteFile(c.path, c.width, c.height, Draw);
            ADD_FAILURE() << "written";
        } catch (const KvError& e) {
            EXPECT_EQ(e.Code(), "Pict");
        }
    }
    EXPECT_THROW(KvPicture::WriteFile(file.string(), 10, 10,
                                      [](KvWindow&) { throw std::runtime_error("view failed"); }),
                 std::runtime_error);
    EXPECT_EQ(ReadAll(file), "old picture");
    EXPECT_FALSE(fs::exists(file.string() + ".partial"));
}

// Links planted beside the picture, at the names its temporary file once had, lead out of
// the folder: every format is written whole to its own name and nothing through a link.
TEST_F(KvPictureFiles, ALinkPlantedBesideThePictureIsNotWrittenThrough) {
    // For each format, two links named after the picture plus ".part" and ".partial" point at a
    // file in another folder. Each picture must end up as a regular, non-empty file.
    const fs::path outside = folder / "outside";
    fs::create_directories(outside);
    const fs::path secret = outside / "secret";
    std::ofstream(secret) << "kept";
    const fs::path pictures = folder / "pictures";
    fs::create_directories(pictures);
    for (const char* name : {"plot.png", "plot.svg", "plot.pdf"}) {
        const fs::path file = pictures / name;
        for (const char* suffix : {".part", ".partial"}) {
            fs::create_symlink(secret, file.string() + suffix);
        }
        KvPicture::WriteFile(file.string(), 40, 30, Draw);
        EXPECT_FALSE(fs::is_symlink(file)) << name;
        EXPECT_GT(fs::file_size(file), 0u) << name;
    }
    // WritePng of a rendered image must also write its own file and not follow any link.
    KvPicture::WritePng(KvPicture::Render(40, 30, Draw), (pictures / "image.png").string());
    EXPECT_GT(fs::file_size(pictures / "image.png"), 0u);
    // Six untouched links and four files (three pictures and image.png) mean no temporary file was
    // left and the linked file was never written.
    EXPECT_EQ(ReadAll(secret), "kept");
    int links = 0;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(pictures)) {
        ++(entry.is_symlink() ? links : files);
    }
    EXPECT_EQ(links, 6) << "the planted links are left alone";
    EXPECT_EQ(files, 4) << "the pictures and no temporary beside them";
}

// Render hands the given view to the callback at 30x20 and fills it with the view's back colour,
// blue 0xFF0000FF. The corner pixel (29,19) is drawn red, and Pixel(30,19), outside the image,
// reads 0. Afterwards the view has no canvas. FormatOf reads only the last path component's
// extension.
TEST(KvPicture, RendersAViewAtTheAskedSizeAndGivesItsWindowBack) {
    KvWindow view;
    view.BackColor(KvColor(0, 0, 255));
    std::pair<int, int> seen;
    const KvImage image = KvPicture::Render(view, 30, 20, [&](KvWindow& window) {
        EXPECT_EQ(&window, &view);
        seen = {window.Width(), window.Height()};
        window.ForeColor(KvColor(255, 0, 0));
        window.SetPixel(29, 19);
    });
    EXPECT_EQ(seen, (std::pair<int, int>{30, 20}));
    EXPECT_EQ(image.width, 30);
    EXPECT_EQ(image.height, 20);
    EXPECT_EQ(image.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(image.Pixel(29, 19), 0xFFFF0000u);
    EXPECT_EQ(image.Pixel(30, 19), 0u);
    EXPECT_EQ(view.Canvas(), nullptr);
    EXPECT_EQ(KvPicture::FormatOf("a/b.Svg"), KvPicture::Format::Svg);
    EXPECT_EQ(KvPicture::FormatOf("a.png/b"), std::nullopt);
}

} // namespace
