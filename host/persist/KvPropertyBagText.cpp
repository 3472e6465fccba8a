/*
 * Turns the text of a property bag file into named VARIANT values and back. The first line is a
 * fixed header followed by a version; each later line is `Name = value`, with blank lines and `#`
 * lines skipped. A value is `true`/`false`, `empty`, `null`, a quoted string, a bare number (an
 * integer means VT_I4; a point, exponent, `inf` or `nan:` means VT_R8), or `type:number` for the
 * other numeric types and dates. FormatValue writes each type in the form ValueReader reads back
 * to the same type and bits, and Parse reports each error with its line number.
 */
#include "host/persist/KvPropertyBagText.h"

#include "host/persist/KvPersistError.h"
#include "host/persist/KvPersistUtf8.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>

namespace {

// The text that must begin the first line. The version number that follows it is checked in
// ReadHeader.
constexpr std::string_view kHeader = "Orrel property bag ";

// The typed integer forms and their type prefixes.
struct IntegerType {
    std::string_view prefix;
    VARTYPE vt;
    // The range is kept as long double so that every bound of every type, up to the 64-bit ones,
    // can be compared against an int64 or uint64 in ReadInteger.
    long double least;
    long double most;
};

// Maps each typed integer prefix to its VARTYPE and range. VT_I4 is listed too, though FormatValue
// writes it without a prefix and ReadBare reads any untyped integer as VT_I4.
constexpr IntegerType kIntegerTypes[] = {
    {"i1", VT_I1, -128.0L, 127.0L},
    {"ui1", VT_UI1, 0.0L, 255.0L},
    {"i2", VT_I2, -32768.0L, 32767.0L},
    {"ui2", VT_UI2, 0.0L, 65535.0L},
    {"i4", VT_I4, -2147483648.0L, 2147483647.0L},
    {"ui4", VT_UI4, 0.0L, 4294967295.0L},
    {"int", VT_INT, -2147483648.0L, 2147483647.0L},
    {"uint", VT_UINT, 0.0L, 4294967295.0L},
    {"i8", VT_I8, -9223372036854775808.0L, 9223372036854775807.0L},
    {"ui8", VT_UI8, 0.0L, 18446744073709551615.0L},
};

const IntegerType* FindIntegerType(VARTYPE vt) {
    for (const IntegerType& type : kIntegerTypes) {
        if (type.vt == vt) {
            return &type;
        }
    }
    return nullptr;
}

const IntegerType* FindIntegerPrefix(std::string_view prefix) {
    for (const IntegerType& type : kIntegerTypes) {
        if (type.prefix == prefix) {
            return &type;
        }
    }
    return nullptr;
}

// from_chars/to_chars in their shortest round-trip form; 64 characters hold any integer or
// floating value of these types.
template <class T>
std::string ToChars(T value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Writes `digits` hex digits from the top nibble down, in upper case, after "0x". For example,
// bits 0x1F with 2 digits give "0x1F" and bits 7 with 4 digits give "0x0007".
std::string Hex(std::uint64_t bits, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "0x";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kDigits[(bits >> shift) & 0xF];
    }
    return out;
}

// The shortest decimal that reads back to the same double; a point or exponent marks it as
// a double, not an integer.
std::string FormatDouble(double value) {
    if (std::isnan(value)) {
        return "nan:" + Hex(std::bit_cast<std::uint64_t>(value), 16);
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    std::string text = ToChars(value);
    // to_chars writes 2.0 as "2", which would read back as a VT_I4. The appended ".0" makes it
    // "2.0", which reads as a double.
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

// Needs no ".0", because the r4 prefix already marks the type. A NaN keeps all 32 bits, so its
// payload reads back unchanged.
std::string FormatFloat(float value) {
    if (std::isnan(value)) {
        return "nan:" + Hex(std::bit_cast<std::uint32_t>(value), 8);
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    return ToChars(value);
}

std::string Quote(std::u16string_view text) {
    std::u16string plain;
    std::string out = "\"";
    // Plain units are gathered and encoded in runs, so a surrogate pair reaches the UTF-8 encoder
    // whole.
    auto flush = [&] {
        out += KvPersistUtf8::Encode(plain);
        plain.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        bool high = unit >= 0xD800 && unit <= 0xDBFF;
        bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // A high surrogate followed by a low one is a valid pair and goes to the plain run
        // together; the index skips the low half.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            plain += unit;
            plain += text[++i];
            continue;
        }
        const char* escape = nullptr;
        switch (unit) {
        case u'"':
            escape = "\\\"";
            break;
        case u'\\':
            escape = "\\\\";
            break;
        case u'\n':
            escape = "\\n";
            break;
        case u'\r':
            escape = "\\r";
            break;
        case u'\t':
            escape = "\\t";
            break;
        default:
            break;
        }
        if (escape != nullptr) {
            flush();
            out += escape;
        } else if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || high || low) {
            flush();
            out += "\\u" + Hex(unit, 4).substr(2);
        } else {
            plain += unit;
        }
    }
    flush();
    return out + "\"";
}

// Every parse error is a KvPersistError whose message begins with the line number; the HRESULT
// tells corruption, overflow and a bad header apart.
[[noreturn]] void Fail(HRESULT hr, int line, const std::string& what) {
    throw KvPersistError(hr, "line " + std::to_string(line) + ": " + what);
}

// Reads one line's value.
class ValueReader {
public:
    // `text` is the value part of one line, already trimmed; `line` is used only in error
    // messages.
    ValueReader(std::string_view text, int line) : text_(text), line_(line) {}

    CComVariant Read() {
        CComVariant value;
        // A leading quote selects the string form; everything else is a single bare word.
        if (!text_.empty() && text_.front() == '"') {
            value = ReadString();
        } else {
            value = ReadBare();
        }
        return value;
    }

private:
    [[noreturn]] void Fail(HRESULT hr, const std::string& what) const { ::Fail(hr, line_, what); }

    static int HexDigit(char c) {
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

    std::uint64_t ReadHex(std::string_view digits, std::size_t count, const std::string& what) {
        if (digits.size() != count) {
            Fail(KV_E_PERSIST_CORRUPT, what);
        }
        std::uint64_t bits = 0;
        for (char c : digits) {
            int digit = HexDigit(c);
            if (digit < 0) {
                Fail(KV_E_PERSIST_CORRUPT, what);
            }
            // Each hex digit shifts in four bits; 16 digits fill a uint64_t exactly.
            bits = bits << 4 | static_cast<unsigned>(digit);
        }
        return bits;
    }

    char16_t ReadEscapedUnit(std::size_t& at) {
        // `at` never exceeds the text's size here, because ReadEscape checked it before stepping
        // past the "u", so the subtraction cannot wrap.
        if (text_.size() - at < 4) {
            Fail(KV_E_PERSIST_CORRUPT, "bad escape: \\u needs four hex digits");
        }
        auto unit = static_cast<char16_t>(
            ReadHex(text_.substr(at, 4), 4, "bad escape: \\u needs four hex digits"));
        at += 4;
        return unit;
    }

    // Decodes a quoted string from the value's first character to the closing quote. Escapes go
    // through ReadEscape; other bytes must form valid UTF-8, and they are stored as UTF-16.
    CComVariant ReadString() {
        std::u16string out;
        std::size_t at = 1;
        for (;;) {
            if (at >= text_.size()) {
                Fail(KV_E_PERSIST_CORRUPT, "unterminated string");
            }
            char c = text_[at];
            if (c == '"') {
                ++at;
                break;
            }
            if (c == '\\') {
                ReadEscape(out, ++at);
                continue;
            }
            auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
                Fail(KV_E_PERSIST_CORRUPT, "control character " + Hex(byte, 2) +
                                               " in a string; write it as \\u00" +
                                               Hex(byte, 2).substr(2));
            }
            std::size_t length = 0;
            // `length` is set to the number of bytes the code point used, and `at` moves past them
            // below. A negative result means the bytes are not valid UTF-8.
            long cp = KvPersistUtf8::DecodeOne(text_, at, length, false);
            if (cp < 0) {
                Fail(KV_E_PERSIST_CORRUPT, "not valid UTF-8");
            }
            KvPersistUtf8::AppendCodePoint(out, static_cast<char32_t>(cp));
            at += length;
        }
        // Only spaces or tabs may follow the closing quote.
        if (!Blank(text_.substr(at))) {
            Fail(KV_E_PERSIST_CORRUPT, "unexpected text after the string");
        }
        return CComVariant(std::u16string_view(out));
    }

    void ReadEscape(std::u16string& out, std::size_t& at) {
        if (at >= text_.size()) {
            Fail(KV_E_PERSIST_CORRUPT, "unterminated string");
        }
        char c = text_[at++];
        switch (c) {
        case '"':
            out += u'"';
            return;
        case '\\':
            out += u'\\';
            return;
        case 'n':
            out += u'\n';
            return;
        case 'r':
            out += u'\r';
            return;
        case 't':
            out += u'\t';
            return;
        case 'u':
            out += ReadEscapedUnit(at);
            return;
        default:
            break;
        }
        // A byte that cannot be shown plainly in the message is given in hex instead.
        std::string shown =
            static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F
                ? Hex(static_cast<unsigned char>(c), 2)
                : std::string(1, c);
        Fail(KV_E_PERSIST_CORRUPT, "bad escape \\" + shown + " in a string");
    }

    static bool Blank(std::string_view rest) {
        return rest.find_first_not_of(" \t") == std::string_view::npos;
    }

    // Everything but a string: a word, a number, or `type:number`.
    CComVariant ReadBare() {
        // The value is its first space- or tab-separated word. With no space, find_first_of gives
        // npos and substr takes the whole text.
        std::string_view word = text_.substr(0, text_.find_first_of(" \t"));
        // Text after the first word is an error. The whole value is trimmed, so a non-blank rest
        // can only be a second word.
        if (!Blank(text_.substr(word.size()))) {
            Fail(KV_E_PERSIST_CORRUPT, "unexpected text after the value");
        }
        if (word.empty()) {
            Fail(KV_E_PERSIST_CORRUPT, "missing value");
        }
        if (word == "true" || word == "false") {
            return CComVariant(word == "true");
        }
        if (word == "empty") {
            return CComVariant();
        }
        if (word == "null") {
            CComVariant null;
            null.vt = VT_NULL;
            return null;
        }
        // A colon marks `type:number`, except in `nan:0x...`, which is an untyped double.
        std::size_t colon = word.find(':');
        if (colon != std::string_view::npos && word.substr(0, colon) != "nan") {
            return ReadTyped(word.substr(0, colon), word.substr(colon + 1));
        }
        // A point, an exponent letter or an `n` (found in `nan:`) marks a double. For example,
        // "1e3" gives VT_R8 1000.
        if (word.find_first_of(".eEn") != std::string_view::npos || word == "inf" ||
            word == "-inf") {
            return CComVariant(ReadDouble(word));
        }
        // An untyped integer is VT_I4. "42" gives 42, while "3000000000" is above the i4 bound and
        // fails with DISP_E_OVERFLOW.
        return ReadInteger(*FindIntegerType(VT_I4), word);
    }

    CComVariant ReadTyped(std::string_view prefix, std::string_view body) {
        if (const IntegerType* type = FindIntegerPrefix(prefix)) {
            return ReadInteger(*type, body);
        }
        if (prefix == "r8") {
            return CComVariant(ReadDouble(body));
        }
        if (prefix == "r4") {
            return CComVariant(ReadFloat(body));
        }
        // A date is a double with the VT_DATE tag, in the same decimal form as r8.
        if (prefix == "date") {
            CComVariant date(ReadDouble(body));
            date.vt = VT_DATE;
            return date;
        }
        Fail(KV_E_PERSIST_CORRUPT, "unknown value type '" + std::string(prefix) + "'");
    }

    // Parses the digits as int64 when they start with '-', and as uint64 otherwise, then checks
    // only the bound on that side. For example, "ui1:-1" is below 0 and "i1:200" is above 127;
    // both fail with DISP_E_OVERFLOW.
    CComVariant ReadInteger(const IntegerType& type, std::string_view digits) {
        CComVariant value;
        bool fits = false;
        if (!digits.empty() && digits.front() == '-') {
            std::int64_t number = 0;
            fits = Parse(digits, number) && static_cast<long double>(number) >= type.least;
            value.llVal = number;
        } else {
            std::uint64_t number = 0;
            fits = Parse(digits, number) && static_cast<long double>(number) <= type.most;
            value.ullVal = number;
        }
        if (!fits) {
            Fail(DISP_E_OVERFLOW, "'" + std::string(digits) + "' is not a number of type " +
                                      std::string(type.prefix));
        }
        // Both branches stored the number in the same 8 bytes. Reading it back as int64 keeps the
        // bits of a large ui8, which the default case then stores unchanged.
        std::int64_t number = value.llVal;
        value.llVal = 0;
        value.vt = type.vt;
        // Each type's member is narrowed from the 64-bit value; the range check above makes every
        // narrowing exact.
        switch (type.vt) {
        case VT_I1:
            value.cVal = static_cast<char>(number);
            break;
        case VT_UI1:
            value.bVal = static_cast<BYTE>(number);
            break;
        case VT_I2:
            value.iVal = static_cast<SHORT>(number);
            break;
        case VT_UI2:
            value.uiVal = static_cast<USHORT>(number);
            break;
        case VT_I4:
        case VT_INT:
            value.lVal = static_cast<LONG>(number);
            break;
        case VT_UI4:
        case VT_UINT:
            value.ulVal = static_cast<ULONG>(number);
            break;
        default:
            value.llVal = number;
            break;
        }
        return value;
    }

    // A number too large for T answers false, which the caller reports as an overflow. Any other
    // parse failure, or characters left over, is corruption.
    template <class T>
    bool Parse(std::string_view digits, T& number) {
        const char* end = digits.data() + digits.size();
        auto result = std::from_chars(digits.data(), end, number);
        if (result.ec == std::errc::result_out_of_range) {
            return false;
        }
        if (result.ec != std::errc() || result.ptr != end) {
            Fail(KV_E_PERSIST_CORRUPT, "'" + std::string(digits) + "' is not a value");
        }
        return true;
    }

    // inf, -inf, nan:0x... with the bits, or a decimal.
    template <class T, class Bits>
    T ReadReal(std::string_view text) {
        // Reads the forms FormatDouble and FormatFloat write. `Bits` is the unsigned integer of
        // T's size, used to rebuild a NaN bit for bit.
        if (text == "inf") {
            return std::numeric_limits<T>::infinity();
        }
        if (text == "-inf") {
            return -std::numeric_limits<T>::infinity();
        }
        // A NaN must give exactly twice sizeof(Bits) hex digits (16 for a double, 8 for a float),
        // and those bits must be a NaN, or the value is refused.
        if (text.starts_with("nan:")) {
            std::string_view hex = text.substr(4);
            std::string what = "'" + std::string(text) + "' is not a NaN's bits";
            if (!hex.starts_with("0x")) {
                Fail(KV_E_PERSIST_CORRUPT, what);
            }
            auto bits = static_cast<Bits>(ReadHex(hex.substr(2), sizeof(Bits) * 2, what));
            T value = std::bit_cast<T>(bits);
            if (!std::isnan(value)) {
                Fail(KV_E_PERSIST_CORRUPT, what);
            }
            return value;
        }
        T value{};
        const char* end = text.data() + text.size();
        auto result = std::from_chars(text.data(), end, value);
        // Out of range is refused: a stored value always reads back to itself, so a value
        // that does not is an edit that cannot be kept exactly.
        if (result.ec != std::errc() || result.ptr != end || std::isinf(value) ||
            std::isnan(value)) {
            Fail(KV_E_PERSIST_CORRUPT, "'" + std::string(text) + "' is not a number");
        }
        return value;
    }

    double ReadDouble(std::string_view text) { return ReadReal<double, std::uint64_t>(text); }
    float ReadFloat(std::string_view text) { return ReadReal<float, std::uint32_t>(text); }

    std::string_view text_;
    int line_;
};

// Trims spaces and tabs only; an all-blank text gives an empty view.
std::string_view Trim(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The header must be the fixed text followed by a whole number from 1 up to kVersion; spaces or
// tabs around the number are allowed.
void ReadHeader(std::string_view line) {
    if (!line.starts_with(kHeader)) {
        Fail(STG_E_INVALIDHEADER, 1, "not an Orrel property bag");
    }
    std::string_view digits = Trim(line.substr(kHeader.size()));
    int version = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), version);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || version < 1) {
        Fail(STG_E_INVALIDHEADER, 1, "not an Orrel property bag");
    }
    // A newer version is refused rather than read with rules it may not follow, and the message
    // gives both version numbers.
    if (version > KvPropertyBagText::kVersion) {
        Fail(STG_E_INVALIDHEADER, 1,
             "property bag version " + std::to_string(version) +
                 " is newer than this library reads (" +
                 std::to_string(KvPropertyBagText::kVersion) + ")");
    }
}

} // namespace

// Accepts only ASCII letters, digits and underscores, and not a leading digit. For example, "_x1"
// is accepted, while "1x" and "" are refused.
bool KvPropertyBagText::IsName(std::u16string_view name) noexcept {
    if (name.empty() || (name.front() >= u'0' && name.front() <= u'9')) {
        return false;
    }
    for (char16_t c : name) {
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        bool digit = c >= u'0' && c <= u'9';
        if (!letter && !digit && c != u'_') {
            return false;
        }
    }
    return true;
}

// Gives the text form that ValueReader reads back to the same type and value. Any other VARTYPE
// throws DISP_E_TYPEMISMATCH.
std::string KvPropertyBagText::FormatValue(const VARIANT& value) {
    if (const IntegerType* type = FindIntegerType(value.vt)) {
        std::string digits;
        switch (value.vt) {
        case VT_I1:
            digits = ToChars(static_cast<int>(value.cVal));
            break;
        case VT_UI1:
            digits = ToChars(static_cast<int>(value.bVal));
            break;
        case VT_I2:
            digits = ToChars(value.iVal);
            break;
        case VT_UI2:
            digits = ToChars(value.uiVal);
            break;
        case VT_I4:
        case VT_INT:
            digits = ToChars(value.lVal);
            break;
        case VT_UI4:
        case VT_UINT:
            digits = ToChars(value.ulVal);
            break;
        case VT_I8:
            digits = ToChars(value.llVal);
            break;
        default:
            digits = ToChars(value.ullVal);
            break;
        }
        // Only VT_I4 is written bare, because a bare integer reads back as VT_I4; every other
        // integer type carries its prefix, as in "ui1:7".
        return value.vt == VT_I4 ? digits : std::string(type->prefix) + ":" + digits;
    }
    switch (value.vt) {
    case VT_EMPTY:
        return "empty";
    case VT_NULL:
        return "null";
    case VT_BOOL:
        return value.boolVal != VARIANT_FALSE ? "true" : "false";
    case VT_R8:
        return FormatDouble(value.dblVal);
    case VT_R4:
        return "r4:" + FormatFloat(value.fltVal);
    case VT_DATE:
        return "date:" + FormatDouble(value.date);
    case VT_BSTR:
        return Quote(BstrView(value.bstrVal));
    default:
        throw KvPersistError(DISP_E_TYPEMISMATCH,
                             "a value of type " + std::to_string(value.vt) + " cannot be stored");
    }
}

// Writes the header and current version, then one `Name = value` line per property, in order. A
// name IsName refuses throws E_INVALIDARG, so the text never holds a line that Parse would reject.
std::string KvPropertyBagText::Format(const KvPropertyValues& values) {
    std::string text = std::string(kHeader) + std::to_string(kVersion) + "\n";
    for (const KvPropertyValue& property : values) {
        if (!IsName(property.name)) {
            throw KvPersistError(E_INVALIDARG, "'" + KvPersistUtf8::Encode(property.name) +
                                                   "' cannot be a property name");
        }
        text += KvPersistUtf8::Encode(property.name) + " = " + FormatValue(property.value) + "\n";
    }
    return text;
}

std::vector<KvPropertyBagText::Line> KvPropertyBagText::Parse(std::string_view text) {
    // A leading three-byte marker is dropped, so it does not stop the header from matching.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    std::vector<Line> lines;
    std::unordered_map<std::u16string, int> seen;
    int number = 0;
    // The `number == 0` clause makes an empty text still check the header, so empty input fails as
    // not being a property bag.
    while (!text.empty() || number == 0) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        // Splitting on '\n' and removing a trailing '\r' accepts both line endings; blank and '#'
        // lines still count toward the line numbers in messages.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (number == 1) {
            ReadHeader(line);
            continue;
        }
        line = Trim(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            Fail(KV_E_PERSIST_CORRUPT, number, "expected 'Name = value'");
        }
        std::string_view name8 = Trim(line.substr(0, equals));
        // Each byte is widened to one UTF-16 unit. Any non-ASCII byte then fails IsName, so a
        // name's text never needs decoding.
        std::u16string name(name8.begin(), name8.end());
        if (!IsName(name)) {
            Fail(KV_E_PERSIST_CORRUPT, number,
                 "'" + std::string(name8) + "' is not a property name");
        }
        // At most kMaxEntries entries are accepted; the check runs before the duplicate check, so
        // one entry more fails even if its name repeats.
        if (lines.size() == KvPropertyBagText::kMaxEntries) {
            Fail(KV_E_PERSIST_CORRUPT, number,
                 "more than " + std::to_string(KvPropertyBagText::kMaxEntries) + " properties");
        }
        // A name given twice fails, and the message names the line of its first use.
        auto [first, fresh] = seen.emplace(name, number);
        if (!fresh) {
            Fail(KV_E_PERSIST_CORRUPT, number,
                 std::string(name8) + " is given twice (first on line " +
                     std::to_string(first->second) + ")");
        }
        // The value after the first '=' is trimmed and read; a later '=' belongs to the value.
        CComVariant value = ValueReader(Trim(line.substr(equals + 1)), number).Read();
        lines.push_back({{std::move(name), std::move(value)}, number});
    }
    return lines;
}
