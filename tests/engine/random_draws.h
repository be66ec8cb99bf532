// SPDX-License-Identifier: MIT
// random_draws.h: the stream a seed gives, for tests that predict draws.
#pragma once

#include <vector>

#include "engine/random_source.h"

namespace VARIANT_NS {

// The next n draws after seeding with seed. It moves the generator: the
// caller seeds again before the operation under test.
inline std::vector<LONG> drawsAfter(ULONG seed, int n) {
    seedRandom(seed);
    std::vector<LONG> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(nextRandom());
    }
    return out;
}

}  // namespace VARIANT_NS
