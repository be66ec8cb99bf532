// SPDX-License-Identifier: MIT
// failing_allocator.h: a global operator new that runs out of memory when
// told, for the tests of what the programs do then.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostile {

// Every allocation from the count-th on (0: the next one) throws
// std::bad_alloc, as when memory has run out; -1: no limit.
void failAllocationsFrom(int64_t count);
// Every allocation of at least this many bytes throws; SIZE_MAX: none.
void failAllocationsOfAtLeast(size_t bytes);
// No more failures.
void stopFailing();
// Allocations made since the last failAllocationsFrom or stopFailing.
int64_t allocationsCounted();

}  // namespace hostile
