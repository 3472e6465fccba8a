// KvFileRefusal: why a file was not read (KvInputFile). It is a KvError ("File") with the
// message a person reads, and tells callers that answer in codes of their own (the storage
// HRESULTs of persistence) what kind of refusal it was.
#pragma once

#include "host/base/KvError.h"

class KvFileRefusal : public KvError {
public:
    enum class Reason {
        BadPath,    // empty, or holding a NUL
        Missing,    // no such file, or a folder on the way is missing
        Denied,     // no permission
        NotAFile,   // a folder, a device, a named pipe or a socket
        TooLarge,   // more bytes than the caller's limit
        Unreadable, // any other failure to open or read
    };

    KvFileRefusal(Reason reason, KvError error);

    Reason Why() const noexcept { return reason_; }
    // The reason of a failed open or read, from the system's error number.
    static Reason FromSystemError(int error) noexcept;

private:
    Reason reason_;
};
