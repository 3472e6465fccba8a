// orrel: the command line of the Orrel library of linked data views.
#include "platform/typelib/IdlPrinter.h"
#include "platform/typelib/OrrelLib.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* kUsage = R"(Usage: orrel [--help | --version | typelib [--widl]]

Orrel draws linked, interactive views of tabular data: a scatter plot, a time table
and a cross-tabulation, all attached to one shared data pool.

Options:
  --help       print this help and exit
  --version    print the version and exit

Commands:
  typelib      print the type library OrrelLib as IDL source; with --widl, in the form
               Wine's widl compiles (help strings of enumeration values as comments)
)";

int usageError(std::string_view argument) {
    std::fprintf(stderr, "orrel: unknown argument '%.*s'\n\n%s", static_cast<int>(argument.size()),
                 argument.data(), kUsage);
    return 2;
}

int printTypeLibrary(int argc, char** argv) {
    IdlDialect dialect = IdlDialect::Standard;
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--widl") {
            return usageError(argv[i]);
        }
        dialect = IdlDialect::Widl;
    }
    std::fputs(IdlPrinter(OrrelLib(), dialect).Print().c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("orrel %s\n", ORREL_VERSION);
        return 0;
    }
    if (command == "typelib") {
        return printTypeLibrary(argc, argv);
    }
    return usageError(command);
}
