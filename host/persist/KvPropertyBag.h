// KvPropertyBag: an IPropertyBag over the named values of a property bag file (the text of
// KvPropertyBagText), in memory. A host saves a control into a new bag and writes the bag
// to a file; it reads a file into a bag and loads the control from it. Read converts to the
// type the caller asks for (VariantChangeType) and reports failures to the error log with
// the line of the file.
#pragma once

#include "host/files/KvInputFile.h"
#include "host/persist/KvPropertyBagText.h"
#include "platform/com/Persist.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// Answered by KvPropertyBag's QueryInterface with the object itself, so that the walkers
// can tell a bag of ours (whose every entry must belong to the control) from a host's.
inline constexpr IID IID_KvPropertyBag{
    0x6f72b001u, 0x5e11u, 0x4b0au, {0x9c, 0x3d, 0x21, 0x7e, 0x44, 0x90, 0xa1, 0x01}};

class KvPropertyBag final : public IPropertyBag {
public:
    // A new empty bag (one reference).
    static HRESULT Create(IPropertyBag** out) noexcept;
    // A bag holding the entries of a property bag file's text; a malformed text gives no
    // bag, a failing HRESULT and error information naming the line.
    static HRESULT FromText(std::string_view text, IPropertyBag** out) noexcept;
    // The bag of a property bag file: only a regular file of at most `limit` bytes is read
    // (KvInputFile); a refused one answers as KvSetFileRefusalInfo says.
    static HRESULT LoadFile(const std::string& path, IPropertyBag** out,
                            std::uint64_t limit = KvInputFile::kSavedLimit) noexcept;
    // Our bag behind `bag`, or null for any other bag.
    static KvPropertyBag* FromInterface(IPropertyBag* bag) noexcept;

    // The file's text for the entries, in the order they were first written or read.
    std::string ToText() const;
    // Writes the text to `path` through a file beside it, so a failure leaves the old file.
    HRESULT SaveFile(const std::string& path) const noexcept;

    // The entries with the lines they stand on (written entries count on from the last).
    const std::vector<KvPropertyBagText::Line>& Lines() const noexcept { return entries_; }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    // Replaces the value of an entry already there, or adds one at the end. E_INVALIDARG for
    // a name that is not a plain identifier or a value with no stored form.
    HRESULT Write(LPCOLESTR name, VARIANT* value) override;

private:
    KvPropertyBag() = default;
    ~KvPropertyBag() = default;

    KvPropertyBagText::Line* Find(std::u16string_view name);

    std::atomic<ULONG> refs_{1};
    std::vector<KvPropertyBagText::Line> entries_;
};
