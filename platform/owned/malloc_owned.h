// SPDX-License-Identifier: MIT
// malloc_owned.h: memory from the C allocator with one owner, which frees it
// when it goes: libxcb's replies, errors and events (each handed out from
// malloc), and memory taken with calloc for its zeroed pages.
#pragma once

#include <cstdlib>
#include <memory>

namespace platform {

struct FreeMalloced {
    void operator()(void* memory) const { std::free(memory); }
};

template <typename T>
using MallocOwned = std::unique_ptr<T, FreeMalloced>;

// Takes what the C allocator, or a library through it, handed out (nullptr
// is none).
template <typename T>
MallocOwned<T> mallocOwned(T* memory) {
    return MallocOwned<T>(memory);
}

}  // namespace platform
