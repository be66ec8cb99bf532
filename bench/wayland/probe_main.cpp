// SPDX-License-Identifier: MIT
// probe_main.cpp: the entry of a bench-only copy of a program, on the
// Wayland display alone, with the program's app id and no window icon
// (Wayland shows none).
#include <memory>

#include "platform/core/start_up.h"
#include "platform/display/wayland/wayland_display.h"
#include "shell/shell.h"
#include "shell/standard_streams.h"

int main() {
    static const platform::AppIdentity identity{QUORVEL_PROGRAM, QUORVEL_APP_ID, nullptr, 0};
    VARIANT_NS::keepStandardStreamsOpen();
    platform::installDisplay(std::make_unique<platform::wayland::WaylandDisplay>(), identity);
    return VARIANT_NS::runShell();
}
