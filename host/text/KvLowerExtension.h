// The extension of a file name lower-cased, by which readers, pictures and saved controls
// choose a format whatever case the user typed.
#pragma once

#include <string>

// The extension with its dot (".csv" for "Cars.CSV"), read as std::filesystem reads it: empty
// when the last name has no dot after its first character ("a.png/b", ".png"), "." for a name
// ending in a dot. Only ASCII letters are lowered; UTF-8 passes unchanged.
std::string KvLowerExtension(const std::string& path);
