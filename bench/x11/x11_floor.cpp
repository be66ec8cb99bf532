// SPDX-License-Identifier: MIT
// x11_floor: the least a window animated at 20 frames a second can cost: a
// 500 x 400 window titled "Quorvel floor" that sends one empty request
// (NoOperation) every 50 ms, waiting in one ppoll on the connection to each
// deadline. SIGTERM ends it.
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Written in the signal handler and read by the loop; volatile makes each test of the loop read it
// again.
volatile sig_atomic_t stopped = 0;

extern "C" void stop(int) {
    stopped = 1;
}

int64_t nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int main() {
    signal(SIGTERM, stop);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, so the error state is tested,
    // not the pointer.
    if (xcb_connection_has_error(connection)) return 2;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    // The values must stand in the order of their mask bits: back pixel before event mask.
    const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 10, 358, 500, 400, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "Quorvel floor";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, std::strlen(title), title);
    xcb_map_window(connection, window);
    // Requests wait in xcb's buffer until flushed; without this the window would appear only with
    // the first tick.
    xcb_flush(connection);
    const int fd = xcb_get_file_descriptor(connection);
    int64_t deadline = nowNs() + 50'000'000;
    while (!stopped) {
        const int64_t left = deadline - nowNs();
        if (left > 0) {
            pollfd wait{fd, POLLIN, 0};
            const timespec timeout{static_cast<time_t>(left / 1'000'000'000),
                                   static_cast<long>(left % 1'000'000'000)};
            // A timeout (0) or an interrupting signal (-1) skips the reading; the loop then tests
            // stopped and works out the time left again.
            if (ppoll(&wait, 1, &timeout, nullptr) > 0) {
                // One read can queue several events that ppoll would not report again, so the
                // queue is emptied. Each event is the caller's to free.
                while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
                    std::free(event);
                if (xcb_connection_has_error(connection)) return 2;
            }
            continue;
        }
        // Counted from the old deadline, not from now, so delays do not add up: a tick 3 ms late
        // leaves 47 ms to the next.
        deadline += 50'000'000;
        xcb_no_operation(connection);
        xcb_flush(connection);
    }
    xcb_disconnect(connection);
    return 0;
}
