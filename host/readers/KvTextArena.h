// Storage for texts that a reader had to rewrite (unescaped quotes, decoded escapes) while
// every other cell stays a view into the file's own buffer. Blocks never move, so views into
// the arena stay valid until it is cleared or goes.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class KvTextArena {
public:
    // Room for `size` bytes that stays where it is until the arena is cleared or goes.
    char* Allocate(std::size_t size);
    // Forgets every text; views into the arena end.
    void Clear() noexcept;

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
};
