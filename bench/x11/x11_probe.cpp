// SPDX-License-Identifier: MIT
// x11_probe.cpp: the probe display (probe_display.h) installed for a
// bench-only copy of a program, before its main runs.
#include <memory>

#include "bench/x11/probe_display.h"

namespace {

struct Install {
    Install() {
        platform::installDisplay(std::make_unique<probe::ProbeDisplay>(probe::chosenPath()));
    }
} install;

}  // namespace
