// A type library as plain data: its enumerations, interfaces with their ordered members,
// and its classes. Dispatch, the printed IDL and the tests all read one such description,
// so a member is written down once.
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/VarType.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The kinds of value a parameter can carry.
enum class TypeKind : std::uint8_t {
    Short,     // short, VT_I2
    Long,      // long, VT_I4
    Double,    // double, VT_R8
    Bstr,      // BSTR
    Bool,      // VARIANT_BOOL
    Variant,   // VARIANT
    Unknown,   // IUnknown*
    Interface, // a pointer to a dispatch-based interface, named by TypeDesc::name
    Enum,      // an enumeration of the library, named by TypeDesc::name; travels as a long
};

// A parameter type: the value kind plus the pointers an [out] parameter adds.
struct TypeDesc {
    TypeKind kind = TypeKind::Long;
    std::string name;         // the interface or enumeration, for Interface and Enum
    unsigned indirection = 0; // '*' added to the value type (IUnknown* itself counts 0)

    // The automation type of the value (without the added pointers).
    VARTYPE ValueType() const noexcept;
    // The type as IDL writes it: "long*", "IFontDisp*", "KvAxisEnum", "IKvDataItems**".
    std::string IdlText() const;
    // The same type with one pointer more, as an [out] parameter declares it.
    TypeDesc Pointer() const;

    friend bool operator==(const TypeDesc&, const TypeDesc&) = default;
};

enum ParamFlags : std::uint8_t {
    kParamIn = 1,
    kParamOut = 2,
    kParamRetval = 4,
};

struct ParamDesc {
    std::string name;
    TypeDesc type;
    std::uint8_t flags = kParamIn;

    bool IsIn() const noexcept { return (flags & kParamIn) != 0; }
    bool IsOut() const noexcept { return (flags & kParamOut) != 0; }
    bool IsRetval() const noexcept { return (flags & kParamRetval) != 0; }
};

enum class MemberKind : std::uint8_t { Method, PropGet, PropPut };

// One virtual-table slot. Every member returns an HRESULT; a value it gives back is its
// final [out, retval] parameter.
struct MemberDesc {
    std::string name;
    DISPID id = 0;
    MemberKind kind = MemberKind::Method;
    std::vector<ParamDesc> params;
    std::string help;

    // The [out, retval] parameter, or nullptr when the member gives back nothing.
    const ParamDesc* Retval() const noexcept;
    // The parameters a caller passes: all but the retval.
    std::size_t ArgumentCount() const noexcept;
};

struct InterfaceFlags {
    bool dual = false;
    bool nonextensible = false;
    bool oleautomation = false;
    bool dispatchOnly = false; // a dispinterface: no virtual table of its own
};

struct InterfaceDesc {
    std::string name;
    IID iid;
    std::string base; // "IUnknown", "IDispatch" or another interface of the library
    InterfaceFlags flags;
    std::string help;
    std::vector<MemberDesc> members; // in virtual-table order

    // The member with this id and kind, or nullptr.
    const MemberDesc* Find(DISPID id, MemberKind kind) const noexcept;
    // The id of the member of this name, compared without regard to case; DISPID_UNKNOWN
    // when there is none.
    DISPID IdOf(std::string_view name) const noexcept;
};

struct EnumValueDesc {
    std::string name;
    std::int32_t value = 0;
    std::string help;
};

// Values may repeat: an enumeration may give one value two names.
struct EnumDesc {
    std::string name;
    std::string help;
    std::vector<EnumValueDesc> values; // in declaration order

    const EnumValueDesc* Find(std::string_view valueName) const noexcept;
};

struct ImplementedInterface {
    std::string name;
    bool isDefault = false;
    bool isSource = false;
};

struct CoClassDesc {
    std::string name;
    CLSID clsid;
    std::string help;
    std::vector<ImplementedInterface> interfaces;
};

struct TypeLibraryDesc {
    std::string name;
    GUID libid;
    WORD majorVersion = 1;
    WORD minorVersion = 0;
    LCID lcid = 0;
    std::string help;
    std::string helpFile;
    std::vector<EnumDesc> enums;
    std::vector<InterfaceDesc> interfaces; // each one after its base
    std::vector<CoClassDesc> coclasses;

    const InterfaceDesc* FindInterface(std::string_view interfaceName) const noexcept;
    const InterfaceDesc* FindInterface(const IID& iid) const noexcept;
    const EnumDesc* FindEnum(std::string_view enumName) const noexcept;
    const CoClassDesc* FindCoClass(std::string_view className) const noexcept;
    const CoClassDesc* FindCoClass(const CLSID& clsid) const noexcept;

    // `iface` as a dispatch caller sees it: the members of its bases in this library
    // (outermost first), then its own.
    InterfaceDesc Flattened(const InterfaceDesc& iface) const;
};

// Compares two ASCII names as automation does: without regard to case.
bool SameName(std::string_view a, std::string_view b) noexcept;
