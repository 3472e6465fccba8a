/*
 * Answers lookups over a type library description by linear search, and maps parameter types to
 * their automation and IDL forms. Searches return a pointer into the description or nullptr, valid
 * only while the description is unchanged. Member names match without regard to ASCII case;
 * interface, enumeration, class and value names match exactly. Flattening copies an interface and
 * puts its bases' members in front of its own.
 */
#include "platform/typelib/TypeLibModel.h"

#include <algorithm>

namespace {

// Only A to Z are folded, so any other byte compares as it is.
char LowerAscii(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns the address of the first element the predicate accepts, or nullptr; a const range gives
// a const pointer.
template <typename Range, typename Pred>
auto FindIn(const Range& range, Pred pred) noexcept -> decltype(&*range.begin()) {
    const auto it = std::find_if(range.begin(), range.end(), pred);
    return it == range.end() ? nullptr : &*it;
}

} // namespace

// Sizes are compared first, so std::equal never reads past b: "Value" and "VALUE" match, "Val" and
// "Value" do not.
bool SameName(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

VARTYPE TypeDesc::ValueType() const noexcept {
    switch (kind) {
    case TypeKind::Short:
        return VT_I2;
    case TypeKind::Long:
    case TypeKind::Enum:
        return VT_I4;
    case TypeKind::Double:
        return VT_R8;
    case TypeKind::Bstr:
        return VT_BSTR;
    case TypeKind::Bool:
        return VT_BOOL;
    case TypeKind::Variant:
        return VT_VARIANT;
    case TypeKind::Unknown:
        return VT_UNKNOWN;
    case TypeKind::Interface:
        return VT_DISPATCH;
    }
    return VT_EMPTY;
}

std::string TypeDesc::IdlText() const {
    std::string text;
    switch (kind) {
    case TypeKind::Short:
        text = "short";
        break;
    case TypeKind::Long:
        text = "long";
        break;
    case TypeKind::Double:
        text = "double";
        break;
    case TypeKind::Bstr:
        text = "BSTR";
        break;
    case TypeKind::Bool:
        text = "VARIANT_BOOL";
        break;
    case TypeKind::Variant:
        text = "VARIANT";
        break;
    case TypeKind::Unknown:
        text = "IUnknown*";
        break;
    case TypeKind::Interface:
        text = name + "*";
        break;
    case TypeKind::Enum:
        text = name;
        break;
    }
    // The added pointers follow the value's own text: Long with indirection 1 gives long*, and
    // Interface IFontDisp with 1 gives IFontDisp**.
    text.append(indirection, '*');
    return text;
}

TypeDesc TypeDesc::Pointer() const {
    TypeDesc pointer = *this;
    ++pointer.indirection;
    return pointer;
}

const ParamDesc* MemberDesc::Retval() const noexcept {
    return FindIn(params, [](const ParamDesc& p) { return p.IsRetval(); });
}

std::size_t MemberDesc::ArgumentCount() const noexcept {
    // Only the first retval found is subtracted: three parameters, one of them the retval, give
    // two arguments.
    return params.size() - (Retval() != nullptr ? 1 : 0);
}

// Both id and kind must match, because a PropGet and a PropPut may share one id.
const MemberDesc* InterfaceDesc::Find(DISPID memberId, MemberKind memberKind) const noexcept {
    return FindIn(members,
                  [&](const MemberDesc& m) { return m.id == memberId && m.kind == memberKind; });
}

DISPID InterfaceDesc::IdOf(std::string_view memberName) const noexcept {
    const MemberDesc* member =
        FindIn(members, [&](const MemberDesc& m) { return SameName(m.name, memberName); });
    return member != nullptr ? member->id : DISPID_UNKNOWN;
}

const EnumValueDesc* EnumDesc::Find(std::string_view valueName) const noexcept {
    return FindIn(values, [&](const EnumValueDesc& v) { return v.name == valueName; });
}

const InterfaceDesc* TypeLibraryDesc::FindInterface(std::string_view interfaceName) const noexcept {
    return FindIn(interfaces, [&](const InterfaceDesc& i) { return i.name == interfaceName; });
}

const InterfaceDesc* TypeLibraryDesc::FindInterface(const IID& iid) const noexcept {
    return FindIn(interfaces, [&](const InterfaceDesc& i) { return i.iid == iid; });
}

const EnumDesc* TypeLibraryDesc::FindEnum(std::string_view enumName) const noexcept {
    return FindIn(enums, [&](const EnumDesc& e) { return e.name == enumName; });
}

const CoClassDesc* TypeLibraryDesc::FindCoClass(std::string_view className) const noexcept {
    return FindIn(coclasses, [&](const CoClassDesc& c) { return c.name == className; });
}

const CoClassDesc* TypeLibraryDesc::FindCoClass(const CLSID& clsid) const noexcept {
    return FindIn(coclasses, [&](const CoClassDesc& c) { return c.clsid == clsid; });
}

// Each base found in this library is inserted before the members gathered so far, so for C based
// on B based on A the order becomes A, B, C; the walk stops at the first base name this library
// does not declare.
InterfaceDesc TypeLibraryDesc::Flattened(const InterfaceDesc& iface) const {
    InterfaceDesc flat = iface;
    for (const InterfaceDesc* base = FindInterface(iface.base); base != nullptr;
         base = FindInterface(base->base)) {
        flat.members.insert(flat.members.begin(), base->members.begin(), base->members.end());
    }
    return flat;
}
