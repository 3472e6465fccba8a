// CComControl<T>: the control base of class T. It ties CComControlBase to T's identity (the
// first entry of T's interface map); T, or a class between it and CComControl, makes the
// control's window and draws its picture (CreateControlWindow, DrawControl) and opens its
// property pages (ShowControlProperties). The Impl templates of the OLE control contract
// (IOleObjectImpl<T>, IViewObjectExImpl<T> ...) reach the control through T.
#pragma once

#include "platform/atl/CComControlBase.h"

template <class T>
class CComControl : public CComControlBase {
public:
    explicit CComControl(SIZE natural) : CComControlBase(natural) {}

    IUnknown* ControlUnknown() override { return static_cast<T*>(this)->GetUnknown(); }
};
