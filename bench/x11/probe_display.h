// SPDX-License-Identifier: MIT
// probe_display.h: the X11 display of a bench-only program, which hands its
// presentation figures to the timer probe when it ends.
// QUORVEL_BENCH_PRESENT (shm, core) forces one of the put paths, so that
// bench/run can measure each beside the automatic one.
#pragma once

#include <cstdlib>
#include <cstring>

#include "bench/probe.h"
#include "platform/display/x11/x11_display.h"

namespace probe {

using platform::x11::PresentPath;

class ProbeDisplay : public platform::x11::X11Display {
public:
    explicit ProbeDisplay(PresentPath path, platform::x11::ShownWindow shown = {})
        : X11Display(path, shown) {}
    ~ProbeDisplay() override {
        const platform::x11::PresentStats& stats = presentStats();
        if (stats.firstPresentNs != 0) probeNotePresent(stats.firstPresentNs);
        probeNoteUploads(stats.presents, stats.pointRequests + stats.puts,
                         stats.points + stats.putPels);
    }
};

inline PresentPath chosenPath() {
    const char* name = std::getenv("QUORVEL_BENCH_PRESENT");
    if (name == nullptr) return PresentPath::Automatic;
    if (std::strcmp(name, "shm") == 0) return PresentPath::SharedPuts;
    if (std::strcmp(name, "core") == 0) return PresentPath::CorePuts;
    return PresentPath::Automatic;
}

}  // namespace probe
