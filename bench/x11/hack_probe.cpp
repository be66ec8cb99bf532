// SPDX-License-Identifier: MIT
// hack_probe.cpp: the display of a bench-only copy of a screensaver hack,
// the probe display (probe_display.h) drawing into the window it was given.
#include "bench/x11/probe_display.h"
#include "screensaver/hack_display.h"

namespace VARIANT_NS {

std::unique_ptr<platform::Display> givenWindowDisplay(HackWindow target, uint32_t window) {
    using platform::x11::ShownWindow;
    const ShownWindow shown{
        target == HackWindow::Root ? ShownWindow::Kind::Root : ShownWindow::Kind::ById, window};
    return std::make_unique<probe::ProbeDisplay>(probe::chosenPath(), shown);
}

}  // namespace VARIANT_NS
