// KvAtomicFile: a file replaced whole or not at all. What is written goes to a temporary
// file beside the target (the target's path followed by a suffix), which is renamed over the
// target once complete: a reader never sees half a file, and a failed write leaves the target
// as it was. The temporary is removed on every failure, and when the object goes without
// having been committed (a writer that threw, a caller that gave up).
#pragma once

#include <string>
#include <string_view>
#include <system_error>

class KvAtomicFile {
public:
    explicit KvAtomicFile(std::string target, std::string_view suffix = ".part");
    KvAtomicFile(const KvAtomicFile&) = delete;
    KvAtomicFile& operator=(const KvAtomicFile&) = delete;
    ~KvAtomicFile();

    const std::string& Target() const noexcept { return target_; }
    // Where a writer that opens the file itself (cairo, libgsf) writes.
    const std::string& TemporaryPath() const noexcept { return temporary_; }

    // Writes `bytes` as the temporary file's whole content and flushes it; false when that
    // failed.
    bool Write(std::string_view bytes);
    // Renames the temporary file over the target; the reason when that failed.
    std::error_code Commit();

private:
    void removeTemporary() noexcept;

    std::string target_;
    std::string temporary_;
    bool committed_ = false;
};
