// SPDX-License-Identifier: MIT
// The replaced global operator new and delete, over malloc and free.
#include "tests/hostile/failing_allocator.h"

#include <cstdlib>
#include <new>

namespace hostile {

namespace {

// Allocations that may still succeed; negative means no limit.
int64_t allocationsLeft = -1;
size_t largestAllowed = SIZE_MAX;
int64_t counted = 0;

// Refused requests are counted too, and one refused for its size uses up nothing of
// allocationsLeft. With allocationsLeft at 2, two requests pass and the third and all later ones
// fail, as it stays at 0.
bool mayAllocate(size_t size) {
    ++counted;
    if (size >= largestAllowed) return false;
    if (allocationsLeft < 0) return true;
    if (allocationsLeft == 0) return false;
    --allocationsLeft;
    return true;
}

void* allocate(size_t size) {
    if (!mayAllocate(size)) throw std::bad_alloc();
    // malloc(0) may return null, which would pass for exhausted memory, so one byte is asked for.
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

// Restarts the count but leaves any size limit in force.
void failAllocationsFrom(int64_t count) {
    allocationsLeft = count;
    counted = 0;
}

void failAllocationsOfAtLeast(size_t bytes) {
    largestAllowed = bytes;
}

// Clears the count as well, so read allocationsCounted first.
void stopFailing() {
    allocationsLeft = -1;
    largestAllowed = SIZE_MAX;
    counted = 0;
}

int64_t allocationsCounted() {
    return counted;
}

}  // namespace hostile

void* operator new(size_t size) {
    return hostile::allocate(size);
}
void* operator new[](size_t size) {
    return hostile::allocate(size);
}
// An exception leaving a noexcept function would end the program, so the refusal becomes null
// here.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return hostile::allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return hostile::allocate(size);
    } catch (const std::bad_alloc&) {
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
