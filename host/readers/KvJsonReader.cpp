/*
 * Parses strict JSON text that must be one top-level array of flat objects, making each object a
 * row and each distinct key a column. Parser walks the text by the offset at_, from Document
 * through Records, Record and Members down to Value, String and Number, and Store hands each
 * member's value to the KvColumnTyper of its key's column. Keys are copied into an arena so the
 * key list and the key map can keep views of them. When a typer reports stale rows after the first
 * pass, the text is parsed again only up to the largest stale count, feeding Refill instead of
 * Add. Each error throws a KvFileError carrying the byte offset of the fault.
 */
#include "host/readers/KvJsonReader.h"

#include "host/readers/KvColumnNamer.h"
#include "host/readers/KvColumnTyper.h"
#include "host/readers/KvFileError.h"
#include "host/readers/KvTextArena.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Answers the value of one hex digit in either letter case, or -1, which Hex4 reports as a bad
// escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Writes the UTF-8 bytes of a code point to `out`, which needs room for 4, and answers their
// count; CodePoint only yields values up to U+10FFFF that are not surrogates. For example U+00E9
// takes the two-byte branch: 0xC0|0x03 gives C3 and 0x80|0x29 gives A9.
std::size_t EncodeUtf8(std::uint32_t codePoint, char* out) {
    const auto byte = [](std::uint32_t bits) { return static_cast<char>(bits); };
    if (codePoint < 0x80) {
        out[0] = byte(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = byte(0xC0 | codePoint >> 6);
        out[1] = byte(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = byte(0xE0 | codePoint >> 12);
        out[1] = byte(0x80 | (codePoint >> 6 & 0x3F));
        out[2] = byte(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | codePoint >> 18);
    out[1] = byte(0x80 | (codePoint >> 12 & 0x3F));
    out[2] = byte(0x80 | (codePoint >> 6 & 0x3F));
    out[3] = byte(0x80 | (codePoint & 0x3F));
    return 4;
}

// Parses the records and hands each member's value to the typer of its key's column. Only
// typed values are kept, from a column's first present value on: a key first seen in a late
// record costs no cells for the records before it.
class Parser {
public:
    Parser(const std::string& file, std::string_view text, std::size_t keyLimit)
        : file_(file), text_(text), keyLimit_(keyLimit) {}

    // Reads the whole text, then the records with stale rows again.
    KvLoadedTable Table() {
        // The first pass reads every record and checks the whole text, trailing text included.
        Document();
        // Kept here because a second pass resets row_ and stops early.
        const std::size_t rows = row_;
        std::size_t stale = 0;
        for (const KvColumnTyper& typer : typers_) {
            stale = std::max(stale, typer.StaleRows());
        }
        // The second pass stops at the largest count any typer reports: with counts 3 and 10 it
        // stops after record 10, and Store refills each typer only below its own count.
        if (stale > 0) {
            refillRows_ = stale;
            at_ = 0;
            row_ = 0;
            Document();
        }
        std::vector<std::string> names(keys_.begin(), keys_.end());
        KvColumnNamer::MakeUnique(names);
        KvLoadedTable table;
        // Records refuses more than INT_MAX records, so the count fits in int.
        table.rows = static_cast<int>(rows);
        table.columns.reserve(names.size());
        // keys_ and typers_ are parallel, so typer c belongs to name c.
        for (std::size_t c = 0; c < names.size(); ++c) {
            KvColumnTyper::SetAside setAside;
            table.columns.push_back(typers_[c].Finish(std::move(names[c]), rows, &setAside));
            // A column whose typer set dates aside adds one warning, and the read still succeeds.
            if (setAside.cells > 0) {
                table.warnings.push_back(
                    KvFileError::DatesSetAside(file_, table.columns.back().name, setAside));
            }
        }
        return table;
    }

private:
    static constexpr char kEnd = '\0'; // what Peek answers past the text, which holds no NUL

    // Parses `[`, the records and `]`, then demands only whitespace up to the end; an empty array
    // gives zero rows.
    void Document() {
        SkipSpace();
        if (Peek() != '[') {
            Fail(at_, KvFileProblem::JsonNotArray);
        }
        ++at_;
        SkipSpace();
        if (Peek() == ']') {
            ++at_;
        } else if (!Records()) {
            // A refill stops mid-array, so the closing bracket and trailing text, already checked
            // by the first pass, are skipped.
            return;
        }
        SkipSpace();
        if (at_ != text_.size()) {
            Fail(at_, KvFileProblem::JsonTrailingText);
        }
    }

    bool Refilling() const { return refillRows_ > 0; }

    char Peek() const { return at_ < text_.size() ? text_[at_] : kEnd; }

    void SkipSpace() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                return;
            }
            ++at_;
        }
    }

    [[noreturn]] void Fail(std::size_t offset, KvFileProblem problem, KvValueList values = {}) {
        throw KvFileError::Malformed(file_, text_, offset, problem, std::move(values));
    }

    // Reads the records to the closing bracket; false when a refill stopped after the last
    // stale row.
    bool Records() {
        for (;;) {
            // Checked before each record, so at most INT_MAX records are read.
            if (row_ == std::size_t{INT_MAX}) {
                Fail(at_, KvFileProblem::TooManyRows);
            }
            Record();
            ++row_;
            // In the first pass refillRows_ is 0 while row_ has just become at least 1, so this
            // stop fires only during a refill.
            if (row_ == refillRows_) {
                return false;
            }
            SkipSpace();
            const char c = Peek();
            // The separator is stepped over before it is judged; at the end of text Peek gives
            // kEnd and the error points at text_.size().
            ++at_;
            if (c == ']') {
                return true;
            }
            if (c != ',') {
                Fail(at_ - 1, KvFileProblem::JsonExpectCommaOrBracket);
            }
            SkipSpace();
        }
    }

    void Record() {
        // A value that is not an object, such as a number or a string, gets its own message;
        // anything else is reported as a missing value.
        if (Peek() != '{') {
            Fail(at_, StartsValue(Peek()) ? KvFileProblem::JsonNotRecord
                                          : KvFileProblem::JsonExpectValue);
        }
        ++at_;
        SkipSpace();
        if (Peek() == '}') {
            ++at_;
        } else {
            Members();
        }
        // The next record's first key is tried against column 0 again.
        nextColumn_ = 0;
    }

    void Members() {
        for (;;) {
            if (Peek() != '"') {
                Fail(at_, KvFileProblem::JsonExpectKey);
            }
            const std::size_t keyAt = at_;
            // Keys and values decode into separate buffers, so this view survives decoding the
            // value before Store uses it.
            const std::string_view key = String(keyBuffer_);
            SkipSpace();
            if (Peek() != ':') {
                Fail(at_, KvFileProblem::JsonExpectColon);
            }
            ++at_;
            SkipSpace();
            const std::string_view cell = Value();
            Store(keyAt, key, cell);
            SkipSpace();
            const char c = Peek();
            ++at_;
            if (c == '}') {
                return;
            }
            if (c != ',') {
                Fail(at_ - 1, KvFileProblem::JsonExpectCommaOrBrace);
            }
            SkipSpace();
        }
    }

    static bool StartsValue(char c) {
        return c == '[' || c == '"' || c == '-' || IsDigit(c) || c == 't' || c == 'f' || c == 'n';
    }

    // Answers the cell's text: strings decoded, numbers as their source characters, true and false
    // as "1" and "0", null as an empty view.
    std::string_view Value() {
        const char c = Peek();
        if (c == '"') {
            return String(valueBuffer_);
        }
        if (c == '-' || IsDigit(c)) {
            return Number();
        }
        if (c == '[' || c == '{') {
            Fail(at_, KvFileProblem::JsonNested);
        }
        // Literal compares a prefix only, so "truex" passes here and then fails at the separator
        // check in Members.
        if (Literal("true")) {
            return "1";
        }
        if (Literal("false")) {
            return "0";
        }
        if (Literal("null")) {
            return {};
        }
        Fail(at_, KvFileProblem::JsonExpectValue);
    }

    bool Literal(std::string_view word) {
        // substr stops at the end of the text, so a short tail simply does not match.
        if (text_.substr(at_, word.size()) != word) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    // Checks the JSON number grammar and answers the source text unconverted, such as "-0.5e+3". A
    // leading 0 ends the integer part, so of "01" only "0" is taken and the 1 then fails as a bad
    // separator.
    std::string_view Number() {
        const std::size_t start = at_;
        if (Peek() == '-') {
            ++at_;
        }
        if (Peek() == '0') {
            ++at_;
        } else if (!Digits()) {
            Fail(start, KvFileProblem::JsonBadNumber);
        }
        if (Peek() == '.') {
            ++at_;
            if (!Digits()) {
                Fail(start, KvFileProblem::JsonBadNumber);
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++at_;
            if (Peek() == '+' || Peek() == '-') {
                ++at_;
            }
            if (!Digits()) {
                Fail(start, KvFileProblem::JsonBadNumber);
            }
        }
        return text_.substr(start, at_ - start);
    }

    bool Digits() {
        const std::size_t start = at_;
        while (IsDigit(Peek())) {
            ++at_;
        }
        return at_ > start;
    }

    // A string without escapes is a view of the text; one with escapes is decoded into
    // `buffer` (never longer than its source).
    std::string_view String(std::string& buffer) {
        // The quote is found first: a backslash skips the next character so an escaped quote does
        // not end the string, and a backslash just before the end of text leaves the string
        // unterminated.
        const std::size_t open = at_;
        const std::size_t first = open + 1;
        std::size_t i = first;
        bool escaped = false;
        for (;; ++i) {
            if (i >= text_.size()) {
                Fail(open, KvFileProblem::JsonUnterminatedString);
            }
            const char c = text_[i];
            if (c == '"') {
                break;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                Fail(i, KvFileProblem::JsonControlCharacter);
            }
            if (c == '\\') {
                escaped = true;
                ++i;
            }
        }
        // Only strings holding a backslash go through Decode; the others cost no copy.
        at_ = i + 1;
        if (!escaped) {
            return text_.substr(first, i - first);
        }
        return Decode(first, i, buffer);
    }

    std::string_view Decode(std::size_t first, std::size_t end, std::string& buffer) {
        buffer.resize(end - first);
        char* const out = buffer.data();
        std::size_t length = 0;
        for (std::size_t i = first; i < end;) {
            const char c = text_[i];
            if (c != '\\') {
                out[length++] = c;
                ++i;
                continue;
            }
            const std::size_t escapeAt = i;
            // The scan in String never lets a backslash stand right before `end`, so `kind` lies
            // inside the string.
            const char kind = text_[i + 1];
            i += 2;
            switch (kind) {
            case '"':
            case '\\':
            case '/':
                out[length++] = kind;
                break;
            case 'b':
                out[length++] = '\b';
                break;
            case 'f':
                out[length++] = '\f';
                break;
            case 'n':
                out[length++] = '\n';
                break;
            case 'r':
                out[length++] = '\r';
                break;
            case 't':
                out[length++] = '\t';
                break;
            case 'u':
                length += EncodeUtf8(CodePoint(escapeAt, i, end), out + length);
                break;
            default:
                Fail(escapeAt, KvFileProblem::JsonBadEscape);
            }
        }
        return std::string_view(out, length);
    }

    // The code point of the \u escape at `escapeAt`, whose hex digits start at `i`; steps
    // `i` past it, and past the low half of a surrogate pair.
    std::uint32_t CodePoint(std::size_t escapeAt, std::size_t& i, std::size_t end) {
        const std::uint32_t unit = Hex4(escapeAt, i, end);
        // A low surrogate with no high one before it is refused.
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            Fail(escapeAt, KvFileProblem::JsonBadSurrogate);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (end - i < 6 || text_[i] != '\\' || text_[i + 1] != 'u') {
                Fail(escapeAt, KvFileProblem::JsonBadSurrogate);
            }
            i += 2;
            const std::uint32_t low = Hex4(i - 2, i, end);
            if (low < 0xDC00 || low > 0xDFFF) {
                Fail(escapeAt, KvFileProblem::JsonBadSurrogate);
            }
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        if (unit == 0) {
            Fail(escapeAt, KvFileProblem::NulCharacter);
        }
        return unit;
    }

    std::uint32_t Hex4(std::size_t escapeAt, std::size_t& i, std::size_t end) {
        // Fewer than four characters before the closing quote is a bad escape rather than a read
        // past the string.
        if (end - i < 4) {
            Fail(escapeAt, KvFileProblem::JsonBadEscape);
        }
        std::uint32_t value = 0;
        for (int n = 0; n < 4; ++n) {
            const int digit = HexValue(text_[i++]);
            if (digit < 0) {
                Fail(escapeAt, KvFileProblem::JsonBadEscape);
            }
            value = value << 4 | static_cast<std::uint32_t>(digit);
        }
        return value;
    }

    void Store(std::size_t keyAt, std::string_view key, std::string_view cell) {
        KvColumnTyper& typer = typers_[ColumnOf(keyAt, key)];
        // On a refill, only rows the typer reported stale are handed over again; duplicate keys
        // were checked in the first pass.
        if (Refilling()) {
            if (row_ < typer.StaleRows()) {
                typer.Refill(row_, {&cell, 1});
            }
            return;
        }
        // Add takes the row index, so a typer whose Rows() already exceeds row_ holds a value from
        // this same record: the key occurs twice in it.
        if (typer.Rows() > row_) {
            Fail(keyAt, KvFileProblem::JsonDuplicateKey, {std::string(key)});
        }
        typer.Add(row_, {&cell, 1});
    }

    // Records mostly list their keys in the same order, so the key after the last one found
    // is tried before the map.
    std::size_t ColumnOf(std::size_t keyAt, std::string_view key) {
        // When records list keys in one order, such as a then b, each key matches
        // keys_[nextColumn_] and the map is not consulted; a miss falls back to the map, then to a
        // new column.
        std::size_t column = nextColumn_;
        if (column >= keys_.size() || keys_[column] != key) {
            const auto found = columnOfKey_.find(key);
            column = found != columnOfKey_.end() ? found->second : AddColumn(keyAt, key);
        }
        nextColumn_ = column + 1;
        return column;
    }

    std::size_t AddColumn(std::size_t keyAt, std::string_view key) {
        // Checked before adding, so keyLimit_ keys are allowed and the next new key fails; a limit
        // of 0 fails at the first key.
        if (keys_.size() == keyLimit_) {
            Fail(keyAt, KvFileProblem::JsonTooManyKeys, {static_cast<std::int64_t>(keyLimit_)});
        }
        // The key may lie in a buffer the next string overwrites.
        char* const kept = keyText_.Allocate(key.size());
        std::copy(key.begin(), key.end(), kept);
        const std::size_t column = keys_.size();
        // keys_ and the map hold views of the arena copy, which stays in place while keys_ grows.
        keys_.emplace_back(kept, key.size());
        columnOfKey_.emplace(keys_.back(), column);
        typers_.emplace_back();
        return column;
    }

    // A reference: the Parser must not outlive the caller's file name.
    const std::string& file_;
    std::string_view text_;
    std::size_t keyLimit_;
    // Offset of the next unread byte, and the offset most errors report.
    std::size_t at_ = 0;
    // Index of the record being read, reset to 0 for a refill.
    std::size_t row_ = 0;
    // While the records are read again for the stale rows: how many to read.
    std::size_t refillRows_ = 0;
    std::string keyBuffer_;
    std::string valueBuffer_;
    // Owns the bytes of every key, since keyBuffer_ is reused for each key.
    KvTextArena keyText_;
    std::vector<std::string_view> keys_;
    std::unordered_map<std::string_view, std::size_t> columnOfKey_;
    std::vector<KvColumnTyper> typers_;
    // The column tried first for the next key of the current record.
    std::size_t nextColumn_ = 0;
};

} // namespace

KvLoadedTable KvJsonReader::Read(const std::string& file, std::string_view text,
                                 std::size_t keyLimit) {
    // Empty text is reported as an empty file; whitespace alone reaches the parser and fails as
    // not an array.
    if (text.empty()) {
        throw KvFileError::Malformed(file, text, 0, KvFileProblem::EmptyFile);
    }
    return Parser(file, text, keyLimit).Table();
}
