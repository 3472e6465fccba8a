// The check of every fuzz target: a broken condition aborts, which libFuzzer reports as a
// finding and keeps the input of.
#pragma once

#include <cstdlib>

inline void FuzzAssert(bool condition) {
    if (!condition) {
        std::abort();
    }
}
