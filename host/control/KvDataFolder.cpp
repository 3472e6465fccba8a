/*
 * Keeps the process's data folder behind a lock and turns a name from an untrusted caller into a
 * canonical path inside it. Resolve checks in a fixed order: the name's characters, a folder being
 * set, a relative name with no ".." part, and the folder existing. It then checks that the
 * resolved target lies below the folder, that no dangling link lies on the way and, for reading,
 * that the file has a single name. Each refusal throws KvError before anything is opened.
 */
#include "host/control/KvDataFolder.h"

#include "host/base/KvError.h"
#include "host/files/KvInputFile.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// gLock guards gFolder so Set and Get may run on different threads; Resolve copies the folder once
// through Get and works on that copy.
std::mutex gLock;
std::string gFolder;

[[noreturn]] void refuse(const std::string& name, const char* why) {
    throw KvError::FromResource(8603, "?The file \"%1%\" is refused: %2%", "Path", {name, why});
}

// True when `path` is `folder` itself or lies below it (both canonical).
bool isInside(const fs::path& folder, const fs::path& path) {
    // With folder /d, the path /d/a/b gives "a/b" and is inside, /e/x gives "../e/x" and is
    // refused by its first part, and /d itself gives "." and is refused. An empty result, which
    // differing roots give, is refused too.
    const fs::path relative = path.lexically_relative(folder);
    if (relative.empty() || relative == ".") {
        return false;
    }
    const auto first = *relative.begin();
    return first != ".." && !relative.is_absolute();
}

// Refuses a name that passes through a symbolic link to nothing: weakly_canonical takes such a
// link for a name not made yet, and whatever is made at its target later, in the folder or
// out of it, would be opened through it.
void checkLinks(const std::string& name, const fs::path& root, const fs::path& given) {
    // Checks each prefix of the name from the canonical root and stops at the first part that does
    // not exist, since nothing below it exists either.
    fs::path walked = root;
    for (const auto& part : given) {
        walked /= part;
        std::error_code error;
        const fs::file_status link = fs::symlink_status(walked, error);
        if (error || !fs::exists(link)) {
            return;
        }
        if (fs::is_symlink(link) && !fs::exists(fs::status(walked, error))) {
            throw KvError::FromResource(8552,
                                        "?The file \"%1%\" is refused: it leads through a "
                                        "symbolic link to nothing",
                                        "Path", {name});
        }
    }
}

void checkSingleName(const std::string& name, const fs::path& resolved) {
    struct stat status {};
    // Only regular files are counted; a failing stat, such as for a file not made yet, lets the
    // name through.
    if (::stat(resolved.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink > 1) {
        throw KvError::FromResource(8551,
                                    "?The file \"%1%\" is refused: it has %2% names (hard "
                                    "links), and another may lie outside the data folder",
                                    "Path", {name, static_cast<std::int64_t>(status.st_nlink)});
    }
}

} // namespace

void KvDataFolder::Set(std::string folder) {
    std::lock_guard lock(gLock);
    gFolder = std::move(folder);
}

std::string KvDataFolder::Get() {
    std::lock_guard lock(gLock);
    return gFolder;
}

std::string KvDataFolder::Resolve(const std::string& name, Use use) {
    KvInputFile::CheckPath(name, "file");
    const std::string folder = Get();
    if (folder.empty()) {
        refuse(name, "no data folder is set for untrusted callers");
    }
    if (name.empty()) {
        refuse(name, "the name is empty");
    }
    const fs::path given(name);
    if (given.is_absolute() || given.has_root_name() || given.has_root_directory()) {
        refuse(name, "only names relative to the data folder are allowed");
    }
    for (const auto& part : given) {
        if (part == "..") {
            refuse(name, "\"..\" is not allowed");
        }
    }
    std::error_code error;
    const fs::path root = fs::canonical(folder, error);
    if (error) {
        refuse(name, "the data folder does not exist");
    }
    // weakly_canonical resolves links in the existing part of the path and keeps the rest as
    // written, so a file not yet made still resolves.
    const fs::path resolved = fs::weakly_canonical(root / given, error);
    if (error || !isInside(root, resolved)) {
        refuse(name, "it leads out of the data folder");
    }
    checkLinks(name, root, given);
    if (use == Use::Read) {
        checkSingleName(name, resolved);
    }
    return resolved.string();
}
