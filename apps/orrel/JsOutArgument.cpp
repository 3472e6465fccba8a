#include "apps/orrel/JsOutArgument.h"

#include "platform/com/TypeInfo.h"

namespace {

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
    if ((flags & PARAMFLAG_FRETVAL) != 0) {
        return false;
    }
    return (flags & PARAMFLAG_FOUT) != 0 || type.lptdesc->vt == VT_VARIANT;
}

bool HandsBackLast(const FUNCDESC& func, UINT given) {
    if (func.cParams < 1 || given + 1 != static_cast<UINT>(func.cParams) || !GivesNoResult(func)) {
        return false;
    }
    return IsWrittenPointer(func.lprgelemdescParam[func.cParams - 1]);
}

} // namespace

bool JsOutArgument::Appended(IDispatch& object, DISPID id, UINT given) {
    UINT count = 0;
    if (FAILED(object.GetTypeInfoCount(&count)) || count == 0) {
        return false;
    }
    CComPtr<ITypeInfo> info;
    if (FAILED(object.GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)) || !info) {
        return false;
    }
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr)) || attr == nullptr) {
        return false;
    }
    const UINT functions = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < functions; ++i) {
        FUNCDESC* func = nullptr;
        if (FAILED(info->GetFuncDesc(i, &func)) || func == nullptr) {
            continue;
        }
        const bool method = func->memid == id && func->invkind == INVOKE_FUNC;
        const bool appended = method && HandsBackLast(*func, given);
        info->ReleaseFuncDesc(func);
        if (method) {
            return appended;
        }
    }
    return false;
}
