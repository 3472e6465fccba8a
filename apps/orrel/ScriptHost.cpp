/*
 * Hosts a script in a Duktape heap. The constructor creates the heap with Fatal as its fatal
 * handler, puts this host in the global stash and installs the Orrel global, whose natives find
 * the host again through Of. Main reads the script file and RunSource compiles and runs it,
 * reporting an uncaught error through a formatting function kept in the stash. Controls made by
 * Orrel.create are held by JsBridge, which the natives index by their first argument. The
 * destructor closes them and pumps messages before it destroys the heap.
 */
#include "apps/orrel/ScriptHost.h"

#include "apps/orrel/ControlFactory.h"
#include "apps/orrel/ControlStore.h"
#include "apps/orrel/JsBridge.h"
#include "apps/orrel/JsError.h"
#include "apps/orrel/JsNative.h"
#include "apps/orrel/JsTable.h"
#include "apps/orrel/JsText.h"
#include "host/base/KvError.h"
#include "host/files/KvInputFile.h"
#include "host/pool/CKvDataPoolClient.h"
#include "platform/win/Window.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Key in the global stash, which scripts cannot reach, for this host's pointer.
constexpr const char* kStashHost = "orrelHost";
// What creating an object of a class nobody registered answers (REGDB_E_CLASSNOTREG).
constexpr HRESULT kClassNotRegistered = MakeHResult(0x80040154u);
constexpr const char* kStashErrorText = "orrelErrorText";

// Formats an uncaught value; it runs protected and never fails itself.
constexpr const char* kErrorTextSource = R"((function (e) {
    try {
        if (e instanceof Error) {
            var where = '';
            if (typeof e.fileName === 'string' && typeof e.lineNumber === 'number')
                where = e.fileName + ':' + e.lineNumber + ': ';
            var text = where + String(e);
            if (typeof e.hresult === 'number')
                text += ' (hresult 0x' + (e.hresult >>> 0).toString(16).toUpperCase() + ')';
            return text;
        }
        return 'uncaught ' + String(e);
    } catch (x) {
        return 'uncaught exception';
    }
}))";

// Adds native `f`, taking `args` arguments or DUK_VARARGS, as property `name` of the object on top
// of the stack.
void Function(duk_context* ctx, const char* name, duk_c_function f, duk_idx_t args) {
    duk_push_c_function(ctx, f, args);
    duk_put_prop_string(ctx, -2, name);
}

// Turns a menu tree into nested arrays of objects with id, text, enabled and checked. An entry
// with subitems gets id null and an items array built by recursion; separator is present only when
// true.
void PushMenu(duk_context* ctx, const std::vector<ControlDriver::MenuEntry>& entries) {
    duk_push_array(ctx);
    duk_uarridx_t index = 0;
    for (const auto& entry : entries) {
        duk_push_object(ctx);
        if (entry.items.empty()) {
            duk_push_uint(ctx, entry.id);
        } else {
            duk_push_null(ctx);
        }
        duk_put_prop_string(ctx, -2, "id");
        JsPushText(ctx, entry.text);
        duk_put_prop_string(ctx, -2, "text");
        duk_push_boolean(ctx, entry.enabled);
        duk_put_prop_string(ctx, -2, "enabled");
        duk_push_boolean(ctx, entry.checked);
        duk_put_prop_string(ctx, -2, "checked");
        if (entry.separator) {
            duk_push_true(ctx);
            duk_put_prop_string(ctx, -2, "separator");
        }
        if (!entry.items.empty()) {
            PushMenu(ctx, entry.items);
            duk_put_prop_string(ctx, -2, "items");
        }
        duk_put_prop_index(ctx, -2, index++);
    }
}

} // namespace

ScriptHost::ScriptHost(std::ostream& out, std::ostream& err, std::vector<std::string> args)
    : out_(out), err_(err), args_(std::move(args)) {
    // The host is given as the heap's user data, which reaches Fatal; natives find the host
    // through the stash pointer set in InstallGlobals instead.
    ctx_ = duk_create_heap(nullptr, nullptr, nullptr, this, &ScriptHost::Fatal);
    if (ctx_ == nullptr) {
        throw std::bad_alloc();
    }
    bridge_ = std::make_unique<JsBridge>(ctx_);
    InstallGlobals();
    // The engine's own object lets a script run finalizers of its own at any moment; scripts
    // here are plain ECMAScript and have no use for it.
    duk_push_global_object(ctx_);
    duk_del_prop_string(ctx_, -1, "Duktape");
    duk_pop(ctx_);
}

ScriptHost::~ScriptHost() {
    // Controls are closed while the heap still exists, and the pump lets messages from the closed
    // windows run before the heap is destroyed.
    bridge_->Close();
    ControlDriver::Pump();
    duk_destroy_heap(ctx_);
}

void ScriptHost::Fatal(void*, const char* message) {
    std::fprintf(stderr, "orrel run: fatal script engine error: %s\n",
                 message != nullptr ? message : "unknown");
    // A Duktape fatal handler must not return, so the process aborts after the message.
    std::abort();
}

// Reads back the pointer InstallGlobals stored in the global stash; it is valid while this host,
// and so its heap, is alive.
ScriptHost& ScriptHost::Of(duk_context* ctx) {
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, kStashHost);
    auto* host = static_cast<ScriptHost*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    return *host;
}

void ScriptHost::InstallGlobals() {
    duk_push_global_stash(ctx_);
    duk_push_pointer(ctx_, this);
    duk_put_prop_string(ctx_, -2, kStashHost);
    // The formatter is evaluated once and kept in the stash, where ErrorText calls it.
    duk_push_string(ctx_, kErrorTextSource);
    duk_eval(ctx_);
    duk_put_prop_string(ctx_, -2, kStashErrorText);
    duk_pop(ctx_);

    duk_push_global_object(ctx_);
    Function(ctx_, "print", JsNative<&ScriptHost::Print>, DUK_VARARGS);
    duk_push_object(ctx_);
    duk_push_array(ctx_);
    // Orrel.args holds the arguments after the script path, in order.
    for (std::size_t i = 0; i < args_.size(); ++i) {
        JsPushText(ctx_, args_[i]);
        duk_put_prop_index(ctx_, -2, static_cast<duk_uarridx_t>(i));
    }
    duk_put_prop_string(ctx_, -2, "args");
    Function(ctx_, "load", JsNative<&ScriptHost::Load>, 2);
    Function(ctx_, "create", JsNative<&ScriptHost::Create>, 1);
    Function(ctx_, "resize", JsNative<&ScriptHost::Resize>, 3);
    Function(ctx_, "pump", JsNative<&ScriptHost::Pump>, 0);
    Function(ctx_, "savePicture", JsNative<&ScriptHost::SavePicture>, 2);
    Function(ctx_, "mouse", JsNative<&ScriptHost::Mouse>, 6);
    Function(ctx_, "key", JsNative<&ScriptHost::Key>, 3);
    Function(ctx_, "menu", JsNative<&ScriptHost::Menu>, 3);
    Function(ctx_, "indicate", JsNative<&ScriptHost::Indicate>, 3);
    Function(ctx_, "menuItem", JsNative<&ScriptHost::MenuItem>, 2);
    Function(ctx_, "save", JsNative<&ScriptHost::Save>, 2);
    Function(ctx_, "restore", JsNative<&ScriptHost::Restore>, 2);
    Function(ctx_, "table", JsNative<&ScriptHost::Table>, 1);
    duk_put_prop_string(ctx_, -2, "Orrel");
    duk_pop(ctx_);
}

// ---- Running ----

int ScriptHost::Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << "orrel run: no script given\nusage: " << kUsage << "\n";
        return 2;
    }
    // The first argument is the script path; the rest become Orrel.args.
    ScriptHost host(out, err, std::vector<std::string>(args.begin() + 1, args.end()));
    return host.RunFile(args.front());
}

int ScriptHost::RunFile(const std::string& path) {
    std::string source;
    try {
        // KvInputFile limits the read to kScriptLimit; its errors and an allocation failure both
        // exit 2, as a missing script does.
        KvInputFile file(path, kScriptLimit, "script");
        source = file.ReadAll();
    } catch (const KvError& e) {
        err_ << "orrel run: " << e.what() << "\n";
        return 2;
    } catch (const std::bad_alloc&) {
        err_ << "orrel run: not enough memory to read the script " << path << "\n";
        return 2;
    }
    return RunSource(source, path);
}

int ScriptHost::RunSource(const std::string& source, const std::string& fileName) {
    std::string_view body = source;
    // A leading UTF-8 byte order mark is dropped so it does not reach the compiler as source text.
    if (body.starts_with("\xEF\xBB\xBF")) {
        body.remove_prefix(3);
    }
    // The engine reads its own form of text, so the UTF-8 source is converted; malformed bytes
    // become U+FFFD instead of failing.
    const std::string js = Utf8ToJs(body);
    duk_push_lstring(ctx_, js.data(), js.size());
    JsPushText(ctx_, fileName);
    int status = 0;
    // Compiling takes the source and file name and leaves a function or an error; calling replaces
    // that with the result or an error. On either failure the error is on top for ErrorText, and
    // the single pop below removes whichever value remains.
    if (duk_pcompile(ctx_, 0) != 0 || duk_pcall(ctx_, 0) != DUK_EXEC_SUCCESS) {
        err_ << "orrel run: " << ErrorText() << "\n";
        status = 1;
    }
    duk_pop(ctx_);
    out_.flush();
    err_.flush();
    return status;
}

std::string ScriptHost::ErrorText() {
    duk_push_global_stash(ctx_);
    duk_get_prop_string(ctx_, -1, kStashErrorText);
    // The stack holds the error, the stash and the formatter, so -3 is the error, copied as the
    // formatter's argument. The call's result is read as text, then it and the stash are popped,
    // leaving the original error for the caller.
    duk_dup(ctx_, -3);
    duk_pcall(ctx_, 1);
    const std::string text = JsValueText(ctx_, -1);
    duk_pop_2(ctx_);
    return text;
}

// ---- Orrel ----

duk_ret_t ScriptHost::Print(duk_context* ctx) {
    ScriptHost& host = Of(ctx);
    // With DUK_VARARGS the stack holds exactly the arguments given; each is turned into text and
    // they are joined by single spaces.
    const duk_idx_t count = duk_get_top(ctx);
    std::string line;
    for (duk_idx_t i = 0; i < count; ++i) {
        if (i > 0) {
            line += ' ';
        }
        line += JsValueText(ctx, i);
    }
    host.out_ << line << '\n';
    host.out_.flush();
    return 0;
}

duk_ret_t ScriptHost::Load(duk_context* ctx) {
    const std::string path = JsArgString(ctx, 0, "Orrel.load: path");
    // A null or undefined name passes an empty name to Load, so the table is named after the file.
    const bool named = !duk_is_null_or_undefined(ctx, 1);
    const std::string name = named ? JsArgString(ctx, 1, "Orrel.load: name") : std::string();
    // Path and name are checked before the pool is touched, so a bad argument loads nothing.
    KvInputFile::CheckPath(path, "data file");
    if (named) {
        CKvDataPoolClient::CheckTableName(name);
    }
    CKvDataPoolClient& pool = CKvDataPoolClient::Default();
    const std::size_t tables = pool.Tables().size();
    KvTable* table = pool.Load(path, name);
    // A table loaded before told its warnings then.
    if (pool.Tables().size() > tables) {
        ScriptHost& host = Of(ctx);
        for (const KvError& warning : table->Warnings()) {
            host.err_ << "orrel run: warning: " << warning.Message() << '\n';
        }
        host.err_.flush();
    }
    // The table's name is returned whether the table is new or was loaded before.
    JsPushText(ctx, table->Name());
    return 1;
}

duk_ret_t ScriptHost::Create(duk_context* ctx) {
    const std::string progId = JsArgString(ctx, 0, "Orrel.create: progId");
    // Checked first, so an unknown ProgID is refused before anything is created.
    if (!ControlFactory::Instance().Has(progId)) {
        throw JsError("no control is registered for " + progId, kClassNotRegistered);
    }
    ScriptControl control = ControlFactory::Instance().Create(progId, kWidth, kHeight);
    // A control without a dispatch or a live window is closed here, because it never reaches the
    // bridge that would close it later.
    if (!control.dispatch || control.window == nullptr || !IsWindow(control.window)) {
        if (control.close) {
            control.close();
        }
        throw JsError("the creator of " + progId + " made no control with a window", E_FAIL);
    }
    // Pending messages for the new window are handled before the script gets its handle.
    ControlDriver::Pump();
    Of(ctx).bridge_->PushControl(std::move(control), progId);
    return 1;
}

duk_ret_t ScriptHost::Resize(duk_context* ctx) {
    const ScriptControl& control = Of(ctx).bridge_->ControlAt(0, "Orrel.resize: control");
    ControlDriver::Resize(control, JsArgInt(ctx, 1, "Orrel.resize: width"),
                          JsArgInt(ctx, 2, "Orrel.resize: height"));
    return 0;
}

duk_ret_t ScriptHost::Pump(duk_context* ctx) {
    duk_push_int(ctx, ControlDriver::Pump());
    return 1;
}

duk_ret_t ScriptHost::SavePicture(duk_context* ctx) {
    JsBridge& bridge = *Of(ctx).bridge_;
    const ScriptControl& control = bridge.ControlAt(0, "Orrel.savePicture: control");
    ControlStore::Picture(control, bridge.NameAt(0),
                          JsArgString(ctx, 1, "Orrel.savePicture: path"));
    return 0;
}

duk_ret_t ScriptHost::Mouse(duk_context* ctx) {
    const ScriptControl& control = Of(ctx).bridge_->ControlAt(0, "Orrel.mouse: control");
    const std::string action = JsArgString(ctx, 1, "Orrel.mouse: action");
    const int x = JsArgInt(ctx, 2, "Orrel.mouse: x");
    const int y = JsArgInt(ctx, 3, "Orrel.mouse: y");
    // A wheel takes its notches where the other actions take their modifiers.
    const bool wheel = action == "wheel";
    // A wheel call is (control, "wheel", x, y, notches, modifiers) with notches defaulting to 1;
    // any other action is (control, action, x, y, modifiers). For example, mouse(c, "wheel", 10,
    // 20, -2) passes -2 notches and no modifiers.
    const int notches = wheel && JsHasArg(ctx, 4) ? JsArgInt(ctx, 4, "Orrel.mouse: notches") : 1;
    const int modifiersAt = wheel ? 5 : 4;
    const std::string modifiers = JsHasArg(ctx, modifiersAt)
                                      ? JsArgString(ctx, modifiersAt, "Orrel.mouse: modifiers")
                                      : std::string();
    ControlDriver::Mouse(control, action, x, y, modifiers, notches);
    return 0;
}

duk_ret_t ScriptHost::Key(duk_context* ctx) {
    const ScriptControl& control = Of(ctx).bridge_->ControlAt(0, "Orrel.key: control");
    const std::string key = JsArgString(ctx, 1, "Orrel.key: key");
    const std::string modifiers =
        JsHasArg(ctx, 2) ? JsArgString(ctx, 2, "Orrel.key: modifiers") : std::string();
    ControlDriver::Key(control, key, modifiers);
    return 0;
}

duk_ret_t ScriptHost::Menu(duk_context* ctx) {
    ScriptHost& host = Of(ctx);
    const ScriptControl& control = host.bridge_->ControlAt(0, "Orrel.menu: control");
    const auto entries = host.driver_.Menu(control, JsArgInt(ctx, 1, "Orrel.menu: x"),
                                           JsArgInt(ctx, 2, "Orrel.menu: y"));
    PushMenu(ctx, entries);
    return 1;
}

duk_ret_t ScriptHost::Indicate(duk_context* ctx) {
    const ScriptControl& control = Of(ctx).bridge_->ControlAt(0, "Orrel.indicate: control");
    const int x = JsArgInt(ctx, 1, "Orrel.indicate: x");
    const int y = JsArgInt(ctx, 2, "Orrel.indicate: y");
    const std::vector<std::string> lines =
        control.indicate ? control.indicate(x, y) : std::vector<std::string>{};
    duk_push_array(ctx);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        JsPushText(ctx, lines[i]);
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
    return 1;
}

duk_ret_t ScriptHost::MenuItem(duk_context* ctx) {
    ScriptHost& host = Of(ctx);
    const ScriptControl& control = host.bridge_->ControlAt(0, "Orrel.menuItem: control");
    const int id = JsArgInt(ctx, 1, "Orrel.menuItem: id");
    // Zero and negative ids are refused before the cast to UINT, which would turn -1 into a very
    // large id.
    if (id <= 0) {
        throw JsError(JsError::Kind::Range, "Orrel.menuItem: an item id is positive");
    }
    host.driver_.Choose(control, static_cast<UINT>(id));
    return 0;
}

duk_ret_t ScriptHost::Save(duk_context* ctx) {
    JsBridge& bridge = *Of(ctx).bridge_;
    const ScriptControl& control = bridge.ControlAt(0, "Orrel.save: control");
    ControlStore::Save(control, bridge.NameAt(0), JsArgString(ctx, 1, "Orrel.save: path"));
    return 0;
}

duk_ret_t ScriptHost::Restore(duk_context* ctx) {
    JsBridge& bridge = *Of(ctx).bridge_;
    const ScriptControl& control = bridge.ControlAt(0, "Orrel.restore: control");
    ControlStore::Restore(control, bridge.NameAt(0), JsArgString(ctx, 1, "Orrel.restore: path"));
    return 0;
}

duk_ret_t ScriptHost::Table(duk_context* ctx) {
    // Push throws a JsError when the pool has no table of that name.
    JsTable::Push(ctx, JsArgString(ctx, 0, "Orrel.table: name"));
    return 1;
}
