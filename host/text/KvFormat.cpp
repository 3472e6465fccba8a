/*
 * Fills numbered message patterns through KvPattern after turning each KvVal into an integer, a
 * real or its text, and prints reals with printf's %g.
 */
#include "host/text/KvFormat.h"

#include "host/base/KvPattern.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Integers and reals keep their type for the pattern; any other value goes in as its text.
KvValueList patternValues(std::initializer_list<KvVal> values) {
    KvValueList out;
    out.reserve(values.size());
    for (const KvVal& v : values) {
        if (v.IsInt()) {
            out.emplace_back(std::int64_t{*v.AsInt()});
        } else if (v.IsDouble()) {
            out.emplace_back(*v.AsDouble());
        } else {
            out.emplace_back(v.ToString());
        }
    }
    return out;
}

} // namespace

std::string KvPrintF(std::string_view pattern, std::initializer_list<KvVal> values) {
    return KvPattern::Fill(pattern, patternValues(values));
}

std::size_t KvPrintF(char* buffer, std::size_t size, std::string_view pattern,
                     std::initializer_list<KvVal> values) {
    if (!buffer || size == 0) {
        return 0;
    }
    const std::string text = KvPrintF(pattern, values);
    // Room is kept for the terminator: size 4 and text "hello" write "hel" and answer 3.
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

std::string ftoa(double value, int digits) {
    if (value == -DBL_MAX || !std::isfinite(value)) {
        return {};
    }
    char buf[64];
    // `digits` is clamped, so 0 acts as 1 and 20 as 17; %g drops trailing zeros.
    std::snprintf(buf, sizeof buf, "%.*g", std::clamp(digits, 1, 17), value);
    return buf;
}

std::string ToString(const KvVal& value) {
    return value.ToString();
}
