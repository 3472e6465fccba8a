// The error a native function of the script host raises: the kind of script error it becomes
// (Error, TypeError, RangeError), its message (UTF-8), and for a failed call on an object the
// HRESULT, which the script reads as the error's `hresult` property.
#pragma once

#include "platform/com/HResult.h"

#include <optional>
#include <stdexcept>
#include <string>

class JsError : public std::runtime_error {
public:
    enum class Kind { Error, Type, Range };

    JsError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    JsError(const std::string& message, HRESULT hr)
        : std::runtime_error(message), kind_(Kind::Error), hresult_(hr) {}

    // An error for a failed call: the description of the calling thread's error information
    // when the object set one (the information is taken), else `what` and the code in hex.
    static JsError FromHResult(HRESULT hr, const std::string& what);
    // "0x80020006" and, for the codes a script meets most, a few words on what it means.
    static std::string HexText(HRESULT hr);

    Kind ErrorKind() const noexcept { return kind_; }
    const std::optional<HRESULT>& HResult() const noexcept { return hresult_; }

private:
    Kind kind_;
    std::optional<HRESULT> hresult_;
};
