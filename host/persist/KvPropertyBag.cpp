/*
 * Keeps a property bag file's entries in memory behind IPropertyBag, so a control can be saved
 * into it and loaded from it. A bag is built empty (Create), from a file's text (FromText) or from
 * a file on disk (LoadFile), and written back with SaveFile; the walkers reach the object itself
 * through FromInterface. Each entry keeps the line it came from, so Read can name that line when
 * it logs a value that cannot be converted. Failures answer an HRESULT with error information set;
 * nothing throws out of the COM methods.
 */
#include "host/persist/KvPropertyBag.h"

#include "host/base/KvError.h"
#include "host/files/KvAtomicFile.h"
#include "host/files/KvFileRefusal.h"
#include "host/files/KvInputFile.h"
#include "host/persist/KvPersistError.h"
#include "host/persist/KvPersistUtf8.h"
#include "platform/com/ErrorInfo.h"

#include <iterator>
#include <new>
#include <sstream>

namespace {

// Does nothing when the caller passed no log. The EXCEPINFO carries a fixed source name, the
// description as a BSTR and the HRESULT, and its strings are freed once AddError returns.
void LogError(IErrorLog* log, LPCOLESTR name, HRESULT hr, const std::string& description) {
    if (log == nullptr) {
        return;
    }
    EXCEPINFO info{};
    info.bstrSource = SysAllocString(u"Orrel");
    info.bstrDescription = BstrFromUtf8(description);
    info.scode = hr;
    log->AddError(name, &info);
    ClearExcepInfo(&info);
}

} // namespace

// The reference count starts at 1, so the bag handed out is owned by the caller with one
// reference.
HRESULT KvPropertyBag::Create(IPropertyBag** out) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = new (std::nothrow) KvPropertyBag();
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// `*out` stays null unless the whole text parses. Parse errors arrive as KvPersistError, whose
// message already names the line, and become the error information of IPropertyBag.
HRESULT KvPropertyBag::FromText(std::string_view text, IPropertyBag** out) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    try {
        std::vector<KvPropertyBagText::Line> lines = KvPropertyBagText::Parse(text);
        auto* bag = new KvPropertyBag();
        bag->entries_ = std::move(lines);
        *out = bag;
        return S_OK;
    } catch (const KvPersistError& error) {
        return KvSetPersistErrorInfo(error.Result(), error.what(), IID_IPropertyBag);
    } catch (const std::bad_alloc&) {
        return KvSetPersistErrorInfo(E_OUTOFMEMORY,
                                     KvPersistError::OutOfMemory("the property bag").what(),
                                     IID_IPropertyBag);
    }
}

// The file is read whole by KvInputFile, which refuses what is not a regular file or is larger
// than `limit`; its refusal is caught below.
HRESULT KvPropertyBag::LoadFile(const std::string& path, IPropertyBag** out,
                                std::uint64_t limit) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    try {
        KvInputFile file(path, limit, "saved control");
        const std::string text = file.ReadAll();
        // FromText has already set error information without the path. GetErrorInfo takes that
        // information off the thread, so it is set again with the path in front. If nothing can be
        // read back, the bare HRESULT is returned.
        HRESULT hr = FromText(text, out);
        if (FAILED(hr)) {
            CComPtr<IErrorInfo> info;
            BSTR description = nullptr;
            if (GetErrorInfo(0, &info) == S_OK && SUCCEEDED(info->GetDescription(&description))) {
                std::string what = BstrToUtf8(description);
                SysFreeString(description);
                return KvSetPersistErrorInfo(hr, path + ": " + what, IID_IPropertyBag);
            }
        }
        return hr;
    } catch (const KvFileRefusal& refusal) {
        return KvSetFileRefusalInfo(refusal, IID_IPropertyBag);
    } catch (const std::bad_alloc&) {
        return KvSetPersistErrorInfo(E_OUTOFMEMORY, KvPersistError::OutOfMemory(path).what(),
                                     IID_IPropertyBag);
    }
}

// Only our own QueryInterface answers IID_KvPropertyBag, so any host's bag gives null here.
KvPropertyBag* KvPropertyBag::FromInterface(IPropertyBag* bag) noexcept {
    void* ours = nullptr;
    if (bag == nullptr || FAILED(bag->QueryInterface(IID_KvPropertyBag, &ours))) {
        return nullptr;
    }
    auto* self = static_cast<KvPropertyBag*>(ours);
    // The reference QueryInterface added is dropped at once. The pointer returned is borrowed and
    // stays valid only while the caller holds `bag`.
    self->Release();
    return self;
}

// Entries are formatted in their stored order, with the header and version that Format writes
// first.
std::string KvPropertyBag::ToText() const {
    KvPropertyValues values;
    values.reserve(entries_.size());
    for (const KvPropertyBagText::Line& entry : entries_) {
        values.push_back(entry.property);
    }
    return KvPropertyBagText::Format(values);
}

HRESULT KvPropertyBag::SaveFile(const std::string& path) const noexcept {
    try {
        const std::string text = ToText();
        KvAtomicFile file(path);
        file.Write(text);
        // KvAtomicFile writes to a file beside `path`; only a successful Commit replaces the old
        // file, and a failing one is reported as STG_E_WRITEFAULT with the system's message.
        if (const std::error_code error = file.Commit()) {
            return KvSetPersistErrorInfo(STG_E_WRITEFAULT,
                                         "cannot write " + path + ": " + error.message(),
                                         IID_IPropertyBag);
        }
        return S_OK;
    } catch (const KvPersistError& error) {
        return KvSetPersistErrorInfo(error.Result(), error.what(), IID_IPropertyBag);
    } catch (const KvError& error) {
        // A KvError from the file helpers is reported as a bad name, with that error's message.
        return KvSetPersistErrorInfo(STG_E_INVALIDNAME, error.Message(), IID_IPropertyBag);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT KvPropertyBag::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // All three interfaces are served by the same IPropertyBag pointer, which is what lets
    // FromInterface cast the result back to the object.
    if (iid == IID_IUnknown || iid == IID_IPropertyBag || iid == IID_KvPropertyBag) {
        *object = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG KvPropertyBag::AddRef() {
    return ++refs_;
}

ULONG KvPropertyBag::Release() {
    // The decremented count is kept in a local before `delete this`, so nothing of the object is
    // read after it is freed.
    ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

// A linear search with an exact, case-sensitive match; Parse and Write keep names unique, so the
// first match is the only one.
KvPropertyBagText::Line* KvPropertyBag::Find(std::u16string_view name) {
    for (KvPropertyBagText::Line& entry : entries_) {
        if (entry.property.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

HRESULT KvPropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) {
    if (name == nullptr || value == nullptr) {
        return E_POINTER;
    }
    const KvPropertyBagText::Line* entry = Find(name);
    // A name that is not in the bag answers E_INVALIDARG and is neither logged nor given error
    // information.
    if (entry == nullptr) {
        return E_INVALIDARG;
    }
    const VARIANT& stored = entry->property.value;
    VARTYPE wanted = value->vt;
    HRESULT hr = S_OK;
    // VT_EMPTY in `value` means "any type", so the stored value is copied as it is.
    if (wanted == VT_EMPTY || wanted == stored.vt) {
        hr = VariantCopy(value, &stored);
    } else {
        CComVariant converted;
        // Otherwise the stored value is converted to the caller's type. For example, a stored
        // VT_I4 300 read as VT_UI1 gives DISP_E_OVERFLOW, and the message says it is out of range.
        hr = VariantChangeType(&converted, &stored, 0, wanted);
        if (SUCCEEDED(hr)) {
            hr = VariantCopy(value, &converted);
        }
    }
    if (FAILED(hr)) {
        // The message names the entry's file line, the property, the stored type and value, and
        // the wanted type. It goes both to the caller's log and to the thread's error information.
        std::string description =
            "line " + std::to_string(entry->line) + ": " + Utf16ToUtf8(name) + ": " +
            KvDescribeType(stored.vt) + " " + KvPropertyBagText::FormatValue(stored) +
            (hr == DISP_E_OVERFLOW ? " is out of range for " : " cannot be read as ") +
            KvDescribeType(wanted);
        LogError(log, name, hr, description);
        KvSetPersistErrorInfo(hr, description, IID_IPropertyBag);
    }
    return hr;
}

HRESULT KvPropertyBag::Write(LPCOLESTR name, VARIANT* value) {
    if (name == nullptr || value == nullptr) {
        return E_POINTER;
    }
    CComVariant copy;
    // VariantCopyInd follows a by-reference VARIANT, so the bag stores the value it points to.
    HRESULT hr = VariantCopyInd(&copy, value);
    if (FAILED(hr)) {
        return hr;
    }
    // A name with characters other than ASCII letters, digits and underscores, or a type with no
    // text form, is refused before anything changes.
    if (!KvPropertyBagText::IsName(name) || !KvIsStorableType(copy.vt)) {
        return E_INVALIDARG;
    }
    try {
        // Overwriting keeps the entry's place and its original line number, so ToText keeps the
        // order in which entries first appeared.
        if (KvPropertyBagText::Line* entry = Find(name)) {
            entry->property.value = std::move(copy);
        } else {
            int line = entries_.empty() ? 2 : entries_.back().line + 1;
            entries_.push_back({{name, std::move(copy)}, line});
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
