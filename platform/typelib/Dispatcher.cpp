/*
 * Answers IDispatch name lookups and calls for one interface description, running the bound
 * functions of a binding table on one object. Invoke checks the DISPPARAMS and picks a member from
 * the call flags; Call maps rgvarg entries to parameters, converts [in] arguments, prepares local
 * storage for written parameters, clears the thread's error, and runs the bound function. Written
 * values and the retval reach the caller only after success; a failure frees the local storage and
 * is reported through EXCEPINFO when the caller gives one.
 */
#include "platform/typelib/Dispatcher.h"

#include "platform/com/ErrorInfo.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Marks a parameter no rgvarg entry has claimed yet.
constexpr UINT kNoArgument = ~0u;

// A pointer parameter other than [in] VARIANT* is written by the member: the caller passes
// a reference to a value of the declared type, or to a variant.
bool IsWrittenBack(const ParamDesc& param) noexcept {
    return param.IsOut() && !param.IsRetval();
}

bool IsObjectType(VARTYPE vt) noexcept {
    return vt == VT_UNKNOWN || vt == VT_DISPATCH;
}

// Converts an argument to an interface pointer of type `vt` into `out`.
HRESULT CoerceObject(const VARIANT& arg, VARTYPE vt, CComVariant& out) noexcept {
    // Only object arguments, by value or by reference, are accepted; anything else, VT_EMPTY
    // included, is a mismatch.
    const VARTYPE base = static_cast<VARTYPE>(arg.vt & ~VT_BYREF);
    if (!IsObjectType(base)) {
        return DISP_E_TYPEMISMATCH;
    }
    const bool byRef = (arg.vt & VT_BYREF) != 0;
    if (base == VT_DISPATCH) {
        IDispatch* dispatch = byRef ? *arg.ppdispVal : arg.pdispVal;
        // An IDispatch is already an IUnknown, so no QueryInterface is needed.
        out = vt == VT_DISPATCH ? CComVariant(dispatch)
                                : CComVariant(static_cast<IUnknown*>(dispatch));
        return S_OK;
    }
    IUnknown* object = byRef ? *arg.ppunkVal : arg.punkVal;
    if (vt == VT_UNKNOWN) {
        out = CComVariant(object);
        return S_OK;
    }
    // IUnknown to IDispatch needs QueryInterface; a null object passes through as a null IDispatch
    // instead of failing.
    CComPtr<IDispatch> dispatch;
    if (object != nullptr &&
        FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
        return DISP_E_TYPEMISMATCH;
    }
    out = CComVariant(dispatch.p);
    return S_OK;
}

// Converts an [in] argument to the declared type `vt` into `out`.
HRESULT Coerce(const VARIANT& arg, VARTYPE vt, CComVariant& out) noexcept {
    if (vt == VT_VARIANT) {
        return VariantCopyInd(&out, &arg);
    }
    if (IsObjectType(vt)) {
        return CoerceObject(arg, vt, out);
    }
    // Failures other than overflow become DISP_E_TYPEMISMATCH: text abc for a LONG is a mismatch,
    // while 70000 for a SHORT keeps DISP_E_OVERFLOW.
    const HRESULT hr = VariantChangeType(&out, &arg, 0, vt);
    return hr == DISP_E_OVERFLOW || SUCCEEDED(hr) ? hr : DISP_E_TYPEMISMATCH;
}

// Makes `value` zeroed storage of type `vt` and `slot` a reference to it.
void PrepareStorage(CComVariant& value, VARTYPE vt, VARIANT& slot) noexcept {
    if (vt == VT_VARIANT) {
        slot.vt = VT_BYREF | VT_VARIANT;
        slot.pvarVal = &value;
        return;
    }
    // Zeroing the 8-byte llVal clears every union member these types use, and setting vt lets the
    // CComVariant destructor free a string or object the member stored that is never written back.
    value.llVal = 0;
    value.vt = vt;
    slot.vt = static_cast<VARTYPE>(VT_BYREF | vt);
    slot.byref = &value.llVal;
}

// Moves `value` (of type `vt`) into the caller's reference `target`, freeing what it held.
void WriteBack(CComVariant& value, VARTYPE vt, const VARIANT& target) noexcept {
    // Detach clears the caller's variant and moves the value in.
    if (target.vt == (VT_BYREF | VT_VARIANT)) {
        value.Detach(target.pvarVal);
        return;
    }
    // old carries the caller's previous string or object so VariantClear frees it once the new one
    // is stored; for scalars it has nothing to free.
    VARIANT old{};
    old.vt = vt;
    old.byref = nullptr;
    switch (vt) {
    case VT_I2:
        *target.piVal = value.iVal;
        break;
    case VT_BOOL:
        *target.pboolVal = value.boolVal;
        break;
    case VT_I4:
        *target.plVal = value.lVal;
        break;
    case VT_R8:
        *target.pdblVal = value.dblVal;
        break;
    case VT_BSTR:
        old.bstrVal = *target.pbstrVal;
        *target.pbstrVal = value.bstrVal;
        break;
    case VT_UNKNOWN:
        old.punkVal = *target.ppunkVal;
        *target.ppunkVal = value.punkVal;
        break;
    case VT_DISPATCH:
        old.pdispVal = *target.ppdispVal;
        *target.ppdispVal = value.pdispVal;
        break;
    default:
        return;
    }
    VariantClear(&old);
    // The caller now owns the value, so dropping the type keeps the destructor from freeing it.
    value.vt = VT_EMPTY;
}

BSTR TakeString(HRESULT (IErrorInfo::*get)(BSTR*), IErrorInfo& info) noexcept {
    BSTR text = nullptr;
    return SUCCEEDED((info.*get)(&text)) ? text : nullptr;
}

// The answer to a failed member: DISP_E_EXCEPTION with the thread's error information in
// `exception`, or the member's own HRESULT when the caller gave no exception record.
HRESULT Failure(HRESULT hr, EXCEPINFO* exception) noexcept {
    if (exception == nullptr) {
        return hr;
    }
    *exception = EXCEPINFO{};
    exception->scode = hr;
    CComPtr<IErrorInfo> info;
    // GetErrorInfo hands over and clears the thread's error; when none is set only scode is
    // filled.
    if (GetErrorInfo(0, &info) == S_OK && info) {
        exception->bstrSource = TakeString(&IErrorInfo::GetSource, *info);
        exception->bstrDescription = TakeString(&IErrorInfo::GetDescription, *info);
        exception->bstrHelpFile = TakeString(&IErrorInfo::GetHelpFile, *info);
        info->GetHelpContext(&exception->dwHelpContext);
    }
    return DISP_E_EXCEPTION;
}

// Makes `description` the thread's current error, for failures the member did not report.
void SetError(const std::string& source, const std::string& description) noexcept {
    CComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(&create))) {
        return;
    }
    const std::u16string source16 = Utf8ToUtf16(source);
    const std::u16string description16 = Utf8ToUtf16(description);
    create->SetSource(source16.c_str());
    create->SetDescription(description16.c_str());
    CComPtr<IErrorInfo> info;
    if (SUCCEEDED(create.QueryInterface(&info.p))) {
        SetErrorInfo(0, info);
    }
}

} // namespace

// Each binding must carry the owner tag given here, so a table written for another class, whose
// thunks would cast object to that class, is refused.
Dispatcher::Dispatcher(const InterfaceDesc& iface, std::span<const DispatchBinding> bindings,
                       void* object, const void* owner)
    : iface_(iface), bindings_(bindings), object_(object) {
    for (const DispatchBinding& binding : bindings_) {
        if (binding.owner != owner) {
            throw std::logic_error("the binding table of " + iface.name +
                                   " binds functions of another class");
        }
    }
}

// The first name is the member and each later name a parameter of it, answered with its zero-based
// position: if member 6 has parameters a and b, names for it and b give 6 and 1. Unmatched names
// get DISPID_UNKNOWN while the rest are still filled, and the result is then DISP_E_UNKNOWNNAME.
HRESULT Dispatcher::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const noexcept {
    if (count == 0) {
        return S_OK;
    }
    if (names == nullptr || ids == nullptr) {
        return E_INVALIDARG;
    }
    try {
        const auto text = [&](UINT i) {
            return names[i] != nullptr ? Utf16ToUtf8(names[i]) : std::string();
        };
        HRESULT hr = S_OK;
        ids[0] = iface_.IdOf(text(0));
        if (ids[0] == DISPID_UNKNOWN) {
            hr = DISP_E_UNKNOWNNAME;
        }
        for (UINT i = 1; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            const std::string paramName = text(i);
            for (const MemberDesc& member : iface_.members) {
                // Only members with the first name's id are searched, and the first one naming the
                // parameter wins.
                if (member.id != ids[0] || ids[0] == DISPID_UNKNOWN || ids[i] != DISPID_UNKNOWN) {
                    continue;
                }
                for (std::size_t p = 0; p < member.params.size(); ++p) {
                    if (SameName(member.params[p].name, paramName)) {
                        ids[i] = static_cast<DISPID>(p);
                        break;
                    }
                }
            }
            if (ids[i] == DISPID_UNKNOWN) {
                hr = DISP_E_UNKNOWNNAME;
            }
        }
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

const MemberDesc* Dispatcher::FindMember(DISPID id, WORD flags) const noexcept {
    // Any put flag selects the put member and never a getter or method, even when get flags are
    // also set.
    if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
        const MemberDesc* put = iface_.Find(id, MemberKind::PropPut);
        // A put by reference only assigns objects.
        if (put != nullptr && (flags & DISPATCH_PROPERTYPUT) == 0 &&
            !IsObjectType(put->params.back().type.ValueType())) {
            return nullptr;
        }
        return put;
    }
    const MemberDesc* member = nullptr;
    // With both method and get flags, the method is tried first, then the getter.
    if ((flags & DISPATCH_METHOD) != 0) {
        member = iface_.Find(id, MemberKind::Method);
    }
    if (member == nullptr && (flags & DISPATCH_PROPERTYGET) != 0) {
        member = iface_.Find(id, MemberKind::PropGet);
    }
    return member;
}

HRESULT Dispatcher::Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError) const noexcept {
    // Result is initialised before any check, so it is defined on every return.
    if (result != nullptr) {
        VariantInit(result);
    }
    // More named than total arguments would wrap the unsigned positional count in Call.
    if (params == nullptr || (params->cArgs > 0 && params->rgvarg == nullptr) ||
        params->cNamedArgs > params->cArgs ||
        (params->cNamedArgs > 0 && params->rgdispidNamedArgs == nullptr)) {
        return E_INVALIDARG;
    }
    const MemberDesc* member = FindMember(id, flags);
    if (member == nullptr) {
        return DISP_E_MEMBERNOTFOUND;
    }
    try {
        return Call(*member, *params, result, exception, argError);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT Dispatcher::Call(const MemberDesc& member, DISPPARAMS& params, VARIANT* result,
                         EXCEPINFO* exception, UINT* argError) const {
    const auto fail = [&](HRESULT hr, UINT argument) {
        if (argError != nullptr) {
            *argError = argument;
        }
        return hr;
    };
    const std::size_t argCount = member.ArgumentCount();
    // The count must match exactly; no parameter can be left out.
    if (params.cArgs != argCount) {
        return DISP_E_BADPARAMCOUNT;
    }

    // Which entry of rgvarg (last argument first, named ones in front) feeds each parameter.
    std::vector<UINT> argOf(member.params.size(), kNoArgument);
    // Positional arguments sit reversed after the named ones: with three arguments, one named,
    // parameter 0 reads rgvarg[2], parameter 1 reads rgvarg[1], and rgvarg[0] goes to the
    // parameter its DISPID names.
    const UINT positional = params.cArgs - params.cNamedArgs;
    for (UINT p = 0; p < positional; ++p) {
        argOf[p] = params.cArgs - 1 - p;
    }
    for (UINT k = 0; k < params.cNamedArgs; ++k) {
        const DISPID name = params.rgdispidNamedArgs[k];
        std::size_t p = argCount;
        // DISPID_PROPERTYPUT names a put's assigned value, its last argument; another negative
        // DISPID, a position past the end or one already taken is reported against that named
        // argument.
        if (name == DISPID_PROPERTYPUT && member.kind == MemberKind::PropPut) {
            p = argCount - 1;
        } else if (name >= 0) {
            p = static_cast<std::size_t>(name);
        }
        if (p >= argCount || argOf[p] != kNoArgument) {
            return fail(DISP_E_PARAMNOTFOUND, k);
        }
        argOf[p] = k;
    }

    // The values the member sees: converted [in] values, and storage for what it writes.
    std::vector<CComVariant> values(member.params.size());
    std::vector<VARIANT> slots(member.params.size());
    for (std::size_t p = 0; p < member.params.size(); ++p) {
        const ParamDesc& param = member.params[p];
        const VARTYPE vt = param.type.ValueType();
        VARIANT& slot = slots[p];
        if (param.IsRetval()) {
            PrepareStorage(values[p], vt, slot);
            continue;
        }
        VARIANT& arg = params.rgvarg[argOf[p]];
        if (IsWrittenBack(param)) {
            // The member writes into local storage, so the caller's reference changes only after
            // success.
            if (arg.vt != (VT_BYREF | vt) && arg.vt != (VT_BYREF | VT_VARIANT)) {
                return fail(DISP_E_TYPEMISMATCH, argOf[p]);
            }
            PrepareStorage(values[p], vt, slot);
        } else if (param.type.indirection > 0) {
            // [in] VARIANT*, the one [in] pointer the library declares: the member may change
            // the caller's variant when it is passed by reference, and a copy otherwise.
            slot.vt = VT_BYREF | VT_VARIANT;
            if (arg.vt == (VT_BYREF | VT_VARIANT)) {
                slot.pvarVal = arg.pvarVal;
            } else {
                const HRESULT hr = VariantCopyInd(&values[p], &arg);
                if (FAILED(hr)) {
                    return fail(hr, argOf[p]);
                }
                slot.pvarVal = &values[p];
            }
        } else {
            const HRESULT hr = Coerce(arg, vt, values[p]);
            if (FAILED(hr)) {
                return fail(hr, argOf[p]);
            }
            // A bitwise copy: the member reads the value while values keeps ownership and frees it
            // on return.
            slot = values[p];
        }
    }

    // Clears stale error information so Failure reports only what this call sets.
    SetErrorInfo(0, nullptr);
    const DispatchBinding* binding = FindBinding(bindings_, member.id, member.kind);
    if (binding == nullptr) {
        SetError(iface_.name, iface_.name + "::" + member.name + " has no implementation");
        return Failure(E_NOTIMPL, exception);
    }
    HRESULT hr = S_OK;
    // Exceptions from the bound function become failing HRESULTs with a description, reported like
    // a member's own failure.
    try {
        hr = binding->call(object_, slots.data());
    } catch (const std::bad_alloc&) {
        SetError(iface_.name, "out of memory in " + member.name);
        hr = E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        SetError(iface_.name, error.what());
        hr = E_UNEXPECTED;
    } catch (...) {
        SetError(iface_.name, "unexpected failure in " + member.name);
        hr = E_UNEXPECTED;
    }
    if (FAILED(hr)) {
        return Failure(hr, exception);
    }

    // Reached only after success: the retval moves into result, or is freed with values when
    // result is null, and written parameters go through the caller's references.
    for (std::size_t p = 0; p < member.params.size(); ++p) {
        const ParamDesc& param = member.params[p];
        if (param.IsRetval() && result != nullptr) {
            values[p].Detach(result);
        } else if (IsWrittenBack(param)) {
            WriteBack(values[p], param.type.ValueType(), params.rgvarg[argOf[p]]);
        }
    }
    return hr;
}
