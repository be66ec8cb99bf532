// SPDX-License-Identifier: MIT
// Read-only views of the window manager's state.
#include "platform/core/introspection.h"

#include <algorithm>

#include "platform/core/core_state.h"

namespace platform {

namespace {

// Answers questions about a client window by looking its handle up in the core's shared state on
// each call, keeping nothing here. The framebuffer, size and invalid-rectangle queries share this
// lookup, which puts the display's client in place of NULLHANDLE; a failed lookup becomes a null
// or zero answer.
core::Window* clientOrDisplayClient(HWND client) {
    return core::findClient(client != NULLHANDLE ? client : core::state.displayClient);
}

}  // namespace

HWND displayClientWindow() {
    return core::findClient(core::state.displayClient) != nullptr ? core::state.displayClient
                                                                  : NULLHANDLE;
}

const Framebuffer* clientFramebuffer(HWND client) {
    core::Window* window = clientOrDisplayClient(client);
    return window != nullptr ? &window->framebuffer : nullptr;
}

SIZEL clientWindowSize(HWND client) {
    core::Window* window = clientOrDisplayClient(client);
    return window != nullptr ? window->size : SIZEL{};
}

Rect invalidRect(HWND client) {
    core::Window* window = clientOrDisplayClient(client);
    return window != nullptr ? core::invalidRectOf(*window) : Rect{};
}

bool timerRunning(HWND client, ULONG idTimer) {
    // No fallback here: NULLHANDLE does not stand for the display's client.
    core::Window* window = core::findClient(client);
    if (window == nullptr) return false;
    // Being in the list is what counts, so a timer already due or pending still matches.
    return std::any_of(window->timers.begin(), window->timers.end(),
                       [idTimer](const core::Timer& timer) { return timer.id == idTimer; });
}

}  // namespace platform
