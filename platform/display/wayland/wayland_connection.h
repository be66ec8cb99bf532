// SPDX-License-Identifier: MIT
// wayland_connection.h: the connection to the compositor and its globals.
//
// A lost compositor or a protocol error, at any moment, is the connection's
// failure: it keeps the first reason, in one line, for the display to give
// the core; libwayland's own messages are kept off stderr. Only the globals the display uses are
// bound: wl_compositor, wl_shm, xdg_wm_base, the first wl_seat, the outputs
// (for their scale) and, when offered, the decoration manager of
// xdg-decoration.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <string>

struct xdg_wm_base;
struct zxdg_decoration_manager_v1;

namespace platform::wayland {

// An output and its scale: how many of its pixels make one surface unit
// along each axis (wl_output version 2; 1 before it).
struct Output {
    wl_output* output = nullptr;
    uint32_t name = 0;
    int32_t scale = 1;
    int32_t pendingScale = 1;  // until the output's done
    bool entered = false;      // the window's surface is on it
};

struct Globals {
    static constexpr size_t MAX_OUTPUTS = 16;

    wl_compositor* compositor = nullptr;
    uint32_t compositorVersion = 0;  // damage_buffer needs 4
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    // Outputs beyond MAX_OUTPUTS are not followed.
    Output outputs[MAX_OUTPUTS];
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
    // Marks the output the surface entered or left.
    void setEntered(wl_output* output, bool entered);
    // The largest scale of the outputs the surface is on; 1 on none.
    int32_t enteredScale() const;

    // Sends what is queued; false, the failure kept, if the compositor is
    // gone or stopped reading.
    bool flush();
    // Dispatches the events already read; false, the failure kept, on a
    // fault.
    bool dispatchPending();
    // Keeps the failure when the connection has failed.
    void checkAlive();

    // Keeps the first reason the connection cannot go on.
    void fail(const std::string& reason) {
        if (failure_.empty()) failure_ = reason;
    }
    const std::string& failure() const { return failure_; }
    bool failed() const { return !failure_.empty(); }

private:
    // One round trip, waited for until the deadline or a close signal:
    // false with reason empty then, or with why on a fault.
    bool roundTrip(int64_t deadlineNs, std::string& reason);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    Globals globals_;
    std::string failure_;
};

// Whether a compositor's socket is where WAYLAND_DISPLAY says (without
// connecting); if not, why, in the words of a failed connection.
bool compositorListens(std::string& whyNot);

// Why the connection failed, in one line.
std::string faultOf(wl_display* display);

}  // namespace platform::wayland
