/*
 * Tests how host texts are looked up in the resource library: where the library is found and
 * cached, how KvResourceText, KvError and view parameters fall back to a caller's literal when the
 * library or an entry is missing, how LoadString bounds its copy, and that the library's table
 * agrees with the literals callers carry. kLiterals and kWithoutLiteral list every id a caller
 * asks for. placeholdersOf turns a literal and a library text into comparable Placeholders, and
 * isValidUtf8 checks each library text's bytes.
 */
#include "host/text/KvResourceLibrary.h"

#include "containers/KvAutoVector.h"
#include "host/base/KvError.h"
#include "host/view/KvViewParam.h"
#include "resources/KvResApi.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Every fallback literal the host library and the controls carry for a numbered text.
struct Literal {
    // The number callers pass with the fallback; the library's entry of that number must carry the
    // same placeholders.
    int id;
    // The text used when the library or its entry is missing; most begin with '?', which a library
    // text must not.
    const char* fallback;
};

// The ids are not in numeric order (8500 follows 8653), and two ids may share a fallback, as 5003
// and 5005 do, since each is looked up by its own number.
constexpr Literal kLiterals[] = {
    {202, "?Numeric type not acceptable"},
    {601, "?Y fields must have numeric type"},
    {602, "?Tessera"},
    {606, "?Table Properties"},
    {673, "?Tot: %2% (%3%%%)"},
    {674, "?Sel: %1% (%2%%%)"},
    {676, "?Avg "},
    {753, "Avg_"},
    {754, "Sq_"},
    {755, "?Avg %2%, %4% items"},
    {756, "?Avg %2%, %4% items, StdDev=%5%"},
    {757, "?Selected Avg: %2%, %4% items"},
    {758, "?Selected Avg: %2%, %4% items, StdDev=%5%"},
    {762, "?Total: %1%%%"},
    {763, "?Selected: %1%%%"},
    {764, "?StdDev "},
    {765, "?% "},
    {5001, "?Scatter Plot"},
    {5002, "?Scatter Plot: %1%.%2% vs %3%.%4%"},
    {5003, "?None"},
    {5004, "?A Scatter Plot showing interactions of \"%1%\" and \"%2%\":\nX axis is:\tValue in "
           "\"%3%\"\nY axis is:\tvalue in \"%4%\"\n"},
    {5005, "?None"},
    {5006, "?Log"},
    {5007, "?Square root"},
    {5008, "?X axis is transformed:\t%1%\nY axis is transformed:\t%2%\nColored by:\t\t%3%\n"},
    {5009, "?Scatterplot Properties"},
    {5058, "?Linear"},
    {5064, "?Linear X"},
    {5065, "?Linear Y"},
    {5066, "?Log X"},
    {5067, "?Log Y"},
    {5068, "?Root"},
    {5069, "?Root X"},
    {5070, "?Root Y"},
    {5071, "?Jitter"},
    {5072, "?Jitter X"},
    {5073, "?Jitter Y"},
    {5074, "?Unjitter"},
    {5075, "?Unjitter X"},
    {5076, "?Unjitter Y"},
    {5079, "?%1% Set Transform"},
    {5080, "?A jitter count is 0 to %1%, not %2%"},
    {5081, "?Jitter takes 0 (none), 1 (X), 2 (Y) or 3 (both), not %1%"},
    {5082, "?An axis takes at most %1% jitters"},
    {5101, "?Time Table"},
    {5102, "?X must not be a string type"},
    {5103, "?Time Table: %1%.%2% vs %3%.%4%"},
    {5104, "?A Time Table showing events in table \"%1%\" in \"%2%\" over \"%3%\":\nX axis "
           "is:\tValue in \"%4%\"\nY axis is:\tvalue in \"%5%\"\nColored by:\t\t%6%\n"},
    {5105, "?Time Table Properties"},
    {5151, "?Hide \"%1%\""},
    {5152, "?Show \"%1%\""},
    {5153, "?Hide/Show Group"},
    {5157, "?%1% Fit All"},
    {5158, "?%1% Line/Pixel"},
    {5159, "?%1% Full Size"},
    {5160, "?SlotChanged passed slot %1%"},
    {5161, "?AcceptSlot passed slot %1%"},
    {5162, "?-- drag \"%1%\" to new location --"},
    {5163, "?<No Group Name>"},
    {5164, "?Sort \"%1%\" Categories"},
    {5165, "?Sort Group Categories"},
    {5166, "?Sort \"%1%\" Counts"},
    {5167, "?Sort Group Counts"},
    {5213, "?Count"},
    {6859, "?SlotChanged passed slot %1%"},
    {8077, "?Const KvAutoVector index out of range: %d, %d"},
    {8078, "?An unexpected error occurred"},
    {8111, "?Clustering Columns"},
    {8112, "?Clustering Rows"},
    {8113, "?Setting up"},
    {8114, "?Pass %1% of %2%"},
    {8301, "?The file %1% has no known data format (.csv, .tsv, .tab, .txt or .json)"},
    {8302, "?%1%, line %2%, column %3%: %4%"},
    {8310, "?the file is empty"},
    {8311, "?there is no header row"},
    {8312, "?the quoted field that opens here has no closing quote"},
    {8313, "?text after the closing quote of a field"},
    {8314, "?the row has %1% cells but the header has %2%"},
    {8315, "?invalid UTF-8"},
    {8316, "?a NUL character"},
    {8317, "?more than 2147483647 rows"},
    {8320, "?the data must be an array of records"},
    {8321, "?each element of the array must be a record (an object)"},
    {8322, "?nested arrays and objects are not supported as values"},
    {8323, "?expected a value"},
    {8324, "?expected a key in double quotes"},
    {8325, "?expected ':' after the key"},
    {8326, "?expected ',' or '}'"},
    {8327, "?expected ',' or ']'"},
    {8328, "?invalid number"},
    {8329, "?invalid escape sequence"},
    {8330, "?unpaired surrogate in a \\u escape"},
    {8331, "?control character in a string (write it as an escape)"},
    {8332, "?the string that opens here has no closing quote"},
    {8333, "?text after the end of the data"},
    {8334, "?the key \"%1%\" appears twice in one record"},
    {8400, "?A control shows one table; the table index must be 0"},
    {8401, "?No such table or field index"},
    {8402, "?No view parameter has the member id %1%"},
    {8403, "?No data slot has the member id %1%"},
    {8404, "?There is no view to run command %1%"},
    {8405, "?The view has no command %1%"},
    {8406, "?A selection mode is 0 to 4, not %1%"},
    {8407, "?A selector shape is 0 to 4, not %1%"},
    {8408, "?The control shows no table"},
    {8409, "?A graphics style is 0 (default), 1 (3D) or 2 (flat), not %1%"},
    {8410, "?ColorBy takes pairs of a table and a field, not \"%1%\""},
    {8411, "?There is no field \"%1%\" in a table \"%2%\""},
    {8412, "?There is no colour scale %1%"},
    {8413, "?A zoom scale must be greater than 0"},
    {8414, "?A zoom scale is %1% to %2%, not %3%"},
    {8415, "?A pan is %1% to %2% pixels, not %3%"},
    {8416, "?The colour \"%1%\" is not of the form 0xRRGGBB (six hex digits)"},
    {8417, "?The data browser component \"%1%\" could not be made"},
    {8418, "?There is no view to take a picture of"},
    {8419, "?The picture is made from the view and cannot be set"},
    {8420, "?The table %1% has no field named %2%"},
    {8421, "?The slot %1% does not take the field %2% of its type"},
    {8422, "?The slot %1% takes a field of the table %2%, not of the table %3%"},
    {8423, "?The %1% shows at most %2% fields, not the %3% of \"%4%\""},
    {8600, "?The picture is empty"},
    {8601, "?A picture needs a file name"},
    {8602, "?The secret %1% is not known to this host"},
    {8603, "?The file \"%1%\" is refused: %2%"},
    {8604, "?%1% cannot be %2%"},
    {8605, "?Field %1% is not in table %2%"},
    {8606, "?Case %1% is not in table %2% of %3% cases"},
    {8607, "?%1% is not a selection operation"},
    {8608, "?%1% is not a colour scale"},
    {8609, "?A category order must name each of the %1% categories once"},
    {8610, "?The field %1% has no categories to order"},
    {8611, "?Unknown case iterator mode %1%"},
    {8612, "?The parameter %1% is declared twice"},
    {8613, "?This view has no parameter named %1%"},
    {8614, "?%1% is not a valid value of the parameter %2%"},
    {8615, "?A zoom factor must be a positive number, not %1%"},
    {8616, "?There is no data slot %1%"},
    {8617, "?The field %1% is not in the table %2% of the slot %3%"},
    {8618, "?The slot %1% does not take the %2% field %3%"},
    {8619, "?This view has no data slot named %1%"},
    {8620, "?Worker %1% is not available for this job"},
    {8621, "?Worker %1% is still busy"},
    {8622, "?A scatter plot needs an X field and a Y field"},
    {8623, "?The fields %1% and %2% are not of one table"},
    {8624, "?A scatter plot has no axis %1%"},
    {8625, "?A picture of %1% x %2% pixels cannot be made"},
    {8626, "?The picture could not be drawn: %1%"},
    {8627, "?Cannot write the picture %1%: %2%"},
    {8628, "?Cannot tell the picture format of %1% (use .png, .svg or .pdf)"},
    {8629, "?%1% is not a font"},
    {8650, "?A time table needs a time field and a category field"},
    {8651, "?%1% Default Points"},
    {8652, "?%1% Larger Points"},
    {8653, "?%1% Smaller Points"},
    {8500, "?The %1% has no path"},
    {8501, "?The path of the %1% holds a NUL character: %2%"},
    {8502, "?Cannot read the %1% %2%: %3%"},
    {8503, "?The %1% %2% is %3%, not a file"},
    {8504, "?The %1% %2% has %3% bytes, more than the limit of %4%"},
    {8510, "?Cannot load %1%: a table named %2% is already loaded from %3%"},
    {8511, "?the records have more than %1% different keys"},
    {8512, "?%1%: rows with fewer cells than the header: %2% (the first on line %4%); cells read "
           "as missing for them: %3%"},
    {8513, "?%1%: cells of the date column %2% that are no dates of its form %4%, read as missing: "
           "%3% (the first in data row %5%)"},
    {8514, "?A table's name must not be empty"},
    {8515, "?A table's name has %1% bytes, more than the limit of %2%"},
    {8516, "?A table's name must not hold control characters such as NUL or line ends"},
    {8540, "?it is not a compound file (it lacks the signature)"},
    {8541, "?its sectors of 2^%1% bytes and mini sectors of 2^%2% bytes are not sizes a "
           "compound file has"},
    {8542, "?its header lists %1% allocation sectors, but it holds %2% sectors"},
    {8543, "?the sector chain of %1% leads outside the file, ends early or loops"},
    {8544, "?directory entry %1% lies outside the directory, is reached twice or is of no "
           "known kind"},
    {8545, "?directory entry %1% has a malformed name"},
    {8546, "?its streams claim %1% sectors of %2% bytes, but it holds %3%"},
    {8547, "?its storages are nested more than %1% deep"},
    {8548, "?%1% claims %2% bytes, more than the file holds"},
    {8549, "?There is not enough memory for %1%"},
    {8550, "?element %1% appears twice"},
    {8551, "?The file \"%1%\" is refused: it has %2% names (hard links), and another may lie "
           "outside the data folder"},
    {8552, "?The file \"%1%\" is refused: it leads through a symbolic link to nothing"},
    {8560, "?\u2026 %1% more"},
    {8680, "?A time table needs a table and two fields"},
    {8700, "?A display order must list each of the %1% categories exactly once"},
    {8701, "?No WeightBy allowed for this form of Tessera"},
    {8702, "?Color by Weight"},
    {8703, "?Table : %1%.%2% vs %3%"},
    {8704, "?A Tessera on data table \"%1%\" showing 2-way interactions of \"%2%\" and \"%3%\":\nX "
           "axis is:\tValue in \"%4%\"\nY axis is:\tvalue in \"%5%\"\nColored by:\t\t%6%\n"},
    {8705, "?A Tessera on data table \"%1%\" showing objects in \"%2%\"\n"},
    {8706, "?and statistic fields: "},
    {8707, "? \"%1%\""},
    {8708, "?An order is 0 (by label), 1 (by size), 4 (original) or 5 (cluster), not %1%"},
    {8709, "?Must be exactly 1 WeightBy field name"},
    {8710, "?Sum"},
    {8711, "?The Average fields %1% cannot weigh this Tessera"},
    {8712, "?Too many cells to show: choose fields with fewer categories"},
    {8713, "?%1% columns by %2% rows are more cells than a Tessera holds (%3%)"},
    {8730, "?3D drawing is not available: no OpenGL context"},
    {8731, "?A 3D scene of %1% x %2% pixels cannot be drawn"},
    {9001, "?Select All"},
    {9002, "?Select None"},
    {9003, "?Toggle Selection"},
    {9004, "?Delete Unselected"},
    {9005, "?Restore Deleted"},
    {9006, "?Zoom to Selection"},
    {9007, "?Reset Zoom"},
    {9008, "?Undo"},
    {9009, "?Redo"},
    {9010, "?Copy Picture"},
    {9011, "?Properties..."},
    {9020, "?(missing)"},
    {32819, "?Full Size"},
    {32820, "?Fit All"},
    {32821, "?Line per Pixel"},
};

// Numbers whose callers carry no literal (or only a parameter's name): the library must
// hold a text for each.
constexpr int kWithoutLiteral[] = {
    159,  182,  183,  184,  185,  187,  188,  189,  190,  203,  343,  369,  370,  371,  372,   5051,
    5052, 5053, 5054, 5055, 5056, 5057, 5059, 5060, 5061, 5062, 5063, 5077, 5078, 5154, 5155,  5156,
    5201, 5202, 5203, 5204, 5205, 5206, 5207, 5208, 5209, 5210, 5211, 5212, 5214, 5215, 32852,
};

// The placeholders of a pattern as KvPattern fills them: the numbered ones as a set, the
// printf-style ones ("%d", "%s" ...) in order.
struct Placeholders {
    // Each n of a %n% placeholder, n from 1 to 10; as a set it ignores order and repeats, so texts
    // using them in another order or more than once still compare equal.
    std::set<int> numbered;
    // The conversion letters of printf-style placeholders, e.g. "dd" for "%d, %d"; order and count
    // both have to match.
    std::string sequential;

    // True for texts that take no values, as each library text without a caller's literal must be.
    bool Empty() const { return numbered.empty() && sequential.empty(); }
    friend bool operator==(const Placeholders&, const Placeholders&) = default;
};

// Scans for '%' and reads what follows: "?Tot: %2% (%3%%%)" gives numbered {2, 3} and no letters,
// since %2% and %3% are read whole and the "%%" after them is skipped as an escaped percent. A '%'
// followed by anything else, as in "?% ", adds nothing.
Placeholders placeholdersOf(std::string_view pattern) {
    Placeholders found;
    // Stops one short of the end, so a '%' in the last byte is never read as a placeholder.
    for (std::size_t pos = 0; pos + 1 < pattern.size(); ++pos) {
        if (pattern[pos] != '%') {
            continue;
        }
        // An escaped percent: step over both characters so the second is not taken as the start of
        // a placeholder, as in "%%d".
        if (pattern[pos + 1] == '%') {
            ++pos;
            continue;
        }
        std::size_t end = pos + 1;
        int number = 0;
        // At most two digits are read (end - pos is 1, then 2), so %10% still counts while %100%
        // does not.
        while (end < pattern.size() && end - pos <= 2 && std::isdigit(pattern[end])) {
            number = number * 10 + (pattern[end] - '0');
            ++end;
        }
        // Numbered only when digits were read, the closing '%' follows at once and the number is 1
        // to 10; pos then moves to that '%' so it is not read as an opener.
        if (end > pos + 1 && end < pattern.size() && pattern[end] == '%' && number >= 1 &&
            number <= 10) {
            found.numbered.insert(number);
            pos = end;
        } else if (std::strchr("diusfgx", pattern[pos + 1]) != nullptr) {
            found.sequential += pattern[pos + 1];
            ++pos;
        }
    }
    return found;
}

// Renders Placeholders for a failure message, numbered first: {2, 3} with "d" gives "%2% %3% %d ".
std::string describe(const Placeholders& p) {
    std::string text;
    for (int n : p.numbered) {
        text += "%" + std::to_string(n) + "% ";
    }
    for (char c : p.sequential) {
        text += std::string("%") + c + " ";
    }
    return text;
}

// Checks each lead byte's range and that each following byte has the form 10xxxxxx; a sequence
// running past the end fails.
bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The length comes from the lead byte: below 0x80 one byte, 0xE0 to 0xEF three, 0xF0 and
        // up four, anything else two.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // Leads from 0x80 to 0xC1 and above 0xF4 are refused; a lead 0xE2 at i = 2 in a 4-byte
        // text fails because 2 + 3 = 5 > 4.
        if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Every test starts and ends with the library where the host library looks by default.
class ResourceTexts : public testing::Test {
protected:
    // Resetting in TearDown as well leaves the default for whatever runs after, since UsePath and
    // UseNone change the library that every later lookup sees.
    void SetUp() override { KvResourceLibrary::UseDefaultLocation(); }
    void TearDown() override { KvResourceLibrary::UseDefaultLocation(); }
};

TEST_F(ResourceTexts, TheLibraryIsFoundBesideTheHostLibraryOnce) {
    // After the reset in SetUp nothing is loaded yet: the library is found on the first lookup,
    // not before.
    EXPECT_EQ(ghResourceLibrary.load(), nullptr);
    const KvResourceLibrary* library = KvResourceLibrary::FindResourceLibrary();
    ASSERT_NE(library, nullptr);
    // equivalent compares the files themselves, so the same file reached by another spelling of
    // its path still matches.
    EXPECT_TRUE(std::filesystem::equivalent(library->Path(), KVRES_PATH)) << library->Path();
    EXPECT_EQ(ghResourceLibrary.load(), library);
    // A second lookup returns the cached library instead of loading another.
    EXPECT_EQ(KvResourceLibrary::FindResourceLibrary(), library);
}

TEST_F(ResourceTexts, WithTheLibraryTextsComeWithoutTheQuestionMark) {
    // Each library text here reads as its literal without the '?', and a literal without one, like
    // "Avg_", comes back the same.
    EXPECT_EQ(KvResourceText(8114, "?Pass %1% of %2%"), "Pass %1% of %2%");
    EXPECT_EQ(KvResourceText(5001, "?Scatter Plot"), "Scatter Plot");
    EXPECT_EQ(KvResourceText(5163, "?<No Group Name>"), "<No Group Name>");
    EXPECT_EQ(KvResourceText(753, "Avg_"), "Avg_");
}

TEST_F(ResourceTexts, AMissingLibraryOrEntryShowsTheLiteralUnchanged) {
    // An entry the library lacks.
    EXPECT_EQ(KvResourceText(4999, "?Not in the library"), "?Not in the library");
    // A negative id is answered like any missing entry: the literal, '?' included.
    EXPECT_EQ(KvResourceText(-1, "?Negative"), "?Negative");

    // Four ways to have no usable library; each must leave the lookup empty and the cache null,
    // with no library left over from before.
    const std::pair<const char*, std::string> nowhere[] = {
        {"no library", ""},
        {"no such file", "/nonexistent/libkvres.so"},
        {"a library that holds no texts", KVBASE_PATH},
        {"a file that is not a library", KVRES_NOT_A_LIBRARY},
    };
    for (const auto& [what, path] : nowhere) {
        SCOPED_TRACE(what);
        // An empty path stands for having no library at all, set with UseNone rather than UsePath.
        if (path.empty()) {
            KvResourceLibrary::UseNone();
        } else {
            KvResourceLibrary::UsePath(path);
        }
        EXPECT_EQ(KvResourceLibrary::FindResourceLibrary(), nullptr);
        EXPECT_EQ(ghResourceLibrary.load(), nullptr);
        EXPECT_EQ(KvResourceText(5001, "?Scatter Plot"), "?Scatter Plot");
        EXPECT_EQ(KvResourceText(8114, "?Pass %1% of %2%"), "?Pass %1% of %2%");
    }
}

TEST_F(ResourceTexts, ALibraryElsewhereServesItsTextsAndLacksOthers) {
    KvResourceLibrary::UsePath(KVRES_FIXTURE_PATH);
    ASSERT_NE(KvResourceLibrary::FindResourceLibrary(), nullptr);
    // The fixture library in KvResFixture.cpp holds 5001 but not 5101.
    EXPECT_EQ(KvResourceText(5001, "?Scatter Plot"), "Nuage de points");
    // A missing entry falls back to the literal, not to the default library's text, although the
    // default library holds 5101.
    EXPECT_EQ(KvResourceText(5101, "?Time Table"), "?Time Table");

    // Back to the default library: its texts again.
    KvResourceLibrary::UseDefaultLocation();
    // Switching back finds the default library again rather than keeping the fixture.
    EXPECT_EQ(KvResourceText(5001, "?Scatter Plot"), "Scatter Plot");
}

// size counts the terminating NUL: at most size - 1 bytes are copied and the number copied is
// returned, so size 7 gives "Scatte" and 6.
TEST_F(ResourceTexts, LoadStringCopiesABoundedTerminatedText) {
    const KvResourceLibrary* library = KvResourceLibrary::FindResourceLibrary();
    ASSERT_NE(library, nullptr);
    struct Case {
        int size;
        const char* expected;
    };
    // "Scatter Plot" has 12 bytes.
    for (const Case& c : {Case{13, "Scatter Plot"}, Case{64, "Scatter Plot"},
                          Case{12, "Scatter Plo"}, Case{7, "Scatte"}, Case{2, "S"}, Case{1, ""}}) {
        SCOPED_TRACE(c.size);
        // One byte more than size, filled with 'x', so a write past the allowed size shows at
        // buffer[size].
        std::vector<char> buffer(static_cast<std::size_t>(c.size) + 1, 'x');
        const int copied = KvResourceLibrary::LoadString(library, 5001, buffer.data(), c.size);
        EXPECT_STREQ(buffer.data(), c.expected);
        EXPECT_EQ(copied, static_cast<int>(std::strlen(c.expected)));
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.size)], 'x') << "written past the end";
    }

    // With size 0 nothing is written, not even a NUL, and the result is 0.
    char untouched[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(KvResourceLibrary::LoadString(library, 5001, untouched, 0), 0);
    EXPECT_EQ(untouched[0], 'x');
    // A null buffer gives 0 whatever the size.
    EXPECT_EQ(KvResourceLibrary::LoadString(library, 5001, nullptr, 10), 0);

    char buffer[16] = "old";
    // An id the library lacks leaves an empty string, not the old contents, and returns 0.
    EXPECT_EQ(KvResourceLibrary::LoadString(library, 4999, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "old");
    // A null library is answered the same way.
    EXPECT_EQ(KvResourceLibrary::LoadString(nullptr, 5001, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");

    // cbLitBuf is the global buffer the thread test also fills; 15 is the length of "Pass %1% of
    // %2%".
    EXPECT_EQ(KvResourceLibrary::LoadString(ghResourceLibrary, 8114, cbLitBuf, sizeof cbLitBuf),
              15);
    EXPECT_STREQ(cbLitBuf, "Pass %1% of %2%");
}

TEST_F(ResourceTexts, LoadStringNeverCutsACharacterInTwo) {
    KvResourceLibrary::UsePath(KVRES_FIXTURE_PATH);
    const KvResourceLibrary* library = KvResourceLibrary::FindResourceLibrary();
    ASSERT_NE(library, nullptr);
    // "Données": the "é" takes bytes 4 and 5.
    char buffer[8];
    // Size 6 leaves room for five bytes, but the fifth would be the first half of that character,
    // so only 4 are copied.
    EXPECT_EQ(KvResourceLibrary::LoadString(library, 5002, buffer, 6), 4);
    EXPECT_STREQ(buffer, "Donn");
    // Size 7 leaves room for six, enough for the whole character.
    EXPECT_EQ(KvResourceLibrary::LoadString(library, 5002, buffer, 7), 6);
    EXPECT_STREQ(buffer, "Donn\xC3\xA9");
}

TEST_F(ResourceTexts, HostErrorsTakeTheLibrarysPatternOrTheirLiteral) {
    // FromResource fills the two %d placeholders in order with 3 and 5, using whichever pattern
    // the current library gives.
    const auto message = [] {
        return KvError::FromResource(8077, "?Const KvAutoVector index out of range: %d, %d",
                                     "VectorIndex", {std::int64_t{3}, std::int64_t{5}})
            .Message();
    };
    ASSERT_NE(KvResourceLibrary::FindResourceLibrary(), nullptr);
    EXPECT_EQ(message(), "Const KvAutoVector index out of range: 3, 5");

    // The vector's own error goes the same way.
    const KvAutoVector<int> empty;
    // KvAutoVector's const index raises the same numbered error: the empty vector reports its size
    // 0, then the index 2.
    try {
        (void)empty[2];
        FAIL() << "no error";
    } catch (const KvError& e) {
        EXPECT_EQ(e.Message(), "Const KvAutoVector index out of range: 0, 2");
    }

    // The fixture holds its own pattern for 8077, which is filled the same way.
    KvResourceLibrary::UsePath(KVRES_FIXTURE_PATH);
    ASSERT_NE(KvResourceLibrary::FindResourceLibrary(), nullptr);
    EXPECT_EQ(message(), "Indice hors limites : 3, 5");

    // Without a library the literal itself is filled, '?' and all.
    KvResourceLibrary::UseNone();
    EXPECT_EQ(KvResourceLibrary::FindResourceLibrary(), nullptr);
    EXPECT_EQ(message(), "?Const KvAutoVector index out of range: 3, 5");
}

TEST_F(ResourceTexts, ParameterLabelsTakeTheLibrarysText) {
    int display = 0;
    // Option 0 has library id 5203; option 1 has 4999, which no library here holds.
    const KvViewParam param =
        KvViewParam::ChoiceParam("Display as", "displaymethod", 0x38000, display,
                                 {{"BubblePlot", 5203}, {"Other", 4999}}, 5202);
    ASSERT_NE(KvResourceLibrary::FindResourceLibrary(), nullptr);
    // The label comes back as given, with the default library and with the fixture alike.
    EXPECT_EQ(param.Label(), "Display as");
    EXPECT_EQ(param.OptionLabel(0), "Bubble Plot");
    // An option whose id is missing shows its own name.
    EXPECT_EQ(param.OptionLabel(1), "Other");

    KvResourceLibrary::UsePath(KVRES_FIXTURE_PATH);
    ASSERT_NE(KvResourceLibrary::FindResourceLibrary(), nullptr);
    EXPECT_EQ(param.OptionLabel(0), "Bulles");
    EXPECT_EQ(param.Label(), "Display as");

    KvResourceLibrary::UseNone();
    EXPECT_EQ(KvResourceLibrary::FindResourceLibrary(), nullptr);
    // Without a library option 0 shows its own name, not "Bubble Plot" as with the default
    // library.
    EXPECT_EQ(param.OptionLabel(0), "BubblePlot");
}

TEST_F(ResourceTexts, EveryPlaceholderOfALiteralStandsInTheLibrarysText) {
    ASSERT_NE(KvResourceLibrary::FindResourceLibrary(), nullptr);
    for (const Literal& literal : kLiterals) {
        SCOPED_TRACE(literal.id);
        // Reads the loaded library's table directly, bypassing the fallback, so a missing entry
        // shows as null.
        const char* text = ghResourceLibrary.load()->String(literal.id);
        ASSERT_NE(text, nullptr) << "no text for " << literal.fallback;
        // A text starting with '?' would look like a fallback, and an empty one would show
        // nothing.
        EXPECT_NE(text[0], '?');
        EXPECT_NE(text[0], '\0');
        // The library's text must use the same placeholders as the literal, so the values a caller
        // fills in fit either one.
        const Placeholders expected = placeholdersOf(literal.fallback);
        const Placeholders actual = placeholdersOf(text);
        EXPECT_EQ(actual, expected)
            << "literal: " << describe(expected) << " library: " << describe(actual);
    }
}

TEST_F(ResourceTexts, EveryLibraryTextIsKnownFitsTheBufferAndIsValidUtf8) {
    // Maps each id to its literal; emplace keeps the first entry should an id repeat.
    std::map<int, const char*> literals;
    for (const Literal& literal : kLiterals) {
        literals.emplace(literal.id, literal.fallback);
    }
    const std::set<int> withoutLiteral(std::begin(kWithoutLiteral), std::end(kWithoutLiteral));
    for (int id : withoutLiteral) {
        EXPECT_NE(kvres_string(id), nullptr) << "no text for " << id;
    }

    int previous = 0;
    // Walks the library's table by index, from 0 to kvres_string_count() - 1, each step giving a
    // text and writing its id.
    for (int index = 0; index < kvres_string_count(); ++index) {
        int id = 0;
        const char* text = kvres_string_at(index, &id);
        ASSERT_NE(text, nullptr);
        SCOPED_TRACE(id);
        // Ids must rise strictly, so the table is sorted and holds no id twice; since previous
        // starts at 0, every id must be positive.
        EXPECT_GT(id, previous);
        previous = id;
        // Lookup by id must return the very pointer the walk gave, not just an equal text.
        EXPECT_EQ(kvres_string(id), text);
        // Strictly shorter, so the text and its NUL fit in cbLitBuf without LoadString cutting it.
        EXPECT_LT(std::strlen(text), sizeof cbLitBuf);
        EXPECT_TRUE(isValidUtf8(text));
        // Each text must belong to an id some caller uses, listed in one of the two tables.
        EXPECT_TRUE(literals.contains(id) || withoutLiteral.contains(id))
            << "a text no caller asks for: " << text;
        // A text without a literal gets no values to fill in.
        if (!literals.contains(id)) {
            EXPECT_TRUE(placeholdersOf(text).Empty()) << text;
        }
    }
    // Indices past either end, the count itself or -1, give null; the id pointer may then be null.
    EXPECT_EQ(kvres_string_at(kvres_string_count(), nullptr), nullptr);
    EXPECT_EQ(kvres_string_at(-1, nullptr), nullptr);
}

// Four threads look texts up 200 times each, starting from an empty cache after SetUp, so their
// first lookups find the library at the same time.
TEST_F(ResourceTexts, ThreadsFindTheLibraryTogether) {
    std::vector<std::thread> threads;
    std::vector<std::string> texts(4);
    for (std::size_t t = 0; t < texts.size(); ++t) {
        // Each thread writes only its own slot of texts, which is read only after every join.
        threads.emplace_back([&texts, t] {
            for (int i = 0; i < 200; ++i) {
                texts[t] = KvResourceText(8114, "?Pass %1% of %2%");
                KvResourceLibrary::LoadString(KvResourceLibrary::FindResourceLibrary(), 8113,
                                              cbLitBuf, sizeof cbLitBuf);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Each thread's last text must be the library's, not the literal, so no thread went without
    // the library while another was finding it.
    for (const auto& text : texts) {
        EXPECT_EQ(text, "Pass %1% of %2%");
    }
}

} // namespace
