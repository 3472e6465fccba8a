// Fills the host library's message patterns with values.
#pragma once

#include "host/base/KvValueList.h"

#include <string>
#include <string_view>

class KvPattern {
public:
    // Numbered placeholders "%1%" ... "%10%" take the value of that number; printf-style
    // "%d", "%i", "%u", "%s", "%f", "%g" and "%x" take the next value in turn; "%%" prints a
    // percent sign. A placeholder without a value, and any other '%', is copied unchanged.
    static std::string Fill(std::string_view pattern, const KvValueList& values);

    // One value as message text: integers in decimal, reals in their shortest exact form.
    static std::string Text(const KvPatternValue& value);
};
