// `orrel render`: loads data files into the pool, makes a control, puts properties on it by
// name and writes its picture, without a script.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class RenderCommand {
public:
    static constexpr const char* kUsage =
        "orrel render [--load FILE]... --control scatter [--set NAME=VALUE]... [--size WxH] "
        "-o OUT.png|.svg|.pdf";

    // `args` are the arguments after "render". Exits 0 when the picture is written, 1 when
    // loading, a property or the picture fails (the reason on `err`), 2 on a usage error.
    static int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};
