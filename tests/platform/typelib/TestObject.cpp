/*
 * A reference-counted IDispatch for tests that offers no type information and no members. It
 * answers IUnknown in every case and IDispatch only when constructed dispatchable, so the same
 * class can stand in for a plain IUnknown.
 */
#include "tests/platform/typelib/TestObject.h"

HRESULT TestObject::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || (dispatchable_ && iid == IID_IDispatch)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TestObject::Release() {
    const ULONG left = --references_;
    // The count starts at 1, so the creator's single Release frees the object. The result is kept
    // in a local because the member is gone after the delete.
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT TestObject::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

HRESULT TestObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT TestObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT TestObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}
