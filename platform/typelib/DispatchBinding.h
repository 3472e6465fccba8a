// How a class binds the members of its interfaces to its C++ functions: once, in one table
// of {member id, kind, function}, from which the dispatcher calls them by id and the checks
// below find members that were declared but never bound.
//
//   constexpr DispatchBinding kThingBindings[] = {
//       BindGet<&CThing::get_Size>(5),
//       BindPut<&CThing::put_Size>(5),
//       BindMethod<+[](CThing& self, LONG n) { return self.Grow(n); }>(6),
//   };
//
// A bound function returns an HRESULT and takes the member's parameters in declaration
// order, as the C++ types of the declared automation types: SHORT (short and VARIANT_BOOL),
// LONG, double, BSTR, VARIANT, IUnknown*, IDispatch*, a C++ enum for an enumeration, and a
// pointer to one of these for an [out] or [out, retval] parameter (VARIANT* for VARIANT*).
#pragma once

#include "platform/typelib/TypeLibModel.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Calls the bound function of `object` with one prepared variant per declared parameter:
// an [in] value already converted to the declared type, a pointer parameter as VT_BYREF.
using BoundCall = HRESULT (*)(void* object, VARIANT* slots);

struct DispatchBinding {
    DISPID id;
    MemberKind kind;
    BoundCall call;
    const VARTYPE* paramTypes; // of the C++ function, as VarTypeOf gives them
    std::size_t paramCount;
    const void* owner; // identifies the class whose function is bound
};

namespace dispatch_detail {

template <class T>
inline constexpr char kClassTag = 0;

template <class T>
constexpr const void* ClassTag() {
    return &kClassTag<T>;
}

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
constexpr VARTYPE VarTypeOf() {
    if constexpr (std::is_same_v<T, BSTR>) {
        return VT_BSTR;
    } else if constexpr (std::is_same_v<T, SHORT>) {
        return VT_I2;
    } else if constexpr (std::is_same_v<T, LONG>) {
        return VT_I4;
    } else if constexpr (std::is_same_v<T, double>) {
        return VT_R8;
    } else if constexpr (std::is_same_v<T, VARIANT>) {
        return VT_VARIANT;
    } else if constexpr (std::is_enum_v<T>) {
        return VT_I4;
    } else if constexpr (std::is_same_v<T, IUnknown*>) {
        return VT_UNKNOWN;
    } else if constexpr (std::is_same_v<T, IDispatch*>) {
        return VT_DISPATCH;
    } else if constexpr (std::is_pointer_v<T>) {
        return static_cast<VARTYPE>(VT_BYREF | VarTypeOf<std::remove_pointer_t<T>>());
    } else {
        static_assert(kAlwaysFalse<T>, "not an automation parameter type");
    }
}

template <class T>
T Extract(VARIANT& slot) {
    if constexpr (std::is_same_v<T, BSTR>) {
        return slot.bstrVal;
    } else if constexpr (std::is_same_v<T, SHORT>) {
        return slot.iVal;
    } else if constexpr (std::is_same_v<T, LONG>) {
        return slot.lVal;
    } else if constexpr (std::is_same_v<T, double>) {
        return slot.dblVal;
    } else if constexpr (std::is_same_v<T, VARIANT>) {
        return slot;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(slot.lVal);
    } else if constexpr (std::is_same_v<T, IUnknown*>) {
        return slot.punkVal;
    } else if constexpr (std::is_same_v<T, IDispatch*>) {
        return slot.pdispVal;
    } else {
        return static_cast<T>(slot.byref);
    }
}

template <class... A>
struct Params {
    static constexpr std::array<VARTYPE, sizeof...(A)> kTypes{VarTypeOf<A>()...};
};

template <auto F>
struct Thunk;

template <class C, class... A, HRESULT (C::*F)(A...)>
struct Thunk<F> : Params<A...> {
    using Class = C;
    static HRESULT Call(void* object, VARIANT* slots) {
        return CallWith(*static_cast<C*>(object), slots, std::index_sequence_for<A...>());
    }
    template <std::size_t... I>
    static HRESULT CallWith(C& object, [[maybe_unused]] VARIANT* slots, std::index_sequence<I...>) {
        return (object.*F)(Extract<A>(slots[I])...);
    }
};

template <class C, class... A, HRESULT (*F)(C&, A...)>
struct Thunk<F> : Params<A...> {
    using Class = C;
    static HRESULT Call(void* object, VARIANT* slots) {
        return CallWith(*static_cast<C*>(object), slots, std::index_sequence_for<A...>());
    }
    template <std::size_t... I>
    static HRESULT CallWith(C& object, [[maybe_unused]] VARIANT* slots, std::index_sequence<I...>) {
        return F(object, Extract<A>(slots[I])...);
    }
};

} // namespace dispatch_detail

// Binds member `id` of kind `kind` to F: a member function of the class, or a function
// taking the object first (a lambda works when written at namespace scope, with a leading
// '+').
template <auto F>
constexpr DispatchBinding Bind(DISPID id, MemberKind kind) {
    using Thunk = dispatch_detail::Thunk<F>;
    return {id,
            kind,
            &Thunk::Call,
            Thunk::kTypes.data(),
            Thunk::kTypes.size(),
            dispatch_detail::ClassTag<typename Thunk::Class>()};
}

template <auto F>
constexpr DispatchBinding BindMethod(DISPID id) {
    return Bind<F>(id, MemberKind::Method);
}

template <auto F>
constexpr DispatchBinding BindGet(DISPID id) {
    return Bind<F>(id, MemberKind::PropGet);
}

template <auto F>
constexpr DispatchBinding BindPut(DISPID id) {
    return Bind<F>(id, MemberKind::PropPut);
}

// The binding of member `id` of kind `kind`, or nullptr.
const DispatchBinding* FindBinding(std::span<const DispatchBinding> table, DISPID id,
                                   MemberKind kind) noexcept;

// One line for each member `iface` declares that `table` does not bind, or binds to a
// function whose parameters differ from the declared ones. Empty when every member is bound.
// A class's tests call this for each interface it implements.
std::vector<std::string> MissingBindings(const InterfaceDesc& iface,
                                         std::span<const DispatchBinding> table);

// One line for each binding that none of `interfaces` declares, and for each member bound
// twice.
std::vector<std::string> StrayBindings(std::span<const InterfaceDesc* const> interfaces,
                                       std::span<const DispatchBinding> table);
