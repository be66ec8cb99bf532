// SPDX-License-Identifier: MIT
#include "platform/display/wayland/wayland_connection.h"

#include <errno.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display/posix/ready_wait.h"
#include "platform/text/printable.h"
#include "platform/time/system_clock.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

namespace {

// How long a full connection may stay full before the compositor counts as
// hung.
constexpr int64_t FLUSH_WAIT_NS = 5'000'000'000;
// How long the compositor may take to answer the first round trip (a peer
// handed down through WAYLAND_SOCKET that never answers, a stopped
// compositor).
constexpr int64_t SET_UP_NS = 5'000'000'000;

// libwayland reports faults on stderr through its log; the display names
// them itself, once.
void quietLog(const char*, va_list) {}

// A client that leaves pings unanswered may be treated as hung, so this has to be reached by
// regular dispatching.
void pong(void*, xdg_wm_base* wmBase, uint32_t serial) {
    xdg_wm_base_pong(wmBase, serial);
}
const xdg_wm_base_listener WM_BASE_LISTENER{pong};

// Empty but needed: libwayland aborts the program when an event arrives whose listener slot is
// null.
void outputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {}
void outputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void outputDone(void* data, wl_output*) {
    Output& output = *static_cast<Output*>(data);
    // The scale counts only from the done event on, so the changes the compositor sends for one
    // output take effect together.
    output.scale = output.pendingScale;
}
void outputScale(void* data, wl_output*, int32_t factor) {
    static_cast<Output*>(data)->pendingScale = factor;
}
// Slots are set by name and the rest stay null. Those belong to output events newer than version
// 2, the highest that globalAdded binds.
const wl_output_listener OUTPUT_LISTENER = [] {
    wl_output_listener listener{};
    listener.geometry = outputGeometry;
    listener.mode = outputMode;
    listener.done = outputDone;
    listener.scale = outputScale;
    return listener;
}();

// Runs once for each global announced. The first of each single kind is kept and later ones are
// ignored, while outputs fill the array until no slot is free.
void globalAdded(void* data, wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t version) {
    Globals& g = *static_cast<Globals*>(data);
    auto bind = [&](const wl_interface* type, uint32_t wanted) {
        // Asking for more than the compositor offers is a protocol error, so the lower version is
        // bound: an offer of 6 with 4 wanted gives 4, an offer of 3 gives 3.
        return wl_registry_bind(registry, name, type, std::min(version, wanted));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && g.compositor == nullptr) {
        g.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        g.compositorVersion = std::min(version, 4u);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && g.shm == nullptr) {
        g.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && g.wmBase == nullptr) {
        g.wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        // Added right after binding, so that a ping cannot be dispatched without a handler.
        xdg_wm_base_add_listener(g.wmBase, &WM_BASE_LISTENER, nullptr);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && g.seat == nullptr) {
        g.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0 &&
               g.decorations == nullptr) {
        g.decorations = static_cast<zxdg_decoration_manager_v1*>(
            bind(&zxdg_decoration_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        for (Output& output : g.outputs) {
            if (output.output != nullptr) continue;
            output = Output{};
            output.output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
            output.name = name;
            // The slot's address goes to the listener, so the array must stay where it is for as
            // long as the output is bound.
            wl_output_add_listener(output.output, &OUTPUT_LISTENER, &output);
            break;
        }
    }
}

// An output unplugged: the surface is no longer on it.
void globalRemoved(void* data, wl_registry*, uint32_t name) {
    Globals& g = *static_cast<Globals*>(data);
    for (Output& output : g.outputs) {
        // The null test matters because an empty slot still holds some value in name, which could
        // equal the one removed.
        if (output.output == nullptr || output.name != name) continue;
        wl_output_destroy(output.output);
        // Clearing the slot also drops entered, so enteredScale() no longer counts this output,
        // and globalAdded can use the slot again.
        output = Output{};
    }
}

const wl_registry_listener REGISTRY_LISTENER{globalAdded, globalRemoved};

// The data is a local variable of roundTrip(), which therefore destroys the callback on each way
// out.
void syncDone(void* data, wl_callback*, uint32_t) {
    *static_cast<bool*>(data) = true;
}
const wl_callback_listener SYNC_LISTENER{syncDone};

}  // namespace

// Looks only at the file system: a socket file must exist at the path the environment gives. No
// connection is made, so a true result does not promise that open() will succeed.
bool compositorListens(std::string& whyNot) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') name = "wayland-0";
    const std::string at = "cannot connect to the Wayland compositor at " + printable(name);
    std::string path = name;
    // An absolute name is used as it is; any other is taken under the runtime directory, so
    // wayland-1 with /run/user/1000 gives /run/user/1000/wayland-1.
    if (path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') {
            whyNot = at + ": XDG_RUNTIME_DIR is not set";
            return false;
        }
        path = std::string(runtime) + "/" + name;
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        whyNot = at + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISSOCK(status.st_mode)) {
        whyNot = at + ": not a socket";
        return false;
    }
    return true;
}

// Turns the display's error into one sentence. libwayland keeps the first fatal error, so this can
// be asked some time after the call that failed. A null display or an error of 0 gives the general
// text at the end, without a cause.
std::string faultOf(wl_display* display) {
    const int error = display != nullptr ? wl_display_get_error(display) : 0;
    // Only with EPROTO does libwayland hold the object and code of the fault. The interface can be
    // null, which the text allows for.
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
        return "protocol error " + std::to_string(code) + " on " +
               (interface != nullptr ? interface->name : "an unknown object") + " " +
               std::to_string(id) + " reported by the Wayland compositor";
    }
    // Files come with some events (a keymap, a cursor theme's).
    if (error == EMFILE || error == ENFILE)
        return std::string("cannot take a file from the Wayland compositor: ") +
               std::strerror(error);
    // An error event of wl_display itself gives only an errno.
    if (error == EINVAL)
        return "protocol error reported by the Wayland compositor: an invalid request";
    if (error == ENOMEM) return "the Wayland compositor ran out of memory";
    if (error == EFAULT) return "protocol error reported by the Wayland compositor";
    return std::string("lost the connection to the Wayland compositor") +
           (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
}

// Every proxy is destroyed before the display, since disconnecting frees what they rely on.
// Objects made from these globals, such as a Toplevel's, have to be gone by then.
Connection::~Connection() {
    if (display_ == nullptr) return;
    for (Output& output : globals_.outputs) {
        if (output.output != nullptr) wl_output_destroy(output.output);
    }
    if (globals_.decorations != nullptr) zxdg_decoration_manager_v1_destroy(globals_.decorations);
    if (globals_.seat != nullptr) wl_seat_destroy(globals_.seat);
    if (globals_.wmBase != nullptr) xdg_wm_base_destroy(globals_.wmBase);
    if (globals_.shm != nullptr) wl_shm_destroy(globals_.shm);
    if (globals_.compositor != nullptr) wl_compositor_destroy(globals_.compositor);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    // The destroy requests are merely queued until this call writes them to the socket.
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

bool Connection::open(std::string& reason) {
    if (display_ != nullptr) return true;
    wl_log_set_handler_client(quietLog);
    // libwayland takes a connection WAYLAND_SOCKET names before any socket
    // WAYLAND_DISPLAY names, and unsets it: both are read first.
    const char* handed = std::getenv("WAYLAND_SOCKET");
    // Copied into a string before connecting, because unsetting the variable may invalidate the
    // pointer getenv returned.
    const std::string socketVariable =
        handed != nullptr ? "WAYLAND_SOCKET=" + printable(handed) : std::string();
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const std::string where = printable(name != nullptr && *name != '\0' ? name : "wayland-0");
    // Cleared first, so that a value left by an earlier call is not reported as the cause when
    // connecting sets none.
    errno = 0;
    display_ = wl_display_connect(nullptr);
    if (display_ == nullptr) {
        const int error = errno;
        reason = std::string("cannot connect to the Wayland compositor ") +
                 (handed != nullptr ? "through " + socketVariable : "at " + where) +
                 (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
        return false;
    }
    registry_ = wl_display_get_registry(display_);
    // globals_ is filled by this listener during the round trip below. The compositor handles
    // requests in order and so announces its globals before it answers the sync; a null field
    // afterwards means that the global was not offered.
    wl_registry_add_listener(registry_, &REGISTRY_LISTENER, &globals_);
    const std::string compositor =
        "the Wayland compositor " +
        (handed != nullptr ? "through " + socketVariable : "at " + where);
    if (!roundTrip(systemMonotonicNs() + SET_UP_NS, reason)) {
        // roundTrip() leaves reason alone on a timeout or a close signal and fills it on a fault.
        // Telling them apart this way needs reason to be empty when open() is called.
        if (reason.empty()) {
            reason = closeSignalPending() ? "a close signal came before " + compositor + " answered"
                                          : compositor + " did not answer within " +
                                                std::to_string(SET_UP_NS / 1'000'000'000) + " s";
            // Returns here because this text already names the socket variable, which the suffix
            // below would repeat.
            return false;
        }
    } else if (globals_.compositor == nullptr || globals_.shm == nullptr ||
               globals_.wmBase == nullptr) {
        reason = "the Wayland compositor offers no wl_compositor, wl_shm or xdg_wm_base";
    } else {
        return true;
    }
    if (handed != nullptr) reason += " (connected through " + socketVariable + ")";
    return false;
}

// Sends a sync and handles events until its answer arrives, by which time the compositor has dealt
// with all requests sent before it. False with reason untouched means the wait ended early; false
// with a reason means the connection failed.
bool Connection::roundTrip(int64_t deadlineNs, std::string& reason) {
    bool done = false;
    wl_callback* sync = wl_display_sync(display_);
    wl_callback_add_listener(sync, &SYNC_LISTENER, &done);
    while (!done) {
        // EAGAIN only means the socket is full; the loop goes on to read, and the rest is flushed
        // on a later turn.
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) break;
        // Events already queued are dispatched first, then the loop starts over, since the answer
        // may have been among them.
        if (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) break;
            continue;
        }
        pollfd in{wl_display_get_fd(display_), POLLIN, 0};
        const int ready = waitReady(&in, 1, deadlineNs, CloseSignals::Wake);
        if (ready <= 0) {
            // The prepared read has to be given up before leaving, or later reads of the display
            // would block.
            wl_display_cancel_read(display_);
            // Without this a late answer would be written to done after this function has
            // returned.
            wl_callback_destroy(sync);
            if (ready < 0) reason = faultOf(display_);
            return false;  // no answer by the deadline, or a close signal
        }
        if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0)
            break;
    }
    // An error can come in the same dispatch as the answer; once the answer is in, the round trip
    // counts as made.
    if (!done) {
        wl_callback_destroy(sync);
        reason = faultOf(display_);
        return false;
    }
    wl_callback_destroy(sync);
    return true;
}

// Writes out all queued requests, waiting while the socket is full. On false the fault has been
// recorded with fail(), so callers may check failed() instead of the result.
bool Connection::flush() {
    while (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN) {
            fail(faultOf(display_));
            return false;
        }
        // The socket is full: wait until the compositor has read some.
        pollfd out{wl_display_get_fd(display_), POLLOUT, 0};
        // The limit starts anew at each wait, so a compositor that reads slowly but steadily is
        // not taken for hung.
        const int ready =
            waitReady(&out, 1, systemMonotonicNs() + FLUSH_WAIT_NS, CloseSignals::Hold);
        if (ready == 0) {
            fail("the Wayland compositor stopped reading from the program");
            return false;
        }
        // A closed or broken socket also wakes the poll, and flushing again would not tell more,
        // so the fault is taken from the display.
        if (ready < 0 || (out.revents & (POLLERR | POLLHUP)) != 0) {
            fail(faultOf(display_));
            return false;
        }
    }
    return true;
}

// Runs the handlers of events already read and does not read the socket itself; the caller does
// that with wl_display_read_events, as Toplevel::show() does.
bool Connection::dispatchPending() {
    if (wl_display_dispatch_pending(display_) >= 0) return true;
    fail(faultOf(display_));
    return false;
}

// An output that has no slot, because the array was full when it was announced, matches nothing
// and is ignored.
void Connection::setEntered(wl_output* output, bool entered) {
    for (Output& o : globals_.outputs) {
        if (o.output != nullptr && o.output == output) o.entered = entered;
    }
}

// The largest scale among the outputs the surface is on: across one of scale 1 and one of scale 2
// it is 2. On no output, or with a reported scale below 1, it is 1.
int32_t Connection::enteredScale() const {
    int32_t scale = 1;
    for (const Output& o : globals_.outputs) {
        if (o.output != nullptr && o.entered) scale = std::max(scale, o.scale);
    }
    return scale;
}

// For use after a library has worked on the display by itself, as libdecor_new does: its errors do
// not pass through flush() or dispatchPending(), so they are picked up here.
void Connection::checkAlive() {
    if (wl_display_get_error(display_) != 0) fail(faultOf(display_));
}

}  // namespace platform::wayland
