#include "host/readers/KvDelimitedReader.h"

#include "host/readers/KvColumnNamer.h"
#include "host/readers/KvFileError.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

class Scanner {
public:
    Scanner(const std::string& file, std::string_view text, char separator, KvTextArena& arena)
        : file_(file), text_(text), separator_(separator), arena_(arena) {}

    bool AtEnd() const { return at_ == text_.size(); }

    // Steps over blank lines; false at the end of the text.
    bool SkipBlankLines() {
        while (!AtEnd() && (text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
        return !AtEnd();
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

void ReadHeader(Scanner& scanner, KvCellTable& table) {
    if (!scanner.SkipBlankLines()) {
        scanner.Fail(scanner.Offset(), KvFileProblem::NoHeader);
    }
    bool more = true;
    while (more) {
        std::string_view cell;
        more = scanner.Field(cell);
        table.names.emplace_back(cell);
    }
    KvColumnNamer::MakeUnique(table.names);
    table.columns.resize(table.names.size());
}

void ReadRow(Scanner& scanner, KvCellTable& table) {
    const std::size_t width = table.columns.size();
    std::size_t cells = 0;
    std::size_t firstExtra = 0;
    bool more = true;
    while (more) {
        std::string_view cell;
        more = scanner.Field(cell);
        if (cells < width) {
            table.columns[cells].push_back(cell);
        } else if (cells == width) {
            firstExtra = scanner.CellStart();
        }
        ++cells;
    }
    if (cells != width) {
        // Too many: point at the first cell the header has no name for; too few: at the end
        // of the row.
        const std::size_t at = cells > width ? firstExtra : scanner.RowEnd();
        scanner.Fail(at, KvFileProblem::RaggedRow,
                     {static_cast<std::int64_t>(cells), static_cast<std::int64_t>(width)});
    }
}

// Once a sample of rows is read, makes room for the rows the rest of the text likely holds,
// so the columns grow once instead of doubling their way up.
void ReserveAfterSample(const Scanner& scanner, std::size_t firstRowAt, std::size_t size,
                        KvCellTable& table) {
    const auto sampled = static_cast<std::size_t>(table.rows);
    const std::size_t bytesPerRow =
        std::max<std::size_t>(1, (scanner.Offset() - firstRowAt) / sampled);
    const std::size_t expected = sampled + (size - scanner.Offset()) / bytesPerRow * 21 / 20 + 16;
    for (std::vector<std::string_view>& column : table.columns) {
        column.reserve(expected);
    }
}

} // namespace

KvCellTable KvDelimitedReader::Read(const std::string& file, std::string_view text,
                                    char separator) {
    KvCellTable table;
    Scanner scanner(file, text, separator, table.arena);
    if (text.empty()) {
        scanner.Fail(0, KvFileProblem::EmptyFile);
    }
    ReadHeader(scanner, table);
    const std::size_t firstRowAt = scanner.Offset();
    constexpr int kSampleRows = 1000;
    while (scanner.SkipBlankLines()) {
        if (table.rows == INT_MAX) {
            scanner.Fail(scanner.Offset(), KvFileProblem::TooManyRows);
        }
        ReadRow(scanner, table);
        ++table.rows;
        if (table.rows == kSampleRows) {
            ReserveAfterSample(scanner, firstRowAt, text.size(), table);
        }
    }
    return table;
}
