// The errors of reading a data file: its name gives no known format, or its content is
// malformed at a line and column; and the warnings of a read that put something right and went
// on, which the table carries rather than throws. Every text has a resource number. (A file
// that cannot be opened or read is KvInputFile's error.)
#pragma once

#include "host/base/KvError.h"
#include "host/readers/KvColumnTyper.h"

#include <cstddef>
#include <string>
#include <string_view>

// What is wrong at the place a format error names.
enum class KvFileProblem {
    EmptyFile,
    NoHeader,
    UnterminatedQuote,
    TextAfterQuote,
    RaggedRow, // values: the row's cells, the header's cells
    InvalidUtf8,
    NulCharacter,
    TooManyRows,
    JsonNotArray,
    JsonNotRecord,
    JsonNested,
    JsonExpectValue,
    JsonExpectKey,
    JsonExpectColon,
    JsonExpectCommaOrBrace,
    JsonExpectCommaOrBracket,
    JsonBadNumber,
    JsonBadEscape,
    JsonBadSurrogate,
    JsonControlCharacter,
    JsonUnterminatedString,
    JsonTrailingText,
    JsonDuplicateKey, // value: the key
    JsonTooManyKeys,  // value: the limit
};

class KvFileError {
public:
    // Codes of the errors below.
    static constexpr const char* kUnknownFormat = "FEXT";
    static constexpr const char* kMalformed = "FSYN";
    // Codes of the warnings below.
    static constexpr const char* kShortRows = "FSHR";
    static constexpr const char* kDatesSetAside = "FDAT";

    struct Position {
        long long line = 1;   // 1-based; "\n", "\r\n" and a lone "\r" each end a line
        long long column = 1; // 1-based, in characters (UTF-8 sequences) of the line
    };

    // The position of byte `offset` of `text`.
    static Position PositionOf(std::string_view text, std::size_t offset) noexcept;

    // "<file>, line <l>, column <c>: <what is wrong>"; values: file, line, column, what.
    static KvError Malformed(const std::string& file, std::string_view text, std::size_t offset,
                             KvFileProblem problem, KvValueList problemValues = {});
    // values: file.
    static KvError UnknownFormat(const std::string& file);

    // Rows with fewer cells than the header, whose missing cells were read as missing values;
    // values: file, rows, cells, the line of the first.
    static KvError ShortRows(const std::string& file, std::size_t rows, std::size_t cells,
                             long long firstLine);
    // Cells of a date column that were no dates of its form and were read as missing values;
    // values: file, column, cells, form, the data row of the first (from 1).
    static KvError DatesSetAside(const std::string& file, const std::string& column,
                                 const KvColumnTyper::SetAside& setAside);

    // The text of a problem, filled with its values.
    static std::string ProblemText(KvFileProblem problem, const KvValueList& values);
};
