// The values a host-library message pattern is filled with: integers, reals and texts.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using KvPatternValue = std::variant<std::int64_t, double, std::string>;
using KvValueList = std::vector<KvPatternValue>;
