// KvPersistError: why a property bag, stream or storage could not be read or written. The
// codecs throw it with the failing HRESULT and a description a person can act on ("line 3:
// unterminated string"); the walkers turn it into error information at the boundary.
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <stdexcept>
#include <string>

// A file or stream that is not well-formed: truncated, corrupted or broken by an edit (the
// storage code for a corrupt document). Foreign files and unknown versions answer
// STG_E_INVALIDHEADER, values of the wrong type DISP_E_TYPEMISMATCH.
inline constexpr HRESULT KV_E_PERSIST_CORRUPT = MakeHResult(0x80030109u);

class KvPersistError : public std::runtime_error {
public:
    KvPersistError(HRESULT hr, const std::string& description)
        : std::runtime_error(description), hr_(hr) {}

    HRESULT Result() const noexcept { return hr_; }

private:
    HRESULT hr_;
};

// Makes `description` the calling thread's error information for a failure of interface
// `iid`, and answers `hr`.
HRESULT KvSetPersistErrorInfo(HRESULT hr, const std::string& description, const IID& iid);
