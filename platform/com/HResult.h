// HRESULT: the 32-bit result of every call across the automation boundary, and the codes
// this code base uses.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;

// A success code has the sign bit clear, so S_FALSE (1) succeeds just as S_OK does. A caller that
// must tell S_FALSE apart from S_OK has to compare with S_OK, not use SUCCEEDED.
constexpr bool SUCCEEDED(HRESULT hr) noexcept {
    return hr >= 0;
}
// Every code built below from a pattern with the top bit set is negative, so this check holds for
// it.
constexpr bool FAILED(HRESULT hr) noexcept {
    return hr < 0;
}

// Builds a failing code from its 32-bit pattern.
constexpr HRESULT MakeHResult(std::uint32_t bits) noexcept {
    // The unsigned pattern becomes the signed type by two's-complement conversion, so any pattern
    // at or above 0x80000000 turns negative. For example, 0x80004005 becomes -2147467259, which
    // FAILED reports as a failure.
    return static_cast<HRESULT>(bits);
}

// These are the two success codes defined here; every constant after them is built from a pattern
// with the top bit set.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

// These values cross the automation boundary, so each must keep the exact 32-bit pattern the other
// side compares against; changing one breaks callers that test for it by value.
inline constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003u);
inline constexpr HRESULT E_ABORT = MakeHResult(0x80004004u);
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057u);

inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3u);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHResult(0x80040200u);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeHResult(0x80040201u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHResult(0x80040202u);

// A control's read-only property was set.
inline constexpr HRESULT CTL_E_SETNOTSUPPORTED = MakeHResult(0x800A017Fu);

// Failures of late-bound calls, returned through dispatch, grouped by their shared high bits.
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHResult(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHResult(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = MakeHResult(0x80020007u);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeHResult(0x80020008u);
inline constexpr HRESULT DISP_E_EXCEPTION = MakeHResult(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeHResult(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000Bu);
inline constexpr HRESULT DISP_E_UNKNOWNLCID = MakeHResult(0x8002000Cu);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeHResult(0x8002000Du);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeHResult(0x8002000Fu);

// Type libraries and type information.
inline constexpr HRESULT TYPE_E_WRONGTYPEKIND = MakeHResult(0x8002802Au);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHResult(0x8002802Bu);
inline constexpr HRESULT TYPE_E_BADMODULEKIND = MakeHResult(0x800288BDu);

// Storage and stream failures, which the memory stream uses for bad pointers, full memory and
// unsupported functions.
inline constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHResult(0x80030001u);
inline constexpr HRESULT STG_E_FILENOTFOUND = MakeHResult(0x80030002u);
inline constexpr HRESULT STG_E_PATHNOTFOUND = MakeHResult(0x80030003u);
inline constexpr HRESULT STG_E_ACCESSDENIED = MakeHResult(0x80030005u);
inline constexpr HRESULT STG_E_INSUFFICIENTMEMORY = MakeHResult(0x80030008u);
inline constexpr HRESULT STG_E_INVALIDPOINTER = MakeHResult(0x80030009u);
inline constexpr HRESULT STG_E_WRITEFAULT = MakeHResult(0x8003001Du);
inline constexpr HRESULT STG_E_READFAULT = MakeHResult(0x8003001Eu);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = MakeHResult(0x80030050u);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = MakeHResult(0x80030057u);
inline constexpr HRESULT STG_E_MEDIUMFULL = MakeHResult(0x80030070u);
inline constexpr HRESULT STG_E_INVALIDHEADER = MakeHResult(0x800300FBu);
inline constexpr HRESULT STG_E_INVALIDNAME = MakeHResult(0x800300FCu);
inline constexpr HRESULT STG_E_INVALIDFLAG = MakeHResult(0x800300FFu);
inline constexpr HRESULT STG_E_REVERTED = MakeHResult(0x80030102u);
inline constexpr HRESULT STG_E_CANTSAVE = MakeHResult(0x80030103u);
