// orrel: the command line of the Orrel library of linked data views.
#include "apps/orrel/ControlScripts.h"
#include "apps/orrel/RenderCommand.h"
#include "apps/orrel/ScriptHost.h"
#include "platform/typelib/IdlPrinter.h"
#include "platform/typelib/OrrelLib.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

// Printed to standard output for an explicit request for help, and to standard error after an
// empty command line or an unknown argument; the text itself promises each command's exit
// statuses.
constexpr const char* kUsage =
    R"(Usage: orrel [--help | --version | typelib [--widl] | run SCRIPT.js [ARGUMENT...]
             | render [--load [NAME=]FILE]... --control scatter|timetable|tessera [--set NAME=VALUE]...
                      [--size WxH] -o OUT.png|.svg|.pdf]

Orrel draws linked, interactive views of tabular data: a scatter plot, a time table
and a cross-tabulation, all attached to one shared data pool.

Options:
  --help       print this help and exit
  --version    print the version and exit

Commands:
  typelib      print the type library OrrelLib as IDL source; with --widl, in the form
               Wine's widl compiles (help strings of enumeration values as comments)
  run          run a script that drives the controls by name (see the README); exits 0
               when it ends, 1 after an uncaught exception, 2 when it cannot be read
  render       load data files, make a control (scatter: the Scatter Plot, timetable:
               the Time Table, tessera: the Tessera cross-tabulation), put each
               NAME=VALUE on it by property name, and write
               its picture of WxH pixels (default 640x480) as .png, .svg or .pdf; exits
               0 when written, 1 with the reason on standard error when a step fails, 2
               on a usage error

Loading with render:
  --load FILE       a .csv, .tsv/.tab/.txt or .json file; its table is named after the
                    file without folder and extension (data/cars.csv gives cars)
  --load NAME=FILE  the same file as a table named NAME, so that two files of one base
                    name can both be loaded. NAME is a plain name: a letter or '_', then
                    letters, digits, '_' or '-', at most 255 bytes. Only such a name before
                    the first '=' counts as one: to load a file named a=b.csv as a path,
                    write ./a=b.csv
  What a file's reading put right (short rows, cells of a date column that are no
  dates) is reported as a warning on standard error; the picture is still written.
)";

// The precision `%.*s` prints exactly the view's bytes, since a string_view need not end in a 0;
// answers 2, the usage-error status the help text gives.
int usageError(std::string_view argument) {
    std::fprintf(stderr, "orrel: unknown argument '%.*s'\n\n%s", static_cast<int>(argument.size()),
                 argument.data(), kUsage);
    return 2;
}

// Every argument after "typelib" must be --widl: giving it twice changes nothing, and any other
// argument returns 2 before anything is printed.
int printTypeLibrary(int argc, char** argv) {
    IdlDialect dialect = IdlDialect::Standard;
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--widl") {
            return usageError(argv[i]);
        }
        dialect = IdlDialect::Widl;
    }
    // The whole library is rendered into one string first, then written to standard output at
    // once.
    std::fputs(IdlPrinter(OrrelLib(), dialect).Print().c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A missing command is a usage error (status 2, usage on standard error), unlike --help, which
    // prints the same text to standard output and answers 0.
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
    // The arguments after "render" go to the command unchanged, and its status (0, 1 or 2) becomes
    // the process's.
    if (command == "render") {
        return RenderCommand::Main(std::vector<std::string>(argv + 2, argv + argc), std::cout,
                                   std::cerr);
    }
    if (command == "run") {
        // The controls are registered before the host starts, so they are in place before the
        // script's first statement runs; only this command registers them here.
        RegisterControls();
        return ScriptHost::Main(std::vector<std::string>(argv + 2, argv + argc), std::cout,
                                std::cerr);
    }
    // Any other first argument, an unknown option included, ends here with status 2.
    return usageError(command);
}
