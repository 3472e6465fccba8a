// KvPersistError: why a property bag, stream or storage could not be read or written. The
// codecs throw it with the failing HRESULT and a description a person can act on ("line 3:
// unterminated string"); the walkers turn it into error information at the boundary.
#pragma once

#include "host/base/KvValueList.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <stdexcept>
#include <string>
#include <string_view>

class KvFileRefusal;

// A file or stream that is not well-formed: truncated, corrupted or broken by an edit (the
// storage code for a corrupt document). Foreign files and unknown versions answer
// STG_E_INVALIDHEADER, values of the wrong type DISP_E_TYPEMISMATCH.
inline constexpr HRESULT KV_E_PERSIST_CORRUPT = MakeHResult(0x80030109u);

class KvPersistError : public std::runtime_error {
public:
    KvPersistError(HRESULT hr, const std::string& description)
        : std::runtime_error(description), hr_(hr) {}

    // The failure `hr` described by resource text `textId` (else `fallback`) filled with
    // `values`.
    static KvPersistError FromResource(HRESULT hr, int textId, std::string_view fallback,
                                       KvValueList values = {});
    // E_OUTOFMEMORY while reading or setting `what` (a file, a stream, a property).
    static KvPersistError OutOfMemory(const std::string& what);

    HRESULT Result() const noexcept { return hr_; }

private:
    HRESULT hr_;
};

// Makes `description` the calling thread's error information for a failure of interface
// `iid`, and answers `hr`.
HRESULT KvSetPersistErrorInfo(HRESULT hr, const std::string& description, const IID& iid);

// Makes the message of a refused input file the error information for interface `iid`, and
// answers the storage code of the refusal: STG_E_FILENOTFOUND for a missing file,
// STG_E_ACCESSDENIED for no permission or what is not a file, STG_E_INVALIDNAME for a path
// that is empty or holds a NUL, KV_E_PERSIST_CORRUPT for a file over its limit, else
// STG_E_READFAULT.
HRESULT KvSetFileRefusalInfo(const KvFileRefusal& refusal, const IID& iid);
