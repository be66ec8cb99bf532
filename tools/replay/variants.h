// SPDX-License-Identifier: MIT
// variants.h: the two programs that quorvel-replay can run.
//
// Each program's shell, engine and variant are built into a library of their
// own, inside a namespace named after the variant, so both live in this one
// tool. Only one may run in a process: their state is process-wide.
#pragma once

#include <cstdint>

namespace replay {
// The most trace a frame of each program writes (a timer period, or a
// click: every star erased and drawn again), what the script's limits count
// with: its longest lines, for coordinates of up to six characters (a
// client of up to 65535 pels, a star just past an edge), and the messages
// around them, rounded up.
constexpr uint64_t LABELS_TRACE_BYTES_PER_FRAME = 3072;
constexpr uint64_t DOTS_TRACE_BYTES_PER_FRAME = 6656;
}  // namespace replay

namespace labels {
// The whole of quorvel-labels: returns its exit status.
int runShell();
}  // namespace labels

namespace dots {
// The whole of quorvel-dots: returns its exit status.
int runShell();
}  // namespace dots
