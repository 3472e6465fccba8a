/*
 * Decides from an object's type information whether a dispatch method hands a value back through
 * its last argument, and if so how many arguments come before it. GivenBefore reads the object's
 * first type info and walks its function descriptions to the one whose member id matches and whose
 * invoke kind is INVOKE_FUNC. ArgumentsBeforeOut then requires that the method has no result of
 * its own and ends in a written pointer. Every failure along the way gives -1.
 */
#include "apps/orrel/JsOutArgument.h"

#include "platform/com/TypeInfo.h"

namespace {

// A declared result of void or HRESULT leaves the method no value of its own to return, so its
// last argument may stand in for one.
bool GivesNoResult(const FUNCDESC& func) {
    const VARTYPE result = func.elemdescFunc.tdesc.vt;
    return result == VT_VOID || result == VT_HRESULT;
}

// A pointer the method writes through: an [out] value, or a VARIANT* (which a method may
// fill when the caller passes it by reference).
bool IsWrittenPointer(const ELEMDESC& param) {
    const TYPEDESC& type = param.tdesc;
    if (type.vt != VT_PTR || type.lptdesc == nullptr) {
        return false;
    }
    const USHORT flags = param.paramdesc.wParamFlags;
    // A [retval] pointer is already the call's result, so it never counts as an extra written
    // argument.
    if ((flags & PARAMFLAG_FRETVAL) != 0) {
        return false;
    }
    return (flags & PARAMFLAG_FOUT) != 0 || type.lptdesc->vt == VT_VARIANT;
}

int ArgumentsBeforeOut(const FUNCDESC& func) {
    if (func.cParams < 1 || !GivesNoResult(func) ||
        !IsWrittenPointer(func.lprgelemdescParam[func.cParams - 1])) {
        return -1;
    }
    return func.cParams - 1;
}

} // namespace

int JsOutArgument::GivenBefore(IDispatch& object, DISPID id) {
    UINT count = 0;
    if (FAILED(object.GetTypeInfoCount(&count)) || count == 0) {
        return -1;
    }
    CComPtr<ITypeInfo> info;
    if (FAILED(object.GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)) || !info) {
        return -1;
    }
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr)) || attr == nullptr) {
        return -1;
    }
    const UINT functions = attr->cFuncs;
    // The count is copied before the TYPEATTR is released, so the loop reads no released memory.
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < functions; ++i) {
        FUNCDESC* func = nullptr;
        if (FAILED(info->GetFuncDesc(i, &func)) || func == nullptr) {
            continue;
        }
        // The first description with this member id and INVOKE_FUNC decides the answer; a property
        // accessor sharing the id is passed over.
        const bool method = func->memid == id && func->invkind == INVOKE_FUNC;
        const int given = method ? ArgumentsBeforeOut(*func) : -1;
        info->ReleaseFuncDesc(func);
        if (method) {
            return given;
        }
    }
    return -1;
}
