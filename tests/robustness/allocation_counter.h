// SPDX-License-Identifier: MIT
// allocation_counter.h: counts the heap allocations made on this thread
// while a stretch of code runs, to show that the window procedure allocates
// nothing and that a huge client does not make the platform allocate for
// pels that are off the desktop.
//
// Under AddressSanitizer the count comes from its allocation hooks (malloc
// and operator new alike); otherwise from replaced global operator new.
#pragma once

#include <cstddef>
#include <cstdint>

namespace robustness {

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

}  // namespace robustness
