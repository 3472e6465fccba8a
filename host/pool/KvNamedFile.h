// A data file as `--load` takes it and a control's Files lists it: PATH, or NAME=PATH for a
// table given a name of its own. The text before the first '=' is the name when it is a
// plain name (a letter or '_', then letters, digits, '_' or '-'); any other text is a path,
// so a path such as "a=b.csv" is written "./a=b.csv".
#pragma once

#include <string>
#include <string_view>

class KvTable;

class KvNamedFile {
public:
    // The name and path `text` gives; the name is empty for a plain path. Throws KvError
    // for a name CKvDataPoolClient::CheckTableName refuses.
    static KvNamedFile Parse(std::string_view text);
    // The text that loads `table` again under its name: its path, NAME=PATH when the name
    // is not the file's own, or "./" before a relative path that would read as NAME=PATH. A
    // name that is not a plain name cannot be written; the path alone is given then.
    static std::string Text(const KvTable& table);
    static bool IsPlainName(std::string_view text);

    std::string name;
    std::string path;
};
