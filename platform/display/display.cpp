// SPDX-License-Identifier: MIT
// The display slot: one installed display waiting for WinInitialize, and the
// display in use until WinTerminate.
#include <utility>

#include "platform/display/display_lifetime.h"

namespace platform {

namespace {

std::unique_ptr<Display> installedDisplay;
std::unique_ptr<Display> activeDisplay;

}  // namespace

void installDisplay(std::unique_ptr<Display> display) {
    installedDisplay = std::move(display);
}

Display* currentDisplay() {
    return activeDisplay.get();
}

Display* acquireDisplay() {
    activeDisplay = installedDisplay ? std::move(installedDisplay) : createDefaultDisplay();
    return activeDisplay.get();
}

void releaseDisplay() {
    activeDisplay.reset();
}

}  // namespace platform
