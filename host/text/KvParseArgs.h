// Field lists as they cross the automation boundary: "table field1 field2 ...", blank
// separated; a name holding blanks or quotes is written in double quotes, with a quote inside
// doubled. Splitting what CollectFields wrote gives the names back unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class KvParseArgs {
public:
    // The names of a list; an unterminated quote ends at the end of the text.
    static std::vector<std::string> SplitFields(std::string_view text);
    // One list of the names, quoting those that need it (and empty names).
    static std::string CollectFields(const std::vector<std::string>& names);
};
