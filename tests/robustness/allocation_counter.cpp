// SPDX-License-Identifier: MIT
// Allocation counting through the sanitizer's hooks when AddressSanitizer is
// in the build, else through replaced global operator new and delete.
#include "tests/robustness/allocation_counter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_COUNT_WITH_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_COUNT_WITH_HOOKS 1
#endif
#endif

#if defined(QUORVEL_COUNT_WITH_HOOKS)
// The sanitizer runtime's hook interface, declared here since gcc installs
// no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace robustness {

namespace {

// Per thread, so that a helper thread of the test runner or the fuzzer never
// adds to the count of the thread under test.
thread_local int depth = 0;
thread_local AllocationCount counted;

void noteAllocation(size_t size) {
    if (depth <= 0) return;
    ++counted.allocations;
    counted.bytes += size;
    if (size > counted.largest) counted.largest = size;
}

#if defined(QUORVEL_COUNT_WITH_HOOKS)
void mallocHook(const volatile void*, size_t size) {
    noteAllocation(size);
}
void freeHook(const volatile void*) {}

void installHooks() {
    static const bool installed = [] {
        __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook);
        return true;
    }();
    (void)installed;
}
#else
void installHooks() {}
#endif

}  // namespace

void beginCountingAllocations() {
    installHooks();
    ++depth;
}

void endCountingAllocations() {
    --depth;
}

bool countingAllocations() {
    return depth > 0;
}

AllocationCount countedAllocations() {
    return counted;
}

void resetAllocationCount() {
    counted = AllocationCount{};
}

#if !defined(QUORVEL_COUNT_WITH_HOOKS)
// Counting operator new also counts what the standard containers allocate.
void* allocate(size_t size) {
    noteAllocation(size);
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}
#endif

}  // namespace robustness

#if !defined(QUORVEL_COUNT_WITH_HOOKS)
void* operator new(size_t size) {
    return robustness::allocate(size);
}
void* operator new[](size_t size) {
    return robustness::allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return robustness::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return robustness::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#endif
