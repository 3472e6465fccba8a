// Writes a type library description as interface-definition source that an IDL compiler
// turns back into a binary type library.
#pragma once

#include "platform/typelib/TypeLibModel.h"

#include <string>

enum class IdlDialect {
    // The usual syntax, with help strings on enumeration values.
    Standard,
    // What Wine's widl accepts: it refuses attributes on enumeration values, so their help
    // strings are written as comments.
    Widl,
};

class IdlPrinter {
public:
    explicit IdlPrinter(const TypeLibraryDesc& library, IdlDialect dialect = IdlDialect::Standard)
        : library_(library), dialect_(dialect) {}

    // The whole source: imports, enumerations, interfaces, then the library block with the
    // dispatch-only interfaces and the classes.
    std::string Print() const;

private:
    void PrintEnum(std::string& out, const EnumDesc& enumeration) const;
    void PrintInterface(std::string& out, const InterfaceDesc& iface) const;
    void PrintDispInterface(std::string& out, const InterfaceDesc& iface) const;
    void PrintCoClass(std::string& out, const CoClassDesc& coclass) const;
    void PrintLibrary(std::string& out) const;

    const TypeLibraryDesc& library_;
    IdlDialect dialect_;
};

// Writes text as an IDL string literal, quotes included.
std::string IdlString(const std::string& text);
// The form of a GUID inside uuid(...): lower case, no braces.
std::string IdlUuid(const GUID& guid);
