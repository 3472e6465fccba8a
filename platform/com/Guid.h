// GUID, IID and CLSID: 128-bit identifiers, printed and parsed in the braced registry form
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
#pragma once

#include "platform/com/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

struct GUID {
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {};

    // The braced, upper-case form.
    std::string ToString() const;
    // Accepts the braced form (or the same without braces), in either case.
    static std::optional<GUID> Parse(std::string_view text) noexcept;

    friend bool operator==(const GUID& a, const GUID& b) noexcept;
    friend bool operator<(const GUID& a, const GUID& b) noexcept;
};

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};
