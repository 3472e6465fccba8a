// `orrel render`: loads data files into the pool, makes a control, puts properties on it by
// name and writes its picture, without a script. `--load NAME=PATH` names the file's table
// NAME when NAME is a plain name (a letter or '_', then letters, digits, '_' or '-'); any
// other value, such as a plain path, is a path and the table is named after the file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class RenderCommand {
public:
    static constexpr const char* kUsage =
        "orrel render [--load [NAME=]FILE]... --control scatter|timetable [--set NAME=VALUE]... "
        "[--size WxH] -o OUT.png|.svg|.pdf";

    // `args` are the arguments after "render". Exits 0 when the picture is written, 1 when
    // loading, a property or the picture fails (the reason on `err`), 2 on a usage error.
    // What a reader put right while loading goes to `err` as warnings.
    static int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};
