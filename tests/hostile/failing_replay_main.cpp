// SPDX-License-Identifier: MIT
// quorvel-replay with an operator new that runs out where it is told: with
// QUORVEL_FAIL_ALLOCATIONS_FROM=N in the environment, every operator new
// from the Nth one after main starts (0: the first) throws std::bad_alloc.
// At its end the tool's standard error gets no more than the tool wrote;
// the number of allocations made goes to the file named by
// QUORVEL_ALLOCATIONS_MADE, when it is set.
#include <cstdio>
#include <cstdlib>

#include "tests/support/test_allocator.h"

int replayMain(int argc, char** argv);

namespace {

void noteAllocationsMade() {
    const char* path = std::getenv("QUORVEL_ALLOCATIONS_MADE");
    if (path == nullptr) return;
    if (std::FILE* out = std::fopen(path, "w")) {
        std::fprintf(out, "%lld\n", static_cast<long long>(test_allocator::allocationsCounted()));
        std::fclose(out);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* from = std::getenv("QUORVEL_FAIL_ALLOCATIONS_FROM");
    test_allocator::failAllocationsFrom(from != nullptr ? std::atoll(from) : -1);
    int status = replayMain(argc, argv);
    noteAllocationsMade();
    return status;
}
