/*
 * Pairs an already formed KvError with a refusal kind, and folds the error numbers of a failed
 * open or read into those kinds.
 */
#include "host/files/KvFileRefusal.h"

#include <cerrno>
#include <utility>

KvFileRefusal::KvFileRefusal(Reason reason, KvError error)
    : KvError(std::move(error)), reason_(reason) {}

KvFileRefusal::Reason KvFileRefusal::FromSystemError(int error) noexcept {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return Reason::Missing;
    case EACCES:
    case EPERM:
        return Reason::Denied;
    case EISDIR:
    case ENXIO:
        return Reason::NotAFile;
    // EIO, EMFILE and every other number not listed above land here.
    default:
        return Reason::Unreadable;
    }
}
