// SPDX-License-Identifier: MIT
// x11_connection.h: the connection to the X server, and how its faults
// read.
//
// Connecting never lets the library print: libxcb writes the server's
// reason for a refused connection straight to stderr, so while it connects
// stderr goes to a file of our own, and the reason read back from there
// becomes part of our one line.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>

#include "platform/display/posix/ready_wait.h"

namespace platform::x11 {

// Opens the connection to the display that DISPLAY names; nullptr with a
// one-line reason when there is none. An authority file that is no regular
// file (a FIFO, /dev/zero), which libxcb would read for ever, is refused
// before connecting.
xcb_connection_t* connectToServer(int& screenNumber, std::string& reason);

// How long the X server may take to accept a connection before it counts
// as one that does not answer (stopped, or a socket that never answers):
// SERVER_ANSWER_NS when a Wayland compositor is there to take the window
// instead, SET_UP_NS when the X server is the only one (a slow remote
// server still answers within that).
constexpr int64_t SERVER_ANSWER_NS = 500'000'000;
constexpr int64_t SET_UP_NS = 5'000'000'000;

// Whether the X server DISPLAY names accepts a connection within withinNs
// (silently, as connectToServer); if not, why. It is asked from a child
// process, which is ended when it has no answer by then. With Wake a close
// signal ends the asking too, and the answer is No. Unasked when no child
// could ask (no process or descriptor left for one), with why. An answer
// Yes is kept: asked again, the server that answered answers at once.
enum class ServerAnswer { Yes, No, Unasked };
ServerAnswer askServer(int64_t withinNs, CloseSignals signals, std::string& whyNot);

// The one line for an X error: its name, the request and the value.
std::string describeError(const xcb_generic_error_t& error);

// The reason of a connection that has failed (xcb_connection_has_error).
std::string connectionFault(int code);

}  // namespace platform::x11
