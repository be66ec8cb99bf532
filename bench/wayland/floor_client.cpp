// SPDX-License-Identifier: MIT
// floor_client: the least a frame can cost on the Wayland display: a 500 x
// 400 frame that presents one unchanged pel every 50 ms, through the same
// display, wait and buffers as the programs. bench/wayland/run measures it
// as the floor row.
#include <vector>

#include "platform/display/app_identity.h"
#include "platform/display/posix/ready_wait.h"
#include "platform/display/wayland/wayland_display.h"

int main() {
    static const platform::AppIdentity identity{"floor_client", "io.github.quorvel.FloorClient",
                                                nullptr, 0};
    platform::catchCloseSignals();
    platform::wayland::WaylandDisplay display;
    std::string reason;
    if (!display.openFrame("Quorvel", FCF_TITLEBAR | FCF_SIZEBORDER, identity, reason)) return 2;
    const SIZEL size = display.placeFrame(10, 10, 500, 400, true);
    platform::Framebuffer fb;
    fb.width = size.cx;
    fb.height = size.cy;
    const auto lent = display.lendPels(size);
    fb.lentOrigin = lent.origin;
    fb.lentStride = lent.stride;
    if (fb.lentOrigin == nullptr) fb.pels.assign(static_cast<size_t>(size.cx * size.cy), 0);
    const platform::Rect whole = platform::Rect::ofSize(fb.width, fb.height);
    display.present(fb, &whole, 1);
    std::vector<platform::InputEvent> input;
    int64_t deadline = display.monotonicNs();
    for (;;) {
        deadline += 50'000'000;
        while (display.monotonicNs() < deadline) {
            input.clear();
            display.waitInput(deadline, input);
            for (const auto& event : input)
                if (event.kind == platform::InputEvent::Kind::Close) return 1;
        }
        const platform::Rect pel{0, 0, 1, 1};
        display.present(fb, &pel, 1);
    }
}
