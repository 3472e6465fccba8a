// Fuzzes the script host's value conversions: the input, read as JSON when it is JSON and as
// a string otherwise, is put on, passed to and read back from the members of a scatter plot
// through the script bridge, so that every kind of value (numbers of every size, strings
// with any bytes, nested arrays, objects, null) crosses to automation values and back. A
// member may refuse a value; nothing may crash, hang or leak.
#include "apps/orrel/ControlScripts.h"
#include "apps/orrel/ScriptHost.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

// Members that reach files (Files, HelpFileName, the browser's members) are left out: the
// fuzzer must not read or write what its input names.
constexpr const char* kScript = R"(
var plot = Orrel.create('KvLibrary.KvScatterPlot');
var value;
try { value = JSON.parse(Orrel.args[0]); } catch (e) { value = Orrel.args[0]; }
var members = ['Data', 'PointSize', 'TrendLine', 'TrendSmooth', 'XJitters', 'ShowUnselected',
               'HighlightedSize', 'XTransform', 'ColorBy', 'ColorScale', 'ZoomScale', 'PanX',
               'SelectorShape', 'SelOpPrimary', 'MissingLabel', 'BackgroundColor',
               'XCategoryOrdering', 'GlyphSizeField', 'Jitter', 'Unjitter', 'DoCommand',
               'ItemsAt', 'Command'];
for (var i = 0; i < members.length; i++) {
    try { plot[members[i]] = value; } catch (e) {}
    try { plot[members[i]](value, value); } catch (e) {}
    try { String(plot[members[i]]); } catch (e) {}
}
try { Orrel.mouse(plot, 'move', value, value); } catch (e) {}
try { Orrel.table(value).select(value); } catch (e) {}
)";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterControls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ostringstream out;
    std::ostringstream err;
    ScriptHost host(out, err, {std::string(reinterpret_cast<const char*>(data), size)});
    host.RunSource(kScript, "fuzz.js");
    return 0;
}
