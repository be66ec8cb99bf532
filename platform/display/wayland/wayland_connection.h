// SPDX-License-Identifier: MIT
// wayland_connection.h: the connection to the compositor and its globals.
//
// A lost compositor or a protocol error, at any moment, ends the program
// with status 2 and one line on stderr that names the reason; libwayland's
// own messages are kept off stderr. Only the globals the display uses are
// bound: wl_compositor, wl_shm, xdg_wm_base, the first wl_seat and, when
// offered, the decoration manager of xdg-decoration.
#pragma once

#include <wayland-client.h>

#include <string>

struct xdg_wm_base;
struct zxdg_decoration_manager_v1;

namespace platform::wayland {

struct Globals {
    wl_compositor* compositor = nullptr;
    uint32_t compositorVersion = 0;  // damage_buffer needs 4
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
};

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects to the compositor WAYLAND_DISPLAY names and binds the globals.
    // On failure returns false with a short reason.
    bool open(std::string& reason);
    bool isOpen() const { return display_ != nullptr; }
    wl_display* display() const { return display_; }
    const Globals& globals() const { return globals_; }

    // Sends what is queued; ends the program if the compositor is gone.
    void flush();
    // Dispatches the events already read; ends the program on a fault.
    void dispatchPending();
    // Ends the program when the connection has failed (status 2, one line).
    void checkAlive();

private:
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    Globals globals_;
};

// Why the connection failed, in one line.
std::string faultOf(wl_display* display);
// Prints "<program>: <reason>" on stderr and ends the process with status 2.
[[noreturn]] void endWithFault(const std::string& reason);

}  // namespace platform::wayland
