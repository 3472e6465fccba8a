// The property bag file: a UTF-8 text a person can read and edit.
//
//     Orrel property bag 1
//     # a comment; blank lines are ignored
//     _cx = ui4:640
//     _cy = ui4:480
//     Data = "Cars\nmpg,weight"
//     PointSize = 1.5
//     ShowUnselected = true
//     XJitters = i2:3
//     GlyphCount = 12
//
// The first line names the format and its version. Every other line is `Name = value`, a
// name of letters, digits and underscores (not starting with a digit) given at most once.
// Values carry their type so that they read back exactly:
//   - a string is quoted; \" \\ \n \r \t and \uXXXX (four hex digits, UTF-16 units) are its
//     escapes, control characters and lone surrogates are written as \uXXXX, anything else
//     stays as it is (raw tabs are read, other raw control characters are not);
//   - a 32-bit signed integer (VT_I4) is plain decimal; other integers carry their type
//     before a colon: i1, ui1, i2, ui2, ui4, int, uint, i8, ui8 (`_cx = ui4:640`);
//   - a double (VT_R8) is the shortest decimal that reads back to the same bits, always with
//     a point or an exponent (1.0, 0.1, 1e-310, -0.0), or inf, -inf; a NaN keeps its bits
//     as nan:0x7FF8000000000000. A float is r4:<shortest>, a date date:<day number>;
//   - true and false for booleans, empty and null for VT_EMPTY and VT_NULL.
// Lines may end in \r\n; a leading byte-order mark is skipped.
#pragma once

#include "host/persist/KvPropertyValue.h"

#include <string>
#include <string_view>
#include <vector>

class KvPropertyBagText {
public:
    static constexpr int kVersion = 1;
    // More entries than this is not a control's property bag.
    static constexpr std::size_t kMaxEntries = 4096;

    struct Line {
        KvPropertyValue property;
        int line;
    };

    // The file's text for `values`, in the order given. Throws KvPersistError for a name
    // that is not a plain identifier or a value type with no stored form.
    static std::string Format(const KvPropertyValues& values);
    // The entries of a file, each with its line number. Throws KvPersistError naming the
    // line and what is wrong with it.
    static std::vector<Line> Parse(std::string_view text);

    static bool IsName(std::u16string_view name) noexcept;
    static std::string FormatValue(const VARIANT& value);
};
