// The task allocator: memory that one side of a call allocates and the other frees, such as
// the element name STATSTG hands out.
#pragma once

#include <cstddef>

void* CoTaskMemAlloc(std::size_t size) noexcept;
void* CoTaskMemRealloc(void* block, std::size_t size) noexcept;
// Null is allowed.
void CoTaskMemFree(void* block) noexcept;
