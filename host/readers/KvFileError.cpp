/*
 * Builds the texts of file errors and warnings as KvError values, each from a resource number, a
 * fallback text and its values. PositionOf turns a byte offset into a line and a character column,
 * which Malformed puts in front of the problem's text from the kProblems table. ShortRows and
 * DatesSetAside build the warnings a read keeps in its table rather than throws.
 */
#include "host/readers/KvFileError.h"

#include "host/base/KvPattern.h"
#include "host/base/KvTextSource.h"

#include <iterator>

namespace {

// The text id and fallback of one KvFileProblem, indexed by the enum's value.
struct ProblemText {
    int textId;
    const char* fallback;
};

// In the order of KvFileProblem.
constexpr ProblemText kProblems[] = {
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
    {8511, "?the records have more than %1% different keys"},
};
// The table must have one entry per problem, the last enum value being JsonTooManyKeys, so that
// indexing by the enum never runs past its end.
static_assert(std::size(kProblems) == static_cast<std::size_t>(KvFileProblem::JsonTooManyKeys) + 1);

} // namespace

KvFileError::Position KvFileError::PositionOf(std::string_view text, std::size_t offset) noexcept {
    if (offset > text.size()) {
        offset = text.size();
    }
    Position at;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        const char c = text[i];
        // A "\r" ends a line only when no "\n" follows, so "\r\n" counts once.
        const bool lineEnd =
            c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        if (lineEnd) {
            ++at.line;
            lineStart = i + 1;
        }
    }
    for (std::size_t i = lineStart; i < offset; ++i) {
        // UTF-8 continuation bytes (10xxxxxx) are skipped, so a multi-byte character adds one to
        // the column.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++at.column;
        }
    }
    return at;
}

std::string KvFileError::ProblemText(KvFileProblem problem, const KvValueList& values) {
    // The enum value is the index into kProblems, which the static_assert keeps in step.
    const struct ProblemText& entry = kProblems[static_cast<int>(problem)];
    return KvPattern::Fill(KvTextSource::Text(entry.textId, entry.fallback), values);
}

KvError KvFileError::Malformed(const std::string& file, std::string_view text, std::size_t offset,
                               KvFileProblem problem, KvValueList problemValues) {
    const Position at = PositionOf(text, offset);
    // The problem's own values are filled into its text first; that text then becomes the fourth
    // value of the outer message.
    return KvError::FromResource(8302, "?%1%, line %2%, column %3%: %4%", kMalformed,
                                 {file, std::int64_t{at.line}, std::int64_t{at.column},
                                  ProblemText(problem, problemValues)});
}

KvError KvFileError::UnknownFormat(const std::string& file) {
    return KvError::FromResource(
        8301, "?The file %1% has no known data format (.csv, .tsv, .tab, .txt or .json)",
        kUnknownFormat, {file});
}

KvError KvFileError::ShortRows(const std::string& file, std::size_t rows, std::size_t cells,
                               long long firstLine) {
    // The first line is passed fourth, after the cell count, to match %4% in the text.
    return KvError::FromResource(8512,
                                 "?%1%: rows with fewer cells than the header: %2% (the first on "
                                 "line %4%); cells read as missing for them: %3%",
                                 kShortRows,
                                 {file, static_cast<std::int64_t>(rows),
                                  static_cast<std::int64_t>(cells), std::int64_t{firstLine}});
}

KvError KvFileError::DatesSetAside(const std::string& file, const std::string& column,
                                   const KvColumnTyper::SetAside& setAside) {
    // The data row is shown counted from 1, so firstRow 0 appears as row 1.
    return KvError::FromResource(
        8513,
        "?%1%: cells of the date column %2% that are no dates of its form "
        "%4%, read as missing: %3% (the first in data row %5%)",
        kDatesSetAside,
        {file, column, static_cast<std::int64_t>(setAside.cells),
         std::string(KvColumnTyper::FormText(setAside.form, setAside.dateTimes)),
         static_cast<std::int64_t>(setAside.firstRow + 1)});
}
