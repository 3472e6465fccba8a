#include "host/readers/KvDelimitedReader.h"

#include "host/readers/KvCellTable.h"
#include "host/readers/KvColumnNamer.h"
#include "host/readers/KvColumnTyper.h"
#include "host/readers/KvFileError.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace {

class Scanner {
public:
    // Scans from byte `at` of `text`.
    Scanner(const std::string& file, std::string_view text, char separator, KvTextArena& arena,
            std::size_t at = 0)
        : file_(file), text_(text), separator_(separator), arena_(arena), at_(at) {}

    bool AtEnd() const { return at_ == text_.size(); }

    // Steps over blank lines; false at the end of the text.
    bool SkipBlankLines() {
        while (!AtEnd() && (text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
        return !AtEnd();
    }

    // Steps over a line that starts with '#' up to its end; false when the line starts
    // otherwise.
    bool SkipComment() {
        if (AtEnd() || text_[at_] != '#') {
            return false;
        }
        while (!AtEnd() && text_[at_] != '\n' && text_[at_] != '\r') {
            ++at_;
        }
        return true;
    }

    // Reads one field and the separator or line end after it; true when the row goes on.
    bool Field(std::string_view& cell) {
        cellStart_ = at_;
        cell = at_ < text_.size() && text_[at_] == '"' ? Quoted() : Plain();
        if (AtEnd()) {
            rowEnd_ = at_;
            return false;
        }
        const char c = text_[at_++];
        if (c == separator_) {
            return true;
        }
        rowEnd_ = at_ - 1;
        if (c == '\r' && !AtEnd() && text_[at_] == '\n') {
            ++at_;
        }
        return false;
    }

    std::size_t CellStart() const { return cellStart_; }
    std::size_t Offset() const { return at_; }
    // Where the last row read ended: its line end, or the end of the text.
    std::size_t RowEnd() const { return rowEnd_; }

    [[noreturn]] void Fail(std::size_t offset, KvFileProblem problem, KvValueList values = {}) {
        throw KvFileError::Malformed(file_, text_, offset, problem, std::move(values));
    }

private:
    std::string_view Plain() {
        const char* const data = text_.data();
        const std::size_t size = text_.size();
        const char separator = separator_;
        std::size_t end = at_;
        while (end < size) {
            const char c = data[end];
            if (c == separator || c == '\n' || c == '\r') {
                break;
            }
            ++end;
        }
        const std::string_view cell = text_.substr(at_, end - at_);
        at_ = end;
        return cell;
    }

    // A field in quotes: a view of the text between them, or, when it holds doubled quotes, a
    // copy in the arena with each pair made one quote.
    std::string_view Quoted() {
        const std::size_t open = at_;
        const std::size_t first = open + 1;
        std::size_t close = NextQuote(first, open);
        if (close + 1 == text_.size() || text_[close + 1] != '"') {
            at_ = close + 1;
            AfterClosingQuote();
            return text_.substr(first, close - first);
        }
        std::size_t end = close;
        while (end + 1 < text_.size() && text_[end + 1] == '"') {
            end = NextQuote(end + 2, open);
        }
        // [first, end) holds the field with its pairs; the copy is at most that long.
        char* const copy = arena_.Allocate(end - first);
        std::size_t length = 0;
        for (std::size_t i = first; i < end; ++i) {
            copy[length++] = text_[i];
            if (text_[i] == '"') {
                ++i;
            }
        }
        at_ = end + 1;
        AfterClosingQuote();
        return std::string_view(copy, length);
    }

    std::size_t NextQuote(std::size_t from, std::size_t open) {
        const void* found = from < text_.size()
                                ? std::memchr(text_.data() + from, '"', text_.size() - from)
                                : nullptr;
        if (!found) {
            Fail(open, KvFileProblem::UnterminatedQuote);
        }
        return static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
    }

    void AfterClosingQuote() {
        if (AtEnd()) {
            return;
        }
        const char c = text_[at_];
        if (c != separator_ && c != '\n' && c != '\r') {
            Fail(at_, KvFileProblem::TextAfterQuote);
        }
    }

    const std::string& file_;
    std::string_view text_;
    char separator_;
    KvTextArena& arena_;
    std::size_t at_ = 0;
    std::size_t cellStart_ = 0;
    std::size_t rowEnd_ = 0;
};

// The rows with fewer cells than the header: how many, the cells they lack, where the first
// starts.
struct ShortRows {
    std::size_t rows = 0;
    std::size_t cells = 0;
    std::size_t firstAt = 0;
};

std::vector<std::string> ReadHeader(Scanner& scanner) {
    while (scanner.SkipBlankLines() && scanner.SkipComment()) {
    }
    if (scanner.AtEnd()) {
        scanner.Fail(scanner.Offset(), KvFileProblem::NoHeader);
    }
    std::vector<std::string> names;
    bool more = true;
    while (more) {
        std::string_view cell;
        more = scanner.Field(cell);
        names.emplace_back(cell);
    }
    KvColumnNamer::MakeUnique(names);
    return names;
}

// The cells a row of `cells` cells lacks are missing; counted in `shortRows` when given.
void FillShortRow(KvCellTable& block, std::size_t cells, std::size_t rowAt, ShortRows* shortRows) {
    const std::size_t width = block.columns.size();
    for (std::size_t c = cells; c < width; ++c) {
        block.columns[c].emplace_back();
    }
    if (shortRows != nullptr) {
        if (shortRows->rows++ == 0) {
            shortRows->firstAt = rowAt;
        }
        shortRows->cells += width - cells;
    }
}

void ReadRow(Scanner& scanner, KvCellTable& block, ShortRows* shortRows) {
    const std::size_t rowAt = scanner.Offset();
    const std::size_t width = block.columns.size();
    std::size_t cells = 0;
    std::size_t firstExtra = 0;
    bool more = true;
    while (more) {
        std::string_view cell;
        more = scanner.Field(cell);
        if (cells < width) {
            block.columns[cells].push_back(cell);
        } else if (cells == width) {
            firstExtra = scanner.CellStart();
        }
        ++cells;
    }
    if (cells > width) {
        // At the first cell the header has no name for.
        scanner.Fail(firstExtra, KvFileProblem::RaggedRow,
                     {static_cast<std::int64_t>(cells), static_cast<std::int64_t>(width)});
    }
    if (cells < width) {
        FillShortRow(block, cells, rowAt, shortRows);
    }
}

// Reads the next `rows` rows, or as many as are left, into `block`; `firstRow` is the number
// of the first. Answers how many were read.
std::size_t ReadBlock(Scanner& scanner, KvCellTable& block, std::size_t rows, std::size_t firstRow,
                      ShortRows* shortRows = nullptr) {
    block.Clear();
    while (block.rows < rows && scanner.SkipBlankLines()) {
        if (firstRow + block.rows == INT_MAX) {
            scanner.Fail(scanner.Offset(), KvFileProblem::TooManyRows);
        }
        ReadRow(scanner, block, shortRows);
        ++block.rows;
    }
    return block.rows;
}

// The rows the text likely holds, from the bytes the first `rows` rows took, so the columns
// grow once instead of doubling their way up.
std::size_t ExpectedRows(std::size_t rows, std::size_t firstRowAt, std::size_t at,
                         std::size_t size) {
    const std::size_t bytesPerRow = std::max<std::size_t>(1, (at - firstRowAt) / rows);
    return rows + (size - at) / bytesPerRow * 21 / 20 + 16;
}

// Scans the rows before the last stale row of any column again and hands each column the
// cells of its stale rows.
void Refill(const std::string& file, std::string_view text, char separator, std::size_t firstRowAt,
            std::size_t rowsPerBlock, KvCellTable& block, std::vector<KvColumnTyper>& typers) {
    std::size_t stale = 0;
    for (const KvColumnTyper& typer : typers) {
        stale = std::max(stale, typer.StaleRows());
    }
    Scanner scanner(file, text, separator, block.arena, firstRowAt);
    for (std::size_t row = 0; row < stale && ReadBlock(scanner, block, rowsPerBlock, row) > 0;
         row += block.rows) {
        for (std::size_t c = 0; c < typers.size(); ++c) {
            const std::size_t end = typers[c].StaleRows();
            if (row < end) {
                typers[c].Refill(
                    row, std::span(block.columns[c]).first(std::min(block.rows, end - row)));
            }
        }
    }
}

} // namespace

KvLoadedTable KvDelimitedReader::Read(const std::string& file, std::string_view text,
                                      char separator, std::size_t blockCells) {
    KvCellTable block;
    Scanner scanner(file, text, separator, block.arena);
    if (text.empty()) {
        scanner.Fail(0, KvFileProblem::EmptyFile);
    }
    std::vector<std::string> names = ReadHeader(scanner);
    const std::size_t width = names.size();
    const std::size_t rowsPerBlock = std::max<std::size_t>(1, blockCells / width);
    const std::size_t firstRowAt = scanner.Offset();
    block.columns.resize(width);
    std::vector<KvColumnTyper> typers(width);
    constexpr std::size_t kSampleRows = 1000;
    std::size_t rows = 0;
    bool reserved = false;
    ShortRows shortRows;
    while (ReadBlock(scanner, block, rowsPerBlock, rows, &shortRows) > 0) {
        for (std::size_t c = 0; c < width; ++c) {
            typers[c].Add(rows, block.columns[c]);
        }
        rows += block.rows;
        if (!reserved && rows >= kSampleRows) {
            const std::size_t expected =
                ExpectedRows(rows, firstRowAt, scanner.Offset(), text.size());
            for (KvColumnTyper& typer : typers) {
                typer.Reserve(expected);
            }
            reserved = true;
        }
    }
    Refill(file, text, separator, firstRowAt, rowsPerBlock, block, typers);
    KvLoadedTable table;
    table.rows = static_cast<int>(rows);
    if (shortRows.rows > 0) {
        table.warnings.push_back(
            KvFileError::ShortRows(file, shortRows.rows, shortRows.cells,
                                   KvFileError::PositionOf(text, shortRows.firstAt).line));
    }
    table.columns.reserve(width);
    for (std::size_t c = 0; c < width; ++c) {
        KvColumnTyper::SetAside setAside;
        table.columns.push_back(typers[c].Finish(std::move(names[c]), rows, &setAside));
        if (setAside.cells > 0) {
            table.warnings.push_back(
                KvFileError::DatesSetAside(file, table.columns.back().name, setAside));
        }
    }
    return table;
}
