/*
 * Turns a failed automation call into a script error. FromHResult prefers the description the
 * failing object left in the calling thread's error information. Otherwise it falls back to the
 * caller's label followed by HexText, which formats the code as eight hex digits and adds a short
 * meaning for a few common codes.
 */
#include "apps/orrel/JsError.h"

#include "platform/com/ErrorInfo.h"

#include <array>
#include <cstdio>
#include <utility>

namespace {

constexpr std::array<std::pair<HRESULT, const char*>, 12> kMeanings{{
    {E_NOTIMPL, "not implemented"},
    {E_NOINTERFACE, "interface not supported"},
    {E_FAIL, "unspecified failure"},
    {E_INVALIDARG, "invalid argument"},
    {E_OUTOFMEMORY, "out of memory"},
    {E_UNEXPECTED, "unexpected failure"},
    {DISP_E_MEMBERNOTFOUND, "member not found"},
    {DISP_E_TYPEMISMATCH, "type mismatch"},
    {DISP_E_UNKNOWNNAME, "unknown name"},
    {DISP_E_OVERFLOW, "overflow"},
    {DISP_E_BADPARAMCOUNT, "wrong number of arguments"},
    {DISP_E_PARAMNOTOPTIONAL, "argument not optional"},
}};

} // namespace

std::string JsError::HexText(HRESULT hr) {
    char hex[16];
    // The cast makes a failure code, which is negative as an HRESULT, print as its eight-digit bit
    // pattern instead of with a minus sign.
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(hr));
    std::string text = hex;
    // A linear scan of the twelve pairs; a code not in the table gets the hex text alone.
    for (const auto& [code, meaning] : kMeanings) {
        if (code == hr) {
            text += std::string(" (") + meaning + ")";
        }
    }
    return text;
}

JsError JsError::FromHResult(HRESULT hr, const std::string& what) {
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        CComBSTR description;
        // An empty description is treated like no error information, so the label and hex text are
        // used instead.
        if (SUCCEEDED(info->GetDescription(&description)) && !description.IsEmpty()) {
            return JsError(description.ToUtf8(), hr);
        }
    }
    return JsError(what + ": " + HexText(hr), hr);
}
