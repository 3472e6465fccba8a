#include "host/readers/KvTextArena.h"

#include <algorithm>

char* KvTextArena::Allocate(std::size_t size) {
    if (size > left_) {
        // A text larger than a block gets a block of its own; the current block keeps its rest.
        const std::size_t blockSize = std::max(size, kBlockSize);
        blocks_.push_back(std::make_unique<char[]>(blockSize));
        if (blockSize > kBlockSize) {
            return blocks_.back().get();
        }
        free_ = blocks_.back().get();
        left_ = blockSize;
    }
    char* at = free_;
    free_ += size;
    left_ -= size;
    return at;
}

void KvTextArena::Clear() noexcept {
    blocks_.clear();
    free_ = nullptr;
    left_ = 0;
}
