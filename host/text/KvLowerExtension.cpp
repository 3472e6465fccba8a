/*
 * Takes a path's extension as std::filesystem gives it and lower-cases it byte by byte.
 */
#include "host/text/KvLowerExtension.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

std::string KvLowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // The byte goes to tolower as unsigned char, as tolower requires.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}
