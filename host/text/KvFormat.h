// Text formatting of the host library: numbered message patterns and numbers as text.
#pragma once

#include "host/text/KvVal.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// Fills "%1%" ... "%10%" of `pattern` with `values` ("%%" prints a percent sign).
std::string KvPrintF(std::string_view pattern, std::initializer_list<KvVal> values);
// The same into a caller's buffer of `size` bytes (always 0-terminated, cut to fit);
// answers the length written.
std::size_t KvPrintF(char* buffer, std::size_t size, std::string_view pattern,
                     std::initializer_list<KvVal> values);

// A real as text with at most `digits` significant digits (1 to 17), without trailing
// zeros; the missing real (-DBL_MAX) and non-finite values give the empty text.
std::string ftoa(double value, int digits = 6);

// A value as its shortest exact text (integers in decimal).
std::string ToString(const KvVal& value);
