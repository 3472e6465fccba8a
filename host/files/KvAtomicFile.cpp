#include "host/files/KvAtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <utility>

KvAtomicFile::KvAtomicFile(std::string target, std::string_view suffix)
    : target_(std::move(target)), temporary_(target_ + std::string(suffix)) {}

KvAtomicFile::~KvAtomicFile() {
    if (!committed_) {
        removeTemporary();
    }
}

bool KvAtomicFile::Write(std::string_view bytes) {
    std::ofstream file(temporary_, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes: a full disk shows here, not in the write.
    file.close();
    if (!file) {
        removeTemporary();
        return false;
    }
    return true;
}

std::error_code KvAtomicFile::Commit() {
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const std::error_code error(errno, std::generic_category());
        removeTemporary();
        return error;
    }
    committed_ = true;
    return {};
}

void KvAtomicFile::removeTemporary() noexcept {
    std::remove(temporary_.c_str());
}
