// BSTR, the automation string: UTF-16 characters preceded by their length in bytes (32 bits)
// and followed by a 0 character, so a BSTR is both counted (it may hold 0 characters) and
// usable where a terminated string is expected. A null BSTR means the empty string.
// Also: conversions between BSTR and UTF-8 text, and CComBSTR, the owning wrapper.
#pragma once

#include "platform/com/HResult.h"
#include "platform/com/WinTypes.h"

#include <compare>
#include <string>
#include <string_view>

using BSTR = OLECHAR*;

// A new BSTR with the characters of `text` up to its terminating 0; null for a null `text`
// or when memory runs out.
BSTR SysAllocString(LPCOLESTR text) noexcept;
// A new BSTR of `length` characters copied from `text` (0 characters included), or left
// zero-filled when `text` is null.
BSTR SysAllocStringLen(LPCOLESTR text, UINT length) noexcept;
// A new BSTR of `byteLength` bytes copied from `bytes` (or zero-filled when null).
BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength) noexcept;
// Replaces *target by a copy of `text`; FALSE (and *target untouched) when memory runs out.
BOOL SysReAllocString(BSTR* target, LPCOLESTR text) noexcept;
BOOL SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length) noexcept;
void SysFreeString(BSTR text) noexcept;
// Characters, without the terminating 0; 0 for a null BSTR.
UINT SysStringLen(BSTR text) noexcept;
UINT SysStringByteLen(BSTR text) noexcept;

// UTF-8 and UTF-16 conversions. Malformed input (a broken or overlong UTF-8 sequence, a lone
// surrogate) becomes U+FFFD, one per maximal bad part, so conversion never fails.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// A new BSTR holding `text`; null only when memory runs out.
BSTR BstrFromUtf8(std::string_view text) noexcept;
std::string BstrToUtf8(BSTR text);
// The characters of a BSTR, embedded zeros included; empty for null.
std::u16string_view BstrView(BSTR text) noexcept;

// Owns one BSTR. Null and "" are both the empty string, and compare equal.
class CComBSTR {
public:
    CComBSTR() noexcept = default;
    CComBSTR(std::nullptr_t) noexcept {}
    CComBSTR(LPCOLESTR text);
    CComBSTR(UINT length, LPCOLESTR text);
    CComBSTR(std::u16string_view text);
    CComBSTR(const CComBSTR& other);
    CComBSTR(CComBSTR&& other) noexcept;
    ~CComBSTR();

    static CComBSTR FromUtf8(std::string_view text);

    CComBSTR& operator=(const CComBSTR& other);
    CComBSTR& operator=(CComBSTR&& other) noexcept;
    CComBSTR& operator=(LPCOLESTR text);

    operator BSTR() const noexcept { return m_str; }
    // The address for an out parameter: the string held before is freed first.
    BSTR* operator&() noexcept;

    UINT Length() const noexcept { return SysStringLen(m_str); }
    UINT ByteLength() const noexcept { return SysStringByteLen(m_str); }
    bool IsEmpty() const noexcept { return Length() == 0; }
    std::u16string_view View() const noexcept { return BstrView(m_str); }
    std::string ToUtf8() const { return BstrToUtf8(m_str); }

    // Takes over a BSTR the caller owns.
    void Attach(BSTR text) noexcept;
    // Hands the BSTR over to the caller.
    BSTR Detach() noexcept;
    // A new copy for the caller to own.
    BSTR Copy() const noexcept;
    HRESULT CopyTo(BSTR* out) const noexcept;
    void Empty() noexcept;

    HRESULT Append(std::u16string_view text) noexcept;
    HRESULT Append(const CComBSTR& text) noexcept { return Append(text.View()); }
    HRESULT Append(LPCOLESTR text) noexcept {
        return Append(text == nullptr ? std::u16string_view() : std::u16string_view(text));
    }
    HRESULT AppendUtf8(std::string_view text);

    friend bool operator==(const CComBSTR& a, const CComBSTR& b) noexcept {
        return a.View() == b.View();
    }
    friend bool operator==(const CComBSTR& a, std::u16string_view b) noexcept {
        return a.View() == b;
    }
    // A terminated string compares up to its 0; null is the empty string.
    friend bool operator==(const CComBSTR& a, LPCOLESTR b) noexcept {
        return a.View() == (b == nullptr ? std::u16string_view() : std::u16string_view(b));
    }
    friend std::strong_ordering operator<=>(const CComBSTR& a, const CComBSTR& b) noexcept {
        return a.View() <=> b.View();
    }

    BSTR m_str = nullptr;
};
