/*
 * Turns a type library model into IDL source text. Print is the only entry point: it writes the
 * imports, forward declarations and full definitions of the interfaces that are not dispatch-only,
 * and each enumeration. PrintLibrary then writes the library block, which holds the dispatch-only
 * interfaces and the classes. The private helpers each append to one shared output string, so
 * their call order is the order of the text. MemberText is shared by ordinary and dispatch
 * interfaces, so a member is printed in the same form in both. The dialect setting changes only
 * how enumeration values carry their help strings.
 */
#include "platform/typelib/IdlPrinter.h"

#include <cstdio>

namespace {

// Ids the library numbers itself (0x6xxxxxxx) read best in hex, the rest in decimal.
std::string IdText(DISPID id) {
    // Sixteen bytes hold the longest output, "0x" plus eight hex digits or a signed 32-bit decimal
    // of at most eleven characters, with room for the terminator.
    char buffer[16];
    // DISPID is signed, so negative ids fail this test and print in decimal. For example,
    // 0x60020001 prints as "0x60020001", 5 prints as "5" and -4 prints as "-4".
    if (id >= 0x60000000) {
        std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(id));
    } else {
        std::snprintf(buffer, sizeof buffer, "%d", id);
    }
    return buffer;
}

std::string ParamAttributes(const ParamDesc& param) {
    // Retval is tested first, so a parameter that is both out and retval is printed only as "[out,
    // retval]".
    if (param.IsRetval()) {
        return "[out, retval]";
    }
    if (param.IsOut()) {
        return param.IsIn() ? "[in, out]" : "[out]";
    }
    return "[in]";
}

// A method gets no kind attribute, and every member is declared as returning HRESULT. For example,
// a propget with id 3 and one retval BSTR* parameter s prints as `[id(3), propget] HRESULT
// Name([out, retval] BSTR* s);`.
std::string MemberText(const MemberDesc& member) {
    std::string attributes = "id(" + IdText(member.id) + ")";
    if (member.kind == MemberKind::PropGet) {
        attributes += ", propget";
    } else if (member.kind == MemberKind::PropPut) {
        attributes += ", propput";
    }
    if (!member.help.empty()) {
        attributes += ", helpstring(" + IdlString(member.help) + ")";
    }
    std::string params;
    for (const ParamDesc& param : member.params) {
        if (!params.empty()) {
            params += ", ";
        }
        params += ParamAttributes(param) + " " + param.type.IdlText() + " " + param.name;
    }
    return "    [" + attributes + "] HRESULT " + member.name + "(" + params + ");\n";
}

} // namespace

// Only quotes and backslashes are escaped, so a"b\c becomes "a\"b\\c". Every other byte, including
// a line break, is copied as it is.
std::string IdlString(const std::string& text) {
    std::string literal = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            literal += '\\';
        }
        literal += c;
    }
    return literal + "\"";
}

std::string IdlUuid(const GUID& guid) {
    // Only the letters A to F are lowered, which is enough for the hex digits of a GUID. The first
    // and last characters, the braces, are then dropped.
    std::string text = guid.ToString();
    for (char& c : text) {
        if (c >= 'A' && c <= 'F') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text.substr(1, text.size() - 2);
}

std::string IdlPrinter::Print() const {
    std::string out = "// " + library_.name + ": " + library_.help + "\n";
    out += "import \"oaidl.idl\";\nimport \"ocidl.idl\";\n\n";
    // The forward declarations let one interface name another in its parameter types before that
    // interface is defined.
    for (const InterfaceDesc& iface : library_.interfaces) {
        if (!iface.flags.dispatchOnly) {
            out += "interface " + iface.name + ";\n";
        }
    }
    out += "\n";
    // The enumerations come before the interfaces so that parameter types can name them.
    for (const EnumDesc& enumeration : library_.enums) {
        PrintEnum(out, enumeration);
    }
    for (const InterfaceDesc& iface : library_.interfaces) {
        if (!iface.flags.dispatchOnly) {
            PrintInterface(out, iface);
        }
    }
    PrintLibrary(out);
    return out;
}

void IdlPrinter::PrintEnum(std::string& out, const EnumDesc& enumeration) const {
    out += "typedef [helpstring(" + IdlString(enumeration.help) + ")]\nenum " + enumeration.name +
           " {\n";
    for (std::size_t i = 0; i < enumeration.values.size(); ++i) {
        const EnumValueDesc& value = enumeration.values[i];
        // Every value except the last gets a comma. Values {A=1, B=2} print as "A = 1," and then
        // "B = 2".
        const std::string separator = i + 1 < enumeration.values.size() ? "," : "";
        const std::string assignment = value.name + " = " + std::to_string(value.value) + separator;
        // Under Widl the help string follows the comma as a line comment, so the comment stays out
        // of the enumeration's syntax.
        if (dialect_ == IdlDialect::Widl) {
            out += "    " + assignment + " // helpstring(" + IdlString(value.help) + ")\n";
        } else {
            out += "    [helpstring(" + IdlString(value.help) + ")] " + assignment + "\n";
        }
    }
    out += "} " + enumeration.name + ";\n\n";
}

void IdlPrinter::PrintInterface(std::string& out, const InterfaceDesc& iface) const {
    out += "[\n    object,\n    uuid(" + IdlUuid(iface.iid) + "),\n";
    // Only one of dual and oleautomation is written, and dual wins when both flags are set.
    if (iface.flags.dual) {
        out += "    dual,\n";
    } else if (iface.flags.oleautomation) {
        out += "    oleautomation,\n";
    }
    if (iface.flags.nonextensible) {
        out += "    nonextensible,\n";
    }
    if (!iface.help.empty()) {
        out += "    helpstring(" + IdlString(iface.help) + "),\n";
    }
    // pointer_default is always written and is the only attribute without a trailing comma, so
    // each earlier attribute can safely end in ",\n".
    out += "    pointer_default(unique)\n]\ninterface " + iface.name + " : " + iface.base + " {\n";
    for (const MemberDesc& member : iface.members) {
        out += MemberText(member);
    }
    out += "};\n\n";
}

void IdlPrinter::PrintDispInterface(std::string& out, const InterfaceDesc& iface) const {
    out += "    [\n        uuid(" + IdlUuid(iface.iid) + ")";
    if (!iface.help.empty()) {
        out += ",\n        helpstring(" + IdlString(iface.help) + ")";
    }
    // The properties section is always left empty. Every member, property accessors included, is
    // listed under methods.
    out += "\n    ]\n    dispinterface " + iface.name + " {\n    properties:\n    methods:\n";
    for (const MemberDesc& member : iface.members) {
        // The added indent nests MemberText's line one level deeper, inside the library block.
        out += "    " + MemberText(member);
    }
    out += "    };\n\n";
}

void IdlPrinter::PrintCoClass(std::string& out, const CoClassDesc& coclass) const {
    out += "    [\n        uuid(" + IdlUuid(coclass.clsid) + "),\n        helpstring(" +
           IdlString(coclass.help) + ")\n    ]\n    coclass " + coclass.name + " {\n";
    for (const ImplementedInterface& implemented : coclass.interfaces) {
        std::string attributes;
        if (implemented.isDefault) {
            attributes = implemented.isSource ? "[default, source] " : "[default] ";
        } else if (implemented.isSource) {
            attributes = "[source] ";
        }
        // A name that is not found, such as an interface from another library, is written with the
        // interface keyword.
        const InterfaceDesc* iface = library_.FindInterface(implemented.name);
        const bool dispatchOnly = iface != nullptr && iface->flags.dispatchOnly;
        out += "        " + attributes + (dispatchOnly ? "dispinterface " : "interface ") +
               implemented.name + ";\n";
    }
    out += "    };\n\n";
}

void IdlPrinter::PrintLibrary(std::string& out) const {
    out += "[\n    uuid(" + IdlUuid(library_.libid) + "),\n    version(" +
           std::to_string(library_.majorVersion) + "." + std::to_string(library_.minorVersion) +
           "),\n";
    // An lcid of 0 leaves the attribute out.
    if (library_.lcid != 0) {
        out += "    lcid(" + std::to_string(library_.lcid) + "),\n";
    }
    out += "    helpstring(" + IdlString(library_.help) + "),\n    helpfile(" +
           IdlString(library_.helpFile) + ")\n]\nlibrary " + library_.name +
           " {\n    importlib(\"stdole2.tlb\");\n\n";
    for (const InterfaceDesc& iface : library_.interfaces) {
        if (iface.flags.dispatchOnly) {
            PrintDispInterface(out, iface);
        }
    }
    for (const CoClassDesc& coclass : library_.coclasses) {
        PrintCoClass(out, coclass);
    }
    out += "};\n";
}
