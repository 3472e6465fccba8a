/*
 * Splits a blank-separated list into names and joins names into one list, quoting a name that is
 * empty or holds a blank or quote and doubling its inner quotes, so SplitFields gives back what
 * CollectFields wrote.
 */
#include "host/text/KvParseArgs.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool needsQuotes(const std::string& name) {
    if (name.empty()) {
        return true;
    }
    for (char c : name) {
        if (isBlank(c) || c == '"') {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<std::string> KvParseArgs::SplitFields(std::string_view text) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (true) {
        while (pos < text.size() && isBlank(text[pos])) {
            ++pos;
        }
        if (pos >= text.size()) {
            break;
        }
        std::string name;
        // Inside quotes blanks are kept and a doubled quote stands for one; the closing quote ends
        // the name even without a blank after it, so "a b"c gives a b and c.
        if (text[pos] == '"') {
            ++pos;
            while (pos < text.size()) {
                if (text[pos] == '"') {
                    if (pos + 1 < text.size() && text[pos + 1] == '"') {
                        name += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                name += text[pos++];
            }
        } else {
            while (pos < text.size() && !isBlank(text[pos])) {
                name += text[pos++];
            }
        }
        names.push_back(std::move(name));
    }
    return names;
}

std::string KvParseArgs::CollectFields(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) {
            text += ' ';
        }
        // For example {"a b", "c"} gives "a b" c, and an empty name is written as "" so splitting
        // keeps it.
        if (!needsQuotes(name)) {
            text += name;
            continue;
        }
        text += '"';
        for (char c : name) {
            if (c == '"') {
                text += '"';
            }
            text += c;
        }
        text += '"';
    }
    return text;
}
