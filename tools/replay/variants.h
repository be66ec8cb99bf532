// SPDX-License-Identifier: MIT
// variants.h: the two programs that quorvel-replay can run.
//
// Each program's shell, engine and variant are built into a library of their
// own, inside a namespace named after the variant, so both live in this one
// tool. Only one may run in a process: their state is process-wide.
#pragma once

namespace labels {
// The whole of quorvel-labels: returns its exit status.
int runShell();
}  // namespace labels

namespace dots {
// The whole of quorvel-dots: returns its exit status.
int runShell();
}  // namespace dots
