#include "host/control/KvDataFolder.h"

#include "host/base/KvError.h"
#include "host/files/KvInputFile.h"

#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

std::mutex gLock;
std::string gFolder;

[[noreturn]] void refuse(const std::string& name, const char* why) {
    throw KvError("?The file \"%1%\" is refused: %2%", "Path", {name, why});
}

// True when `path` is `folder` itself or lies below it (both canonical).
bool isInside(const fs::path& folder, const fs::path& path) {
    const fs::path relative = path.lexically_relative(folder);
    if (relative.empty() || relative == ".") {
        return false;
    }
    const auto first = *relative.begin();
    return first != ".." && !relative.is_absolute();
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

std::string KvDataFolder::Resolve(const std::string& name) {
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
    const fs::path resolved = fs::weakly_canonical(root / given, error);
    if (error || !isInside(root, resolved)) {
        refuse(name, "it leads out of the data folder");
    }
    return resolved.string();
}
