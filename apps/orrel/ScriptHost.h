// `orrel run SCRIPT`: runs a script (ECMAScript 5.1 with Proxy, on duktape) that drives
// controls by name. Besides the language the script sees:
//   print(...)                         its arguments as text, joined by spaces, and a newline
//   Orrel.args                         the command-line arguments after the script
//   Orrel.load(path[, name])           loads a data file into the pool as a table named
//                                      `name`, or after the file; answers the table's name.
//                                      What the reader put right goes to the error stream
//   Orrel.create(progId)               a control in a 640 x 480 headless window (JsBridge)
//   Orrel.resize(ctl, w, h), Orrel.pump()
//   Orrel.savePicture(ctl, path)       .png, .svg or .pdf
//   Orrel.mouse(ctl, action, x, y[, modifiers]), Orrel.key(ctl, key[, modifiers])
//   Orrel.menu(ctl, x, y), Orrel.menuItem(ctl, id)
//   Orrel.indicate(ctl, x, y): the lines of the detail the view shows for client (x, y)
//   Orrel.save(ctl, path), Orrel.restore(ctl, path)   .bag, .stream or .stg
//   Orrel.table(name)                  the pool's table (JsTable)
// The exit status is 0 when the script ends, 1 after an uncaught exception (reported on
// the error stream with the script's file and line), 2 for a usage error.
#pragma once

#include "apps/orrel/ControlDriver.h"

#include <cstdint>
#include <duktape.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class JsBridge;

class ScriptHost {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    // The largest script read: far beyond any script written by hand or generated.
    static constexpr std::uint64_t kScriptLimit = std::uint64_t{64} << 20;

    ScriptHost(std::ostream& out, std::ostream& err, std::vector<std::string> args = {});
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Runs the script in `path`: 0, 1, or 2 when the file cannot be read.
    int RunFile(const std::string& path);
    // Runs script text (UTF-8) named `fileName` in messages: 0 or 1.
    int RunSource(const std::string& source, const std::string& fileName);

    // The command: arguments after "run" (the script, then its own arguments).
    static int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    static constexpr const char* kUsage = "orrel run SCRIPT.js [ARGUMENT...]";

private:
    static ScriptHost& Of(duk_context* ctx);
    static void Fatal(void* self, const char* message);
    void InstallGlobals();
    // The uncaught error on top of the stack as one line, with file and line when known.
    std::string ErrorText();

    static duk_ret_t Print(duk_context* ctx);
    static duk_ret_t Load(duk_context* ctx);
    static duk_ret_t Create(duk_context* ctx);
    static duk_ret_t Resize(duk_context* ctx);
    static duk_ret_t Pump(duk_context* ctx);
    static duk_ret_t SavePicture(duk_context* ctx);
    static duk_ret_t Mouse(duk_context* ctx);
    static duk_ret_t Key(duk_context* ctx);
    static duk_ret_t Menu(duk_context* ctx);
    static duk_ret_t MenuItem(duk_context* ctx);
    static duk_ret_t Indicate(duk_context* ctx);
    static duk_ret_t Save(duk_context* ctx);
    static duk_ret_t Restore(duk_context* ctx);
    static duk_ret_t Table(duk_context* ctx);

    std::ostream& out_;
    std::ostream& err_;
    std::vector<std::string> args_;
    duk_context* ctx_ = nullptr;
    std::unique_ptr<JsBridge> bridge_;
    ControlDriver driver_;
};
