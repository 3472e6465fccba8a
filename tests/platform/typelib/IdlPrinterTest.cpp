// The IDL printer on a small library whose whole source is known, and on OrrelLib where
// the published details must show in the source.
#include "platform/typelib/IdlPrinter.h"

#include "platform/typelib/OrrelGuids.h"
#include "platform/typelib/OrrelLib.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Builds a library with each feature the printer handles: a dual, nonextensible interface whose
// help has straight quotes and a backslash, a get and a put sharing id 5, a method with a hex id
// and no help, an enum whose two values are both 1, a dispatch-only event interface, and a coclass
// with a default interface and a default source. One enum help uses curly quotes, so the expected
// text shows they print as they are while straight quotes and backslashes are escaped.
TypeLibraryDesc SmallLibrary() {
    // The plain long type; Pointer() on it is what prints as "long*" in the expected text.
    const TypeDesc longType{TypeKind::Long, {}, 0};
    const TypeDesc shade{TypeKind::Enum, "Shade", 0};
    // Members print in the order given here, so Size's get stands before its put in the output.
    InterfaceDesc iface{"IThing",
                        *GUID::Parse("{00000001-0002-0003-0405-060708090A0B}"),
                        "IDispatch",
                        {.dual = true, .nonextensible = true, .oleautomation = true},
                        "Thing \"quoted\" \\ here",
                        {{"Size",
                          5,
                          MemberKind::PropGet,
                          {{"pVal", longType.Pointer(), kParamOut | kParamRetval}},
                          "size"},
                         {"Size", 5, MemberKind::PropPut, {{"newVal", longType, kParamIn}}, "size"},
                         {"Paint",
                          0x60020001,
                          MemberKind::Method,
                          {{"s", shade, kParamIn}, {"n", longType.Pointer(), kParamOut}},
                          ""}}};
    // Being dispatch-only, this prints inside the library block as a dispinterface with empty
    // properties and methods sections, not as an interface before the library.
    InterfaceDesc events{"IThingEvents",
                         *GUID::Parse("{00000001-0002-0003-0405-060708090A0C}"),
                         "IDispatch",
                         {.dispatchOnly = true},
                         "",
                         {}};
    // The 2 and 1 after the GUID print as version(2.1); the library's help and help file become
    // its helpstring and helpfile.
    return {"ThingLib",
            *GUID::Parse("{00000001-0002-0003-0405-060708090A0D}"),
            2,
            1,
            0,
            "Things",
            "things.chm",
            {{"Shade", "Shades", {{"Light", 1, "light \u201Cone\u201D"}, {"Pale", 1, "same"}}}},
            {iface, events},
            {{"Thing",
              *GUID::Parse("{00000001-0002-0003-0405-060708090A0E}"),
              "A thing",
              {{"IThing", true, false}, {"IThingEvents", true, true}}}}};
}

// This text pins several choices: uuids are lowercased, id 5 prints in decimal and 0x60020001 in
// hex, Paint's empty help gives no helpstring attribute, IThing is forward-declared and defined
// before the library, and a blank line precedes the library's closing brace.
TEST(IdlPrinterTest, PrintsASmallLibraryCompletely) {
    const std::string expected = R"(// ThingLib: Things
import "oaidl.idl";
import "ocidl.idl";

interface IThing;

typedef [helpstring("Shades")]
enum Shade {
    [helpstring("light “one”")] Light = 1,
    [helpstring("same")] Pale = 1
} Shade;

[
    object,
    uuid(00000001-0002-0003-0405-060708090a0b),
    dual,
    nonextensible,
    helpstring("Thing \"quoted\" \\ here"),
    pointer_default(unique)
]
interface IThing : IDispatch {
    [id(5), propget, helpstring("size")] HRESULT Size([out, retval] long* pVal);
    [id(5), propput, helpstring("size")] HRESULT Size([in] long newVal);
    [id(0x60020001)] HRESULT Paint([in] Shade s, [out] long* n);
};

[
    uuid(00000001-0002-0003-0405-060708090a0d),
    version(2.1),
    helpstring("Things"),
    helpfile("things.chm")
]
library ThingLib {
    importlib("stdole2.tlb");

    [
        uuid(00000001-0002-0003-0405-060708090a0c)
    ]
    dispinterface IThingEvents {
    properties:
    methods:
    };

    [
        uuid(00000001-0002-0003-0405-060708090a0e),
        helpstring("A thing")
    ]
    coclass Thing {
        [default] interface IThing;
        [default, source] dispinterface IThingEvents;
    };

};
)";
    // The whole output is compared, so any change to spacing, ordering or escaping fails here.
    EXPECT_EQ(IdlPrinter(SmallLibrary()).Print(), expected);
}

// In the Widl dialect an enum value's help leaves the attribute brackets and follows the value as
// a line comment, after the comma where there is one; the last value, Pale, has no comma.
TEST(IdlPrinterTest, WidlDialectMovesValueHelpIntoComments) {
    const std::string idl = IdlPrinter(SmallLibrary(), IdlDialect::Widl).Print();
    EXPECT_NE(idl.find("    Light = 1, // helpstring(\"light \u201Cone\u201D\")\n"),
              std::string::npos);
    EXPECT_NE(idl.find("    Pale = 1 // helpstring(\"same\")\n"), std::string::npos);
    // The bracketed helpstring must be gone, not merely copied into a comment.
    EXPECT_EQ(idl.find("[helpstring(\"same\")]"), std::string::npos);
}

// OrrelLib is too large to pin whole, so only fragments are checked: the library header with lcid
// and help file, enum help, a negative id printed as -512 with the put before the get, a
// double-pointer retval, hex ids, a base other than IDispatch, and a coclass source line.
TEST(IdlPrinterTest, OrrelLibShowsItsPublishedDetails) {
    const std::string idl = IdlPrinter(OrrelLib()).Print();
    // The libid is formatted by IdlUuid, the same formatting the printer uses, so the fragment
    // matches whatever GUID OrrelGuids declares.
    const std::string libid = IdlUuid(LIBID_OrrelLib);
    for (const std::string& line : {
             "    uuid(" + libid +
                 "),\n    version(1.0),\n    lcid(1033),\n"
                 "    helpstring(\"Orrel 1.0 Type Library\"),\n"
                 "    helpfile(\"KvComps.chm\")\n]\nlibrary OrrelLib {",
             std::string("    [helpstring(\"squre root\")] KvXRoot = 1,"),
             std::string("    [helpstring(\"DEPRECATED: Use KvBySize instead\")] KvByCount = 1,"),
             std::string("[id(-512), propput] HRESULT Font([in] IFontDisp* newVal);\n"
                         "    [id(-512), propget] HRESULT Font([out, retval] IFontDisp** pVal);"),
             std::string("[id(207), helpstring(\"Determine the data items at the passed point.\")] "
                         "HRESULT ItemsAt([in] long xPos, [in] long yPos, [out, retval] "
                         "IKvDataItems** dataItems);"),
             std::string("[id(327), propput, helpstring(\"String to show for missing data\")] "
                         "HRESULT ShowMissing([in] VARIANT_BOOL newVal);"),
             std::string("[id(0x60020039)] HRESULT VuPutFieldXorY("),
             std::string("interface IKvView : IUnknown {"),
             std::string("        [default, source] dispinterface IKvEventSource;"),
         }) {
        // Streaming the fragment names which one is missing when the check fails.
        EXPECT_NE(idl.find(line), std::string::npos) << line;
    }
}

} // namespace
