// IProvideClassInfo and IProvideClassInfo2: how an object tells a host which class of its
// type library it is, and which interface it fires its events through, so the host can read
// both without knowing the object beforehand.
#pragma once

#include "platform/com/TypeInfo.h"

// What GetGUID is asked for.
inline constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct IProvideClassInfo : IUnknown {
    static constexpr const IID& kIid = IID_IProvideClassInfo;

    // The type information of the object's class (TKIND_COCLASS).
    virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;

protected:
    ~IProvideClassInfo() = default;
};

struct IProvideClassInfo2 : IProvideClassInfo {
    static constexpr const IID& kIid = IID_IProvideClassInfo2;

    // For GUIDKIND_DEFAULT_SOURCE_DISP_IID: the IID of the class's default source interface.
    virtual HRESULT GetGUID(DWORD kind, GUID* guid) = 0;

protected:
    ~IProvideClassInfo2() = default;
};
