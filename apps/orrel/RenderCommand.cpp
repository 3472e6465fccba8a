/*
 * Runs the render command. Parse turns the arguments into a Request, checking option values and
 * paths before anything is loaded. Render then loads the data files into the default pool, creates
 * the chosen control through ControlFactory, puts each --set property by name, pumps pending
 * messages and writes the picture through the control's draw function. A UsageError from parsing
 * exits 2 and anything thrown while rendering exits 1; Made closes the control on every path out
 * of Render.
 */
#include "apps/orrel/RenderCommand.h"

#include "apps/orrel/ControlFactory.h"
#include "apps/orrel/ControlScripts.h"
#include "host/base/KvError.h"
#include "host/draw/KvPicture.h"
#include "host/files/KvInputFile.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvNamedFile.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/Message.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// The controls render knows, by the short name given to --control.
const std::map<std::string, std::string> kControls = {
    {"scatter", "KvLibrary.KvScatterPlot"},
    {"timetable", "KvLibrary.KvTimeTable"},
    {"tessera", "KvLibrary.KvTessera"},
};

// A data file to load and the name of its table (empty: after the file).
struct DataFile {
    std::string name;
    std::string path;
};

struct Request {
    std::vector<DataFile> files;
    std::string control;
    std::vector<std::pair<std::string, std::string>> settings;
    // The size used when --size is not given.
    int width = 640;
    int height = 480;
    std::string output;
};

// A usage error: what was wrong with the command line.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses one side of --size: the whole text must be a decimal integer from 1 to
// KvPicture::kMaxSize; "640" gives 640, while "64a", "0" or "" give nullopt.
std::optional<int> Dimension(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > KvPicture::kMaxSize) {
        return std::nullopt;
    }
    return value;
}

// Turns the file check's KvError into a UsageError, so a bad path exits 2 rather than 1.
void CheckPath(const std::string& path, const char* what) {
    try {
        KvInputFile::CheckPath(path, what);
    } catch (const KvError& e) {
        throw UsageError(e.Message());
    }
}

// The value of --load (KvNamedFile), its name and path checked before anything is read.
DataFile DataFileOf(const std::string& value) {
    // A malformed --load value is likewise reported as a usage error.
    KvNamedFile file;
    try {
        file = KvNamedFile::Parse(value);
    } catch (const KvError& e) {
        throw UsageError(e.Message());
    }
    CheckPath(file.path, "data file");
    return {file.name, file.path};
}

// Every option takes exactly one value, so arguments are read in pairs. A later --control, --size
// or -o replaces an earlier one, while --load and --set accumulate in order.
Request Parse(const std::vector<std::string>& args) {
    Request request;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // With nothing after it, text starting with '-' is reported as an option missing its
        // value, and anything else as an unknown argument.
        if (i + 1 >= args.size()) {
            throw UsageError(option.rfind('-', 0) == 0 ? option + " needs a value"
                                                       : "unknown argument '" + option + "'");
        }
        const std::string& value = args[++i];
        if (option == "-o" || option == "--output") {
            // The output path is checked for both spellings of the option, ahead of the format
            // check further down.
            CheckPath(value, "picture");
        }
        if (option == "--load") {
            request.files.push_back(DataFileOf(value));
        } else if (option == "--control") {
            // Only the short names in kControls are accepted; the map supplies the ProgID handed
            // to ControlFactory.
            if (kControls.count(value) == 0) {
                throw UsageError("unknown control '" + value +
                                 "' (known: scatter, timetable, tessera)");
            }
            request.control = kControls.at(value);
        } else if (option == "--set") {
            const std::size_t equals = value.find('=');
            // The name must not be empty but the value may be: "Data=" sets Data to "", while "=x"
            // is refused. Only the first '=' splits, so "A=b=c" sets A to "b=c".
            if (equals == std::string::npos || equals == 0) {
                throw UsageError("--set takes NAME=VALUE, not '" + value + "'");
            }
            request.settings.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else if (option == "--size") {
            // The first 'x' splits the two sides: "800x600" gives 800 by 600, while "800" or
            // "x600" is refused.
            const std::size_t x = value.find('x');
            const auto width = x == std::string::npos
                                   ? std::nullopt
                                   : Dimension(std::string_view(value).substr(0, x));
            const auto height = x == std::string::npos
                                    ? std::nullopt
                                    : Dimension(std::string_view(value).substr(x + 1));
            if (!width || !height) {
                throw UsageError("--size takes WIDTHxHEIGHT in pixels (1 to " +
                                 std::to_string(KvPicture::kMaxSize) + "), not '" + value + "'");
            }
            request.width = *width;
            request.height = *height;
        } else if (option == "-o" || option == "--output") {
            if (!KvPicture::FormatOf(value)) {
                throw UsageError("the picture is .png, .svg or .pdf, not '" + value + "'");
            }
            request.output = value;
        } else {
            throw UsageError("unknown argument '" + option + "'");
        }
    }
    // --control and -o are required; --load may be left out.
    if (request.control.empty()) {
        throw UsageError("--control is needed");
    }
    if (request.output.empty()) {
        throw UsageError("-o OUT is needed");
    }
    return request;
}

// Puts `value` as a string on member `name`; the control's dispatch converts it to the
// member's type. Throws std::runtime_error with the control's description on failure.
void Put(IDispatch& control, const std::string& name, const std::string& value) {
    CComBSTR member = CComBSTR::FromUtf8(name);
    LPOLESTR names[] = {member.m_str};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(control.GetIDsOfNames(IID_NULL, names, 1, 0, &id))) {
        throw std::runtime_error("the control has no property " + name);
    }
    CComVariant argument(CComBSTR::FromUtf8(value));
    // A property put passes its one argument named DISPID_PROPERTYPUT, hence putId in the
    // DISPPARAMS.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{&argument, &putId, 1, 1};
    EXCEPINFO exception{};
    const HRESULT hr = control.Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr,
                                      &exception, nullptr);
    // The description is copied before ClearExcepInfo frees the EXCEPINFO strings.
    std::string description =
        exception.bstrDescription != nullptr ? BstrToUtf8(exception.bstrDescription) : "";
    ClearExcepInfo(&exception);
    if (FAILED(hr)) {
        // When the control gives no description, the message carries the HRESULT in hex; a type
        // mismatch or overflow is worded as a value that does not fit the property.
        if (description.empty()) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
            description =
                hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW
                    ? std::string("the value does not fit the property's type (") + code + ")"
                    : std::string("failed with ") + code;
        }
        throw std::runtime_error(name + "=" + value + ": " + description);
    }
}

// The fields the control shows, as its `Data` property reads; empty when it has none.
std::string BoundData(IDispatch& control) {
    CComBSTR member(u"Data");
    LPOLESTR names[] = {member.m_str};
    DISPID id = DISPID_UNKNOWN;
    CComVariant data;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (FAILED(control.GetIDsOfNames(IID_NULL, names, 1, 0, &id)) ||
        FAILED(control.Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &data, nullptr,
                              nullptr)) ||
        data.vt != VT_BSTR) {
        return {};
    }
    return BstrToUtf8(data.bstrVal);
}

// The control, closed however the rendering ends.
struct Made {
    ScriptControl control;
    ~Made() {
        // A creator may give no close function, so it is run only when present.
        if (control.close) {
            control.close();
        }
    }
};

// Loads the files; what a reader put right goes to `err`.
void LoadFiles(const std::vector<DataFile>& files, std::ostream& err) {
    CKvDataPoolClient& pool = CKvDataPoolClient::Default();
    for (const DataFile& file : files) {
        const std::size_t tables = pool.Tables().size();
        const KvTable* table = pool.Load(file.path, file.name);
        // A table count that did not grow means no new table was added, so no warnings are printed
        // for this file.
        if (pool.Tables().size() == tables) {
            continue;
        }
        for (const KvError& warning : table->Warnings()) {
            err << "orrel render: warning: " << warning.Message() << '\n';
        }
    }
}

void Render(const Request& request, std::ostream& out, std::ostream& err) {
    LoadFiles(request.files, err);
    // Made owns the control from here on, so it is closed even when a Put, the Data check or the
    // picture write throws.
    Made made{ControlFactory::Instance().Create(request.control, request.width, request.height)};
    for (const auto& [name, value] : request.settings) {
        Put(*made.control.dispatch, name, value);
    }
    // Messages posted by the property changes are handled before Data is read and the picture
    // drawn.
    PumpPendingMessages();
    // A picture of no data would be blank: that is a mistake in the command, not a result.
    if (BoundData(*made.control.dispatch).empty()) {
        throw std::runtime_error("nothing to draw: set Data to a table and its fields, for "
                                 "example --set 'Data=TABLE X Y'");
    }
    // The picture is drawn through made.control.draw at the requested size, in the format
    // KvPicture takes from the output name.
    KvPicture::WriteFile(request.output, request.width, request.height, made.control.draw);
    out << request.output << '\n';
}

} // namespace

int RenderCommand::Main(const std::vector<std::string>& args, std::ostream& out,
                        std::ostream& err) {
    // Declared outside the try so the parsed request is still in scope for Render.
    Request request;
    try {
        request = Parse(args);
    } catch (const UsageError& e) {
        err << "orrel render: " << e.what() << "\nUsage: " << kUsage << '\n';
        return 2;
    }
    // Controls are registered only after the arguments parse, so a usage error returns before any
    // registration.
    RegisterControls();
    try {
        Render(request, out, err);
    } catch (const std::exception& e) {
        err << "orrel render: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
