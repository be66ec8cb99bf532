// SPDX-License-Identifier: MIT
// The replaced global operator new and delete, over malloc and free: they
// fail when told, and count the allocations of a stretch unless the
// sanitizer's hooks count them.
//
// Under AddressSanitizer a replaced operator new hides a new freed with free
// from it, so there operator new is replaced only in a binary that needs the
// failures (compiled with TEST_ALLOCATOR_FAILS); elsewhere the hooks count
// and the failing calls are left undefined, so that a test cannot rely on
// failures that would not come.
#include "tests/support/test_allocator.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_COUNT_WITH_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_COUNT_WITH_HOOKS 1
#endif
#endif

#if !defined(QUORVEL_COUNT_WITH_HOOKS) || defined(TEST_ALLOCATOR_FAILS)
#define QUORVEL_REPLACE_NEW 1
#endif

// calloc fails with operator new where the C library's own calloc is there
// to call (not under the sanitizer, which replaces it).
#if defined(QUORVEL_REPLACE_NEW) && !defined(QUORVEL_COUNT_WITH_HOOKS)
#define QUORVEL_REPLACE_CALLOC 1
extern "C" void* __libc_calloc(size_t count, size_t size);
#endif

#if defined(QUORVEL_COUNT_WITH_HOOKS)
// The sanitizer runtime's hook interface, declared here since gcc installs
// no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace test_allocator {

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

#if defined(QUORVEL_REPLACE_NEW)
// What operator new may still do.
int64_t allocationsLeft = -1;
size_t largestAllowed = SIZE_MAX;
int64_t calls = 0;

bool mayAllocate(size_t size) {
    ++calls;
    if (size >= largestAllowed) return false;
    if (allocationsLeft < 0) return true;
    if (allocationsLeft == 0) return false;
    --allocationsLeft;
    return true;
}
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

#if defined(QUORVEL_REPLACE_NEW)
void failAllocationsFrom(int64_t count) {
    allocationsLeft = count;
    calls = 0;
}

void failAllocationsOfAtLeast(size_t bytes) {
    largestAllowed = bytes;
}

void stopFailing() {
    allocationsLeft = -1;
    largestAllowed = SIZE_MAX;
    calls = 0;
}

int64_t allocationsCounted() {
    return calls;
}

#if defined(QUORVEL_REPLACE_CALLOC)
size_t largestAllowedForCalloc() {
    return largestAllowed;
}
#endif

bool callocFails() {
#if defined(QUORVEL_REPLACE_CALLOC)
    return true;
#else
    return false;
#endif
}

void* allocate(size_t size) {
    if (!mayAllocate(size)) throw std::bad_alloc();
#if !defined(QUORVEL_COUNT_WITH_HOOKS)
    // Counting operator new also counts what the standard containers allocate.
    noteAllocation(size);
#endif
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

#endif

}  // namespace test_allocator

#if defined(QUORVEL_REPLACE_CALLOC)
// Only the size rule: the count of allocations is operator new's. Made
// before anything else may run (the C library's own start-up calls it), so
// it reads plain zero-initialised globals alone.
extern "C" void* calloc(size_t count, size_t size) noexcept {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    if (count * size >= test_allocator::largestAllowedForCalloc()) return nullptr;
    return __libc_calloc(count, size);
}
#endif

#if defined(QUORVEL_REPLACE_NEW)
void* operator new(size_t size) {
    return test_allocator::allocate(size);
}
void* operator new[](size_t size) {
    return test_allocator::allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return test_allocator::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return test_allocator::allocate(size);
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
