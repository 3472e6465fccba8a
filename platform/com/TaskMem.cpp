/*
 * The task allocator on the C heap; a zero size is raised to one byte, so callers still get a real
 * block.
 */
#include "platform/com/TaskMem.h"

#include <cstdlib>

void* CoTaskMemAlloc(std::size_t size) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}

void* CoTaskMemRealloc(void* block, std::size_t size) noexcept {
    return std::realloc(block, size == 0 ? 1 : size);
}

void CoTaskMemFree(void* block) noexcept {
    std::free(block);
}
