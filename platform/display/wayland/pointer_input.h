// SPDX-License-Identifier: MIT
// pointer_input.h: the seat's pointer over the client surface.
//
// Presses of button 1 (BTN_LEFT) and of the right button (BTN_RIGHT) on the
// client become Button1Down and Button2Down at the client pel, y flipped to
// upward; presses on the decorations are theirs. A compositor without a seat
// gives no input, and the display works without it.
#pragma once

#include <wayland-client.h>

#include <vector>

#include "platform/display/display.h"

namespace platform::wayland {

class PointerInput {
public:
    PointerInput() = default;
    ~PointerInput();
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;

    // Listens to the seat's pointer over the surface; out receives presses.
    void attach(wl_seat* seat, wl_surface* surface, std::vector<InputEvent>* out);
    // Stops listening: the surface is going away.
    void detach();
    void setClientSize(SIZEL size) { size_ = size; }

private:
    static void capabilities(void* data, wl_seat* seat, uint32_t caps);
    static void seatName(void*, wl_seat*, const char*) {}
    static void enter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x,
                      wl_fixed_t y);
    static void leave(void* data, wl_pointer*, uint32_t, wl_surface* surface);
    static void motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y);
    static void button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button,
                       uint32_t state);
    static void axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}

    static const wl_seat_listener SEAT_LISTENER;
    static const wl_pointer_listener POINTER_LISTENER;

    wl_surface* surface_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    std::vector<InputEvent>* out_ = nullptr;
    bool inside_ = false;
    double x_ = 0;
    double y_ = 0;
    SIZEL size_{0, 0};
};

}  // namespace platform::wayland
