// KvAtomicFile: a file replaced whole or not at all, and the one way the library writes a
// file (pictures, property bags, streams, storages). The constructor creates a temporary file
// with a fresh unique name in the target's folder, exclusively and without following a link
// (a name planted there beforehand is never opened, nor written through), with the mode a new
// file gets (0666 less the umask). What is written goes to that file, which is renamed over
// the target once complete: a reader never sees half a file, and a failed write leaves the
// target as it was. The temporary is removed on every failure, and when the object goes
// without having been committed; only the file this object created is ever removed: when its
// name no longer leads to that file, nothing is.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>

class KvAtomicFile {
public:
    // Creates the temporary file. Throws KvError ("File") for a target path that is empty
    // or holds a NUL, before anything is created; a temporary that cannot be created (a
    // missing folder, no permission) fails the writes and the commit with the reason.
    explicit KvAtomicFile(std::string target);
    KvAtomicFile(const KvAtomicFile&) = delete;
    KvAtomicFile& operator=(const KvAtomicFile&) = delete;
    ~KvAtomicFile();

    const std::string& Target() const noexcept { return target_; }
    // The temporary file's path (empty when it could not be created), for messages.
    const std::string& TemporaryPath() const noexcept { return temporary_; }
    // The temporary file open for writing (-1 when it could not be created), for writers
    // that take a descriptor; they write at its current offset, as Write does.
    int Descriptor() const noexcept { return fd_; }

    // Appends `bytes` to the temporary file; false when that failed (the reason is kept and
    // answered by the commit).
    bool Write(std::string_view bytes);
    // Closes the temporary file (a full disk shows here) and renames it over the target; the
    // reason when this or an earlier write failed.
    std::error_code Commit();

private:
    void create();
    bool fail(int error) noexcept;
    // True while the temporary path still names the file this object created.
    bool stillOurs() const noexcept;
    void removeTemporary() noexcept;

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::error_code error_;
    bool committed_ = false;
};
