/*
 * Checks a class's binding table against interface descriptions: MissingBindings looks up each
 * declared member by id and kind and compares parameter types, and StrayBindings walks the table
 * for repeats and for bindings no interface declares. Both collect readable lines rather than
 * stopping at the first problem.
 */
#include "platform/typelib/DispatchBinding.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

// VARIANT_BOOL and short are one C++ type, so a bound function cannot tell them apart.
VARTYPE Comparable(VARTYPE vt) noexcept {
    // Keeps flags such as VT_BYREF and swaps only the base type, so VT_BYREF|VT_BOOL compares
    // equal to the VT_BYREF|VT_I2 that VarTypeOf gives a SHORT* parameter.
    return (vt & VT_TYPEMASK) == VT_BOOL ? static_cast<VARTYPE>((vt & ~VT_TYPEMASK) | VT_I2) : vt;
}

// Any pointer declaration becomes VT_BYREF over the value type, matching how VarTypeOf treats a
// C++ pointer parameter.
VARTYPE DeclaredType(const ParamDesc& param) noexcept {
    const VARTYPE value = param.type.ValueType();
    return param.type.indirection > 0 ? static_cast<VARTYPE>(VT_BYREF | value) : value;
}

// Requires the same count and, position by position in declaration order, the same type after
// Comparable.
bool ParamsMatch(const MemberDesc& member, const DispatchBinding& binding) {
    if (binding.paramCount != member.params.size()) {
        return false;
    }
    for (std::size_t i = 0; i < binding.paramCount; ++i) {
        if (Comparable(binding.paramTypes[i]) != Comparable(DeclaredType(member.params[i]))) {
            return false;
        }
    }
    return true;
}

const char* KindName(MemberKind kind) noexcept {
    switch (kind) {
    case MemberKind::Method:
        return "method";
    case MemberKind::PropGet:
        return "propget";
    case MemberKind::PropPut:
        return "propput";
    }
    return "?";
}

std::string Describe(const InterfaceDesc& iface, const MemberDesc& member) {
    return iface.name + "::" + member.name + " (" + KindName(member.kind) + ", id " +
           std::to_string(member.id) + ")";
}

} // namespace

const DispatchBinding* FindBinding(std::span<const DispatchBinding> table, DISPID id,
                                   MemberKind kind) noexcept {
    // Linear search returning the first match, so when a pair is bound twice the later binding is
    // never used.
    const auto it = std::find_if(table.begin(), table.end(), [&](const DispatchBinding& b) {
        return b.id == id && b.kind == kind;
    });
    return it == table.end() ? nullptr : &*it;
}

std::vector<std::string> MissingBindings(const InterfaceDesc& iface,
                                         std::span<const DispatchBinding> table) {
    std::vector<std::string> problems;
    for (const MemberDesc& member : iface.members) {
        const DispatchBinding* binding = FindBinding(table, member.id, member.kind);
        if (binding == nullptr) {
            problems.push_back(Describe(iface, member) + " has no binding");
        } else if (!ParamsMatch(member, *binding)) {
            problems.push_back(Describe(iface, member) +
                               " is bound to a function with other parameters");
        }
    }
    return problems;
}

std::vector<std::string> StrayBindings(std::span<const InterfaceDesc* const> interfaces,
                                       std::span<const DispatchBinding> table) {
    std::vector<std::string> problems;
    std::set<std::pair<DISPID, MemberKind>> seen;
    for (const DispatchBinding& binding : table) {
        const std::string what =
            std::string(KindName(binding.kind)) + " id " + std::to_string(binding.id);
        // insert reports false for a repeat, so each binding after the first of a pair adds one
        // line, and it is still checked against the interfaces below.
        if (!seen.insert({binding.id, binding.kind}).second) {
            problems.push_back(what + " is bound twice");
        }
        const bool declared =
            std::any_of(interfaces.begin(), interfaces.end(), [&](const InterfaceDesc* iface) {
                return iface->Find(binding.id, binding.kind) != nullptr;
            });
        if (!declared) {
            problems.push_back(what + " is bound but no interface declares it");
        }
    }
    return problems;
}
