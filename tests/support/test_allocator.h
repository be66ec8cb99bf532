// SPDX-License-Identifier: MIT
// test_allocator.h: the tests' one replacement of the global operator new,
// which does two jobs. It counts the heap allocations made on this thread
// while a stretch of code runs (the window procedure allocates nothing; a
// huge client does not make the platform allocate for pels off the
// desktop), and it runs out of memory when told (what the programs do
// then). Link tests/support/test_allocator.cpp into a test binary to use it.
//
// Under AddressSanitizer the count comes from its allocation hooks (malloc
// and operator new alike); otherwise from the replaced operator new. The
// failures need TEST_ALLOCATOR_FAILS defined for test_allocator.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace test_allocator {

// ---- counting ----------------------------------------------------------------

struct AllocationCount {
    uint64_t allocations = 0;
    uint64_t bytes = 0;
    size_t largest = 0;  // the largest single allocation
};

// Counting is on between begin and end; the stretches may nest, and only the
// outermost one opens and closes the count.
void beginCountingAllocations();
void endCountingAllocations();
bool countingAllocations();

// What was counted since the last reset.
AllocationCount countedAllocations();
void resetAllocationCount();

// Counts the allocations of one stretch: from construction to destruction.
class CountedStretch {
public:
    CountedStretch() { beginCountingAllocations(); }
    ~CountedStretch() { endCountingAllocations(); }
    CountedStretch(const CountedStretch&) = delete;
    CountedStretch& operator=(const CountedStretch&) = delete;
};

// ---- failing -----------------------------------------------------------------

// Every operator new from the count-th on (0: the next one) throws
// std::bad_alloc, as when memory has run out; -1: no limit.
void failAllocationsFrom(int64_t count);
// Every operator new of at least this many bytes throws; SIZE_MAX: none.
// Outside AddressSanitizer calloc of that many bytes returns nullptr too
// (callocFails() says whether it does), for what the platform takes from
// calloc for its zeroed pages.
void failAllocationsOfAtLeast(size_t bytes);
bool callocFails();
// No more failures.
void stopFailing();
// Calls of operator new, on any thread, since the last failAllocationsFrom
// or stopFailing.
int64_t allocationsCounted();

}  // namespace test_allocator
