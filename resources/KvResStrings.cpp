// The resource library's English texts, one per number, in ascending order of numbers.
// Callers carry their own fallback for each number (by convention starting with "?"); the
// text here is the finished wording, with the same placeholders ("%1%" ... "%10%", "%d")
// as the fallback, since the caller fills them with the same values.
#include "resources/KvResApi.h"

#include <algorithm>
#include <iterator>

namespace {

struct KvResString {
    int id;
    const char* text;
};

constexpr KvResString kStrings[] = {
    // Binding a control's data: the fields it is given do not fit.
    {159, "The fields must exist and belong to one table"},

    // Scatter plot: property page (title, help file, description) and the control's name.
    {182, "Scatter Plot"},
    {183, "KvComps.chm"},
    {184, "Scatter plot properties"},
    {185, "Scatter Plot"},

    // Tessera: the control's name.
    {187, "Tessera"},

    // Time table: property page (title, help file, description).
    {188, "Time Table"},
    {189, "KvComps.chm"},
    {190, "Time table properties"},

    // Tessera: data that does not fit its two forms.
    {202, "Numeric type not acceptable"},
    {203, "A Tessera needs a table and at least two fields"},

    // Scatter plot: data without a table and two fields.
    {343, "A scatter plot needs a table and two fields"},

    // Tessera: property page (title, help file, description) and the label of its weight box.
    {369, "Tessera"},
    {370, "KvComps.chm"},
    {371, "Tessera properties"},
    {372, "Weight by:"},

    // Tessera: statistic fields and the view's name.
    {601, "Y fields must have numeric type"},
    {602, "Tessera"},

    // Tessera: the undo step of its property page.
    {606, "Table Properties"},

    // Tessera: detail text of a cell, and the prefix of an averaged measure's title.
    {673, "Tot: %2% (%3%%%)"},
    {674, "Sel: %1% (%2%%%)"},
    {676, "Avg "},

    // Tessera: name prefixes of the companion fields of a weight field (item counts and sums
    // of squares); they must stay plain prefixes, as field names are looked up with them.
    {753, "Avg_"},
    {754, "Sq_"},

    // Tessera: detail text of a cell showing averages.
    {755, "Avg %2%, %4% items"},
    {756, "Avg %2%, %4% items, StdDev=%5%"},
    {757, "Selected Avg: %2%, %4% items"},
    {758, "Selected Avg: %2%, %4% items, StdDev=%5%"},

    // Tessera: detail text of a cell showing percentages, and measure title prefixes.
    {762, "Total: %1%%%"},
    {763, "Selected: %1%%%"},
    {764, "StdDev "},
    {765, "% "},

    // Scatter plot: view title, description of the view and names of the axis transforms.
    {5001, "Scatter Plot"},
    {5002, "Scatter Plot: %1%.%2% vs %3%.%4%"},
    {5003, "None"},
    {5004, "A Scatter Plot showing interactions of \"%1%\" and \"%2%\":\nX axis is:\tValue in "
           "\"%3%\"\nY axis is:\tvalue in \"%4%\"\n"},
    {5005, "None"},
    {5006, "Log"},
    {5007, "Square root"},
    {5008, "X axis is transformed:\t%1%\nY axis is transformed:\t%2%\nColored by:\t\t%3%\n"},

    // Scatter plot: the undo step of its property page.
    {5009, "Scatterplot Properties"},

    // Scatter plot: view parameters and their choices.
    {5051, "Highlighted Size"},
    {5052, "+0"},
    {5053, "+1"},
    {5054, "+2"},
    {5055, "+3"},
    {5056, "Trend"},
    {5057, "None"},
    {5058, "Linear"},
    {5059, "Local"},
    {5060, "Detail Minimums"},
    {5061, "Detail Averages"},
    {5062, "Detail Maximums"},
    {5063, "All Detail"},

    // Scatter plot: popup menu items (transforms, jitter, point size) and the undo step of a
    // transform set from the menu.
    {5064, "Linear X"},
    {5065, "Linear Y"},
    {5066, "Log X"},
    {5067, "Log Y"},
    {5068, "Root"},
    {5069, "Root X"},
    {5070, "Root Y"},
    {5071, "Jitter"},
    {5072, "Jitter X"},
    {5073, "Jitter Y"},
    {5074, "Unjitter"},
    {5075, "Unjitter X"},
    {5076, "Unjitter Y"},
    {5077, "Larger Points"},
    {5078, "Smaller Points"},
    {5079, "%1% Set Transform"},
    // Scatter plot: jitter counts out of bounds, and Jitter's choices.
    {5080, "A jitter count is 0 to %1%, not %2%"},
    {5081, "Jitter takes 0 (none), 1 (X), 2 (Y) or 3 (both), not %1%"},
    {5082, "An axis takes at most %1% jitters"},

    // Time table: view title, data that does not fit, description of the view, and the undo
    // step of its property page.
    {5101, "Time Table"},
    {5102, "X must not be a string type"},
    {5103, "Time Table: %1%.%2% vs %3%.%4%"},
    {5104, "A Time Table showing events in table \"%1%\" in \"%2%\" over \"%3%\":\nX axis "
           "is:\tValue in \"%4%\"\nY axis is:\tvalue in \"%5%\"\nColored by:\t\t%6%\n"},
    {5105, "Time Table Properties"},

    // Time table: group menu items.
    {5151, "Hide \"%1%\""},
    {5152, "Show \"%1%\""},
    {5153, "Hide/Show Group"},

    // Every view: the "Show Unselected" parameter; time table: its two other switches.
    {5154, "Show Unselected"},
    {5155, "Use Angles for Glyphs"},
    {5156, "Filled Durations"},

    // Time table: undo steps of the vertical zoom commands.
    {5157, "%1% Fit All"},
    {5158, "%1% Line/Pixel"},
    {5159, "%1% Full Size"},

    // Time table and scatter plot: a data slot the view does not know.
    {5160, "SlotChanged passed slot %1%"},
    {5161, "AcceptSlot passed slot %1%"},

    // Time table: dragging a group or a row, a group without a name, and sorting menu items.
    {5162, "-- drag \"%1%\" to new location --"},
    {5163, "<No Group Name>"},
    {5164, "Sort \"%1%\" Categories"},
    {5165, "Sort Group Categories"},
    {5166, "Sort \"%1%\" Counts"},
    {5167, "Sort Group Counts"},

    // Tessera: view parameters and their choices.
    {5201, "Show Grid"},
    {5202, "Display as"},
    {5203, "Bubble Plot"},
    {5204, "Block Plot"},
    {5205, "Side Blocks"},
    {5206, "Spine Plot"},
    {5207, "3D Surface"},
    {5208, "Column Order"},
    {5209, "Name"},
    {5210, "Size"},
    {5211, "Cluster"},
    {5212, "Row Order"},
    // The title of a measure without a weight field.
    {5213, "Count"},
    // The "data order" choice of the two order parameters and the label of "Pool Weights":
    // numbers of their own, since 5213 and 5154 already name other things.
    {5214, "Original"},
    {5215, "Pool Weights"},

    // Scatter plot and Tessera: a data slot the view does not know.
    {6859, "SlotChanged passed slot %1%"},

    // Vectors: reading past the end.
    {8077, "Const KvAutoVector index out of range: %d, %d"},

    // Reporting errors: a failure without a message of its own.
    {8078, "An unexpected error occurred"},

    // Tessera: progress of clustering columns or rows.
    {8111, "Clustering Columns"},
    {8112, "Clustering Rows"},
    {8113, "Setting up"},
    {8114, "Pass %1% of %2%"},

    // Loading data files: the file and the place of a problem.
    {8301, "The file %1% has no known data format (.csv, .tsv, .tab, .txt or .json)"},
    {8302, "%1%, line %2%, column %3%: %4%"},

    // Loading delimited text files: what is wrong.
    {8310, "the file is empty"},
    {8311, "there is no header row"},
    {8312, "the quoted field that opens here has no closing quote"},
    {8313, "text after the closing quote of a field"},
    {8314, "the row has %1% cells but the header has %2%"},
    {8315, "invalid UTF-8"},
    {8316, "a NUL character"},
    {8317, "more than 2147483647 rows"},

    // Loading JSON record files: what is wrong.
    {8320, "the data must be an array of records"},
    {8321, "each element of the array must be a record (an object)"},
    {8322, "nested arrays and objects are not supported as values"},
    {8323, "expected a value"},
    {8324, "expected a key in double quotes"},
    {8325, "expected ':' after the key"},
    {8326, "expected ',' or '}'"},
    {8327, "expected ',' or ']'"},
    {8328, "invalid number"},
    {8329, "invalid escape sequence"},
    {8330, "unpaired surrogate in a \\u escape"},
    {8331, "control character in a string (write it as an escape)"},
    {8332, "the string that opens here has no closing quote"},
    {8333, "text after the end of the data"},
    {8334, "the key \"%1%\" appears twice in one record"},

    // The control base: what its members refuse.
    {8400, "A control shows one table; the table index must be 0"},
    {8401, "No such table or field index"},
    {8402, "No view parameter has the member id %1%"},
    {8403, "No data slot has the member id %1%"},
    {8404, "There is no view to run command %1%"},
    {8405, "The view has no command %1%"},
    {8406, "A selection mode is 0 to 4, not %1%"},
    {8407, "A selector shape is 0 to 4, not %1%"},
    {8408, "The control shows no table"},
    {8409, "A graphics style is 0 (default), 1 (3D) or 2 (flat), not %1%"},
    {8410, "ColorBy takes pairs of a table and a field, not \"%1%\""},
    {8411, "There is no field \"%1%\" in a table \"%2%\""},
    {8412, "There is no colour scale %1%"},
    {8413, "A zoom scale must be greater than 0"},
    {8414, "A zoom scale is %1% to %2%, not %3%"},
    {8415, "A pan is %1% to %2% pixels, not %3%"},
    {8416, "The colour \"%1%\" is not of the form 0xRRGGBB (six hex digits)"},
    {8417, "The data browser component \"%1%\" could not be made"},
    {8418, "There is no view to take a picture of"},
    {8419, "The picture is made from the view and cannot be set"},
    {8420, "The table %1% has no field named %2%"},
    {8421, "The slot %1% does not take the field %2% of its type"},
    {8422, "The slot %1% takes a field of the table %2%, not of the table %3%"},
    {8423, "The %1% shows at most %2% fields, not the %3% of \"%4%\""},

    // Input files: what is refused before it is read.
    {8500, "The %1% has no path"},
    {8501, "The path of the %1% holds a NUL character: %2%"},
    {8502, "Cannot read the %1% %2%: %3%"},
    {8503, "The %1% %2% is %3%, not a file"},
    {8504, "The %1% %2% has %3% bytes, more than the limit of %4%"},

    // The data pool: what a load refuses.
    {8510, "Cannot load %1%: a table named %2% is already loaded from %3%"},

    // Loading JSON record files: what is too much.
    {8511, "the records have more than %1% different keys"},

    // Loading data files: what a read put right and went on, and the names a table may take.
    {8512, "%1%: rows with fewer cells than the header: %2% (the first on line %4%); cells read as "
           "missing for them: %3%"},
    {8513, "%1%: cells of the date column %2% that are no dates of its form %4%, read as missing: "
           "%3% (the first in data row %5%)"},
    {8514, "A table's name must not be empty"},
    {8515, "A table's name has %1% bytes, more than the limit of %2%"},
    {8516, "A table's name must not hold control characters such as NUL or line ends"},

    // Restoring a saved control: what is wrong with a compound file, and what a load runs
    // out of.
    {8540, "it is not a compound file (it lacks the signature)"},
    {8541, "its sectors of 2^%1% bytes and mini sectors of 2^%2% bytes are not sizes a "
           "compound file has"},
    {8542, "its header lists %1% allocation sectors, but it holds %2% sectors"},
    {8543, "the sector chain of %1% leads outside the file, ends early or loops"},
    {8544, "directory entry %1% lies outside the directory, is reached twice or is of no known "
           "kind"},
    {8545, "directory entry %1% has a malformed name"},
    {8546, "its streams claim %1% sectors of %2% bytes, but it holds %3%"},
    {8547, "its storages are nested more than %1% deep"},
    {8548, "%1% claims %2% bytes, more than the file holds"},
    {8549, "There is not enough memory for %1%"},
    {8550, "element %1% appears twice"},

    // The data folder of untrusted callers: links it does not read through.
    {8551, "The file \"%1%\" is refused: it has %2% names (hard links), and another may lie "
           "outside the data folder"},
    {8552, "The file \"%1%\" is refused: it leads through a symbolic link to nothing"},

    // Every view: the legend of the colouring field, where its categories do not all fit.
    {8560, "\u2026 %1% more"},

    // Errors of the pool, the views, the workers and the scatter view.
    {8600, "The picture is empty"},
    {8601, "A picture needs a file name"},
    {8602, "The secret %1% is not known to this host"},
    {8603, "The file \"%1%\" is refused: %2%"},
    {8604, "%1% cannot be %2%"},
    {8605, "Field %1% is not in table %2%"},
    {8606, "Case %1% is not in table %2% of %3% cases"},
    {8607, "%1% is not a selection operation"},
    {8608, "%1% is not a colour scale"},
    {8609, "A category order must name each of the %1% categories once"},
    {8610, "The field %1% has no categories to order"},
    {8611, "Unknown case iterator mode %1%"},
    {8612, "The parameter %1% is declared twice"},
    {8613, "This view has no parameter named %1%"},
    {8614, "%1% is not a valid value of the parameter %2%"},
    {8615, "A zoom factor must be a positive number, not %1%"},
    {8616, "There is no data slot %1%"},
    {8617, "The field %1% is not in the table %2% of the slot %3%"},
    {8618, "The slot %1% does not take the %2% field %3%"},
    {8619, "This view has no data slot named %1%"},
    {8620, "Worker %1% is not available for this job"},
    {8621, "Worker %1% is still busy"},
    {8622, "A scatter plot needs an X field and a Y field"},
    {8623, "The fields %1% and %2% are not of one table"},
    {8624, "A scatter plot has no axis %1%"},
    {8625, "A picture of %1% x %2% pixels cannot be made"},
    {8626, "The picture could not be drawn: %1%"},
    {8627, "Cannot write the picture %1%: %2%"},
    {8628, "Cannot tell the picture format of %1% (use .png, .svg or .pdf)"},
    {8629, "%1% is not a font"},

    // Time table: fields the view cannot show, and the undo steps of its point size commands.
    {8650, "A time table needs a time field and a category field"},
    {8651, "%1% Default Points"},
    {8652, "%1% Larger Points"},
    {8653, "%1% Smaller Points"},
    {8680, "A time table needs a table and two fields"},
    {8700, "A display order must list each of the %1% categories exactly once"},
    {8701, "No WeightBy allowed for this form of Tessera"},
    {8702, "Color by Weight"},
    {8703, "Table : %1%.%2% vs %3%"},
    {8704, "A Tessera on data table \"%1%\" showing 2-way interactions of \"%2%\" and \"%3%\":\nX "
           "axis is:\tValue in \"%4%\"\nY axis is:\tvalue in \"%5%\"\nColored by:\t\t%6%\n"},
    {8705, "A Tessera on data table \"%1%\" showing objects in \"%2%\"\n"},
    {8706, "and statistic fields: "},
    {8707, " \"%1%\""},
    {8708, "An order is 0 (by label), 1 (by size), 4 (original) or 5 (cluster), not %1%"},
    {8709, "Must be exactly 1 WeightBy field name"},
    {8710, "Sum"},
    {8711, "The Average fields %1% cannot weigh this Tessera"},
    {8712, "Too many cells to show: choose fields with fewer categories"},
    {8713, "%1% columns by %2% rows are more cells than a Tessera holds (%3%)"},
    {8730, "3D drawing is not available: no OpenGL context"},
    {8731, "A 3D scene of %1% x %2% pixels cannot be drawn"},

    // Every view: the shared items of the popup menu.
    {9001, "Select All"},
    {9002, "Select None"},
    {9003, "Toggle Selection"},
    {9004, "Delete Unselected"},
    {9005, "Restore Deleted"},
    {9006, "Zoom to Selection"},
    {9007, "Reset Zoom"},
    {9008, "Undo"},
    {9009, "Redo"},
    {9010, "Copy Picture"},
    {9011, "Properties..."},
    {9020, "(missing)"},

    // Time table: popup menu items of the vertical zoom, and the separator record of the
    // view's menu (menus draw a rule for it and do not show its text).
    {32819, "Full Size"},
    {32820, "Fit All"},
    {32821, "Line per Pixel"},
    {32852, "-"},
};

// Lookups search the table by number, so it must be strictly ascending.
static_assert(std::adjacent_find(std::begin(kStrings), std::end(kStrings),
                                 [](const KvResString& a, const KvResString& b) {
                                     return a.id >= b.id;
                                 }) == std::end(kStrings));

} // namespace

extern "C" {

int kvres_version(void) {
    return kKvResVersion;
}

const char* kvres_string(int id) {
    const auto* found =
        std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                         [](const KvResString& entry, int wanted) { return entry.id < wanted; });
    return found != std::end(kStrings) && found->id == id ? found->text : nullptr;
}

int kvres_string_count(void) {
    return static_cast<int>(std::size(kStrings));
}

const char* kvres_string_at(int index, int* id) {
    if (index < 0 || index >= kvres_string_count()) {
        return nullptr;
    }
    const KvResString& entry = kStrings[index];
    if (id != nullptr) {
        *id = entry.id;
    }
    return entry.text;
}
}
