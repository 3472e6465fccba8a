// Late-bound calls on one interface of an object, answered from the interface's description
// and the object's binding table: member lookup by name, argument checks and conversions to
// the declared types, [out] and [out, retval] values, and failures turned into exception
// records. A class's IDispatch::GetIDsOfNames and Invoke forward here.
#pragma once

#include "platform/typelib/DispatchBinding.h"

#include <span>

class Dispatcher {
public:
    // `object` must outlive the dispatcher; every binding of `bindings` must bind a function
    // of T (std::logic_error otherwise).
    template <class T>
    Dispatcher(const InterfaceDesc& iface, std::span<const DispatchBinding> bindings, T& object)
        : Dispatcher(iface, bindings, &object, dispatch_detail::ClassTag<T>()) {}

    const InterfaceDesc& Interface() const noexcept { return iface_; }

    // names[0] is a member, names[1..] its parameters (ids are their positions); names are
    // compared without regard to case. DISP_E_UNKNOWNNAME, with DISPID_UNKNOWN in the ids
    // of the names not found, when one is unknown.
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const noexcept;

    // IDispatch::Invoke on this interface. Results:
    // DISP_E_MEMBERNOTFOUND  no member of this id and call kind;
    // DISP_E_BADPARAMCOUNT   not as many arguments as the member declares;
    // DISP_E_PARAMNOTFOUND   a named argument names no parameter, or one twice;
    // DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW  an argument that does not convert to its
    //                        declared type (*argError = its index in rgvarg);
    // DISP_E_EXCEPTION       the member failed; *exception holds its HRESULT (scode) and
    //                        the error information it set. Without `exception` the
    //                        member's own HRESULT is returned.
    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   UINT* argError) const noexcept;

private:
    Dispatcher(const InterfaceDesc& iface, std::span<const DispatchBinding> bindings, void* object,
               const void* owner);

    const MemberDesc* FindMember(DISPID id, WORD flags) const noexcept;
    HRESULT Call(const MemberDesc& member, DISPPARAMS& params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError) const;

    const InterfaceDesc& iface_;
    std::span<const DispatchBinding> bindings_;
    void* object_;
};
