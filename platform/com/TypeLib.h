// ITypeLib, a type library as automation clients read it: its attributes (TLIBATTR), its
// types by index or by GUID, their documentation, and lookup of names across the library.
#pragma once

#include "platform/com/TypeInfo.h"

enum SYSKIND {
    SYS_WIN16 = 0,
    SYS_WIN32 = 1,
    SYS_MAC = 2,
    SYS_WIN64 = 3,
};

inline constexpr WORD LIBFLAG_FRESTRICTED = 0x1;
inline constexpr WORD LIBFLAG_FCONTROL = 0x2;
inline constexpr WORD LIBFLAG_FHIDDEN = 0x4;
inline constexpr WORD LIBFLAG_FHASDISKIMAGE = 0x8;

struct TLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
};

struct ITypeLib : IUnknown {
    static constexpr const IID& kIid = IID_ITypeLib;

    // How many types the library holds (not an HRESULT).
    virtual UINT GetTypeInfoCount() = 0;
    virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** info) = 0;
    virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) = 0;
    virtual HRESULT GetTypeInfoOfGuid(REFIID guid, ITypeInfo** info) = 0;
    // Given back with ReleaseTLibAttr.
    virtual HRESULT GetLibAttr(TLIBATTR** attr) = 0;
    virtual HRESULT GetTypeComp(ITypeComp** comp) = 0;
    // The documentation of type `index`, or of the library itself for index -1. Any of the
    // out pointers may be null.
    virtual HRESULT GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext,
                                     BSTR* helpFile) = 0;
    // Whether the library declares `name` (a type, member, parameter or constant); when it
    // does, `name` is rewritten with the library's spelling. `hash` may be 0.
    virtual HRESULT IsName(LPOLESTR name, ULONG hash, BOOL* found) = 0;
    // Up to *found types that declare `name`, with the member id it names in each
    // (MEMBERID_NIL for the type itself); *found is set to how many were written.
    virtual HRESULT FindName(LPOLESTR name, ULONG hash, ITypeInfo** infos, MEMBERID* ids,
                             USHORT* found) = 0;
    virtual void ReleaseTLibAttr(TLIBATTR* attr) = 0;

protected:
    ~ITypeLib() = default;
};
