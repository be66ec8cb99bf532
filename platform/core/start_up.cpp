// SPDX-License-Identifier: MIT
// The display installed for the next WinInitialize, and the one in use.
#include "platform/core/start_up.h"

#include <utility>

#include "platform/core/core_state.h"

namespace platform {

const AppIdentity UNNAMED_IDENTITY{"quorvel", "io.github.quorvel.Quorvel", nullptr, 0};

void installDisplay(std::unique_ptr<Display> display, const AppIdentity& identity) {
    core::state.installed = std::move(display);
    core::state.installedIdentity = &identity;
}

Display* currentDisplay() {
    return core::state.display.get();
}

}  // namespace platform
