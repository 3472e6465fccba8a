/*
 * Stores each BSTR in one malloc block: a 32-bit byte count, then the characters, then zero bytes,
 * with the BSTR pointing just past the count. Every allocation goes through allocBytes, and the
 * length functions read the count back, so embedded zeros survive. The UTF-8 and UTF-16 converters
 * handle one code point at a time and put U+FFFD in place of bad input instead of failing.
 * CComBSTR builds on these functions, turning a failed allocation into std::bad_alloc in its
 * constructors and into E_OUTOFMEMORY in CopyTo and Append.
 */
#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace {

// The byte length sits just before the characters.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);
// The largest byte length that still fits the prefix with room for the terminator.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max() - 2 * kPrefix;
constexpr char32_t kReplacement = 0xFFFD;

// Lengths above kMaxBytes give null, so the 32-bit count cannot wrap. A null `bytes` gives zeroed
// characters, which SysAllocStringLen(nullptr, n) and Append rely on.
BSTR allocBytes(const void* bytes, std::size_t byteLength) noexcept {
    if (byteLength > kMaxBytes) {
        return nullptr;
    }
    // Room for the prefix, the bytes and a whole 0 character even after an odd byte count.
    auto* block = static_cast<char*>(std::malloc(kPrefix + byteLength + sizeof(OLECHAR) + 1));
    if (block == nullptr) {
        return nullptr;
    }
    const auto stored = static_cast<std::uint32_t>(byteLength);
    std::memcpy(block, &stored, kPrefix);
    char* chars = block + kPrefix;
    if (bytes != nullptr) {
        std::memcpy(chars, bytes, byteLength);
    } else {
        std::memset(chars, 0, byteLength);
    }
    // Three bytes are cleared so that the terminator is whole for odd counts: with byteLength 3,
    // bytes 3 to 5 are zero and the OLECHAR at byte offset 4 is 0.
    std::memset(chars + byteLength, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(chars);
}

// Steps back over the count to the address malloc returned; this holds only for a BSTR made by
// allocBytes.
char* blockOf(BSTR text) noexcept {
    return reinterpret_cast<char*>(text) - kPrefix;
}

// `text` must be non-null and terminated; the count is in OLECHARs, not bytes.
std::size_t terminatedLength(LPCOLESTR text) noexcept {
    std::size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

// From U+10000 up, a code point becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which
// gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// The range picks 1 to 4 bytes; U+00E9 is below 0x800, so it becomes 0xC0|0x03 = 0xC3 followed by
// 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    auto put = [&out](char32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | c >> 6);
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | c >> 12);
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | c >> 18);
        put(0x80 | (c >> 12 & 0x3F));
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[pos], advancing pos. A malformed sequence yields
// U+FFFD and consumes only its longest valid-looking start (at least one byte), so the
// next character after the damage is still read.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    // The caller makes sure pos < text.size(). The lead byte is always consumed, so the loop in
    // Utf8ToUtf16 always advances.
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) {
        return lead;
    }
    std::size_t extra = 0;
    char32_t c = 0;
    // The allowed range of the second byte rules out overlong forms, surrogates and values
    // past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, so they fall to the
    // replacement branch, as do stray continuation bytes and leads above 0xF4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0Fu;
        // After E0 the next byte must be A0 or more, which rules out overlong forms; after ED it
        // must be at most 9F, which keeps U+D800 to U+DFFF out.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07u;
        // After F0 the next byte must be 90 or more, which rules out overlong forms; after F4 it
        // must be at most 8F, which keeps the result at or below U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return kReplacement;
    }
    for (std::size_t i = 0; i < extra; ++i) {
        if (pos >= text.size()) {
            return kReplacement;
        }
        const auto byte = static_cast<unsigned char>(text[pos]);
        // A bad continuation byte is not consumed, so it is read again as the next lead: E2 41
        // gives U+FFFD and then 'A'.
        if (byte < low || byte > high) {
            return kReplacement;
        }
        // Only the second byte has a narrowed range; every later one is 80 to BF.
        low = 0x80;
        high = 0xBF;
        // E2 82 AC: c starts at 0x02, becomes 0x02<<6|0x02 = 0x82, then 0x82<<6|0x2C = 0x20AC.
        c = c << 6 | (byte & 0x3Fu);
        ++pos;
    }
    return c;
}

} // namespace

BSTR SysAllocString(LPCOLESTR text) noexcept {
    if (text == nullptr) {
        return nullptr;
    }
    return allocBytes(text, terminatedLength(text) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) noexcept {
    // Widening to size_t before multiplying keeps length * 2 from wrapping in UINT; lengths that
    // are too large then fail in allocBytes.
    return allocBytes(text, std::size_t{length} * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength) noexcept {
    return allocBytes(bytes, byteLength);
}

BOOL SysReAllocString(BSTR* target, LPCOLESTR text) noexcept {
    if (target == nullptr) {
        return FALSE;
    }
    // A null `text` gives an allocated empty BSTR, not null.
    return SysReAllocStringLen(target, text,
                               text == nullptr ? 0 : static_cast<UINT>(terminatedLength(text)));
}

BOOL SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length) noexcept {
    if (target == nullptr) {
        return FALSE;
    }
    // Allocated before the old one goes, since `text` may point into it.
    BSTR fresh = SysAllocStringLen(text, length);
    if (fresh == nullptr) {
        return FALSE;
    }
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

void SysFreeString(BSTR text) noexcept {
    if (text != nullptr) {
        std::free(blockOf(text));
    }
}

UINT SysStringByteLen(BSTR text) noexcept {
    if (text == nullptr) {
        return 0;
    }
    std::uint32_t bytes = 0;
    // The count is copied out with memcpy instead of being read through a cast of the char block.
    std::memcpy(&bytes, blockOf(text), kPrefix);
    return bytes;
}

UINT SysStringLen(BSTR text) noexcept {
    // An odd byte count from SysAllocStringByteLen rounds down: 5 bytes are 2 characters.
    return SysStringByteLen(text) / static_cast<UINT>(sizeof(OLECHAR));
}

std::u16string_view BstrView(BSTR text) noexcept {
    if (text == nullptr) {
        return {};
    }
    return {text, SysStringLen(text)};
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // One unit per input byte is the most that can be needed: each bad byte or sequence of up to 3
    // bytes gives one unit, and a 4-byte sequence gives two.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        appendUtf16(out, decodeUtf8(text, pos));
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        char32_t c = unit;
        // Only a high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 +
        // 0x3D*0x400 + 0x200 = U+1F600, and the second unit is skipped.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + (char32_t{unit} - 0xD800) * 0x400 + (char32_t{text[i + 1]} - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

BSTR BstrFromUtf8(std::string_view text) noexcept {
    // A bad_alloc from the conversion is caught, so this noexcept function reports it as null.
    try {
        const std::u16string wide = Utf8ToUtf16(text);
        // This is checked before the cast to UINT, so a result that is too long is refused rather
        // than cut short.
        if (wide.size() > kMaxBytes / sizeof(OLECHAR)) {
            return nullptr;
        }
        return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::string BstrToUtf8(BSTR text) {
    return Utf16ToUtf8(BstrView(text));
}

// CComBSTR

CComBSTR::CComBSTR(LPCOLESTR text) : m_str(SysAllocString(text)) {
    // A null `text` is a valid empty string held as null; only a failed allocation for a non-null
    // `text` throws.
    if (text != nullptr && m_str == nullptr) {
        throw std::bad_alloc();
    }
}

// Even a length of 0 allocates, so a null m_str here can only mean the allocation failed.
CComBSTR::CComBSTR(UINT length, LPCOLESTR text) : m_str(SysAllocStringLen(text, length)) {
    if (m_str == nullptr) {
        throw std::bad_alloc();
    }
}

// Unlike the LPCOLESTR constructor, an empty view still allocates an empty BSTR that is not null.
CComBSTR::CComBSTR(std::u16string_view text) {
    if (text.size() > kMaxBytes / sizeof(OLECHAR)) {
        throw std::bad_alloc();
    }
    m_str = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (m_str == nullptr) {
        throw std::bad_alloc();
    }
}

CComBSTR::CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {
    if (other.m_str != nullptr && m_str == nullptr) {
        throw std::bad_alloc();
    }
}

CComBSTR::CComBSTR(CComBSTR&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}

CComBSTR::~CComBSTR() {
    SysFreeString(m_str);
}

CComBSTR CComBSTR::FromUtf8(std::string_view text) {
    return CComBSTR(std::u16string_view(Utf8ToUtf16(text)));
}

// The copy is made before m_str changes, so a throw leaves this string intact, and the old string
// is freed by the copy's destructor.
CComBSTR& CComBSTR::operator=(const CComBSTR& other) {
    if (this != std::addressof(other)) {
        CComBSTR copy(other);
        std::swap(m_str, copy.m_str);
    }
    return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& other) noexcept {
    if (this != std::addressof(other)) {
        Attach(std::exchange(other.m_str, nullptr));
    }
    return *this;
}

// The copy is made first, so assigning text that points into the held string still works.
CComBSTR& CComBSTR::operator=(LPCOLESTR text) {
    CComBSTR copy(text);
    std::swap(m_str, copy.m_str);
    return *this;
}

BSTR* CComBSTR::operator&() noexcept {
    Empty();
    return &m_str;
}

void CComBSTR::Attach(BSTR text) noexcept {
    // Attaching the pointer already held does nothing, instead of freeing it and then keeping it.
    if (text != m_str) {
        SysFreeString(m_str);
        m_str = text;
    }
}

BSTR CComBSTR::Detach() noexcept {
    return std::exchange(m_str, nullptr);
}

BSTR CComBSTR::Copy() const noexcept {
    if (m_str == nullptr) {
        return nullptr;
    }
    // Copied by byte count, so the copy keeps odd byte counts and embedded zeros.
    return SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), ByteLength());
}

HRESULT CComBSTR::CopyTo(BSTR* out) const noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = Copy();
    // A null source gives a null copy and S_OK; only a failed copy of a non-null string is
    // E_OUTOFMEMORY.
    return m_str != nullptr && *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

void CComBSTR::Empty() noexcept {
    SysFreeString(std::exchange(m_str, nullptr));
}

HRESULT CComBSTR::Append(std::u16string_view text) noexcept {
    const std::size_t length = Length();
    // Written as a subtraction so the sum cannot wrap; `length` is never above the limit, since
    // allocBytes refuses anything larger.
    if (text.size() > kMaxBytes / sizeof(OLECHAR) - length) {
        return E_OUTOFMEMORY;
    }
    // The old string stays alive until Attach, so `text` may view this string's own characters, as
    // in appending a string to itself.
    BSTR joined = SysAllocStringLen(nullptr, static_cast<UINT>(length + text.size()));
    if (joined == nullptr) {
        return E_OUTOFMEMORY;
    }
    if (length != 0) {
        std::memcpy(joined, m_str, length * sizeof(OLECHAR));
    }
    if (!text.empty()) {
        std::memcpy(joined + length, text.data(), text.size() * sizeof(OLECHAR));
    }
    Attach(joined);
    return S_OK;
}

HRESULT CComBSTR::AppendUtf8(std::string_view text) {
    return Append(Utf8ToUtf16(text));
}
