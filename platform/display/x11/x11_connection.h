// SPDX-License-Identifier: MIT
// x11_connection.h: the connection to the X server, and how a fault ends
// the program.
//
// Connecting never lets the library print: libxcb writes the server's
// reason for a refused connection straight to stderr, so while it connects
// stderr goes to a file of our own, and the reason read back from there
// becomes part of our one line. A lost connection, an X error or a window
// destroyed by another client end the program at once with one line on
// stderr naming the reason and status 2; SIGPIPE is ignored from the first
// connection on, so a write to a closed connection is an error that is
// reported, never a signal that kills.
#pragma once

#include <xcb/xcb.h>

#include <string>

namespace platform::x11 {

// Opens the connection to the display that DISPLAY names; nullptr with a
// one-line reason when there is none.
xcb_connection_t* connectToServer(int& screenNumber, std::string& reason);

// The one line for an X error: its name, the request and the value.
std::string describeError(const xcb_generic_error_t& error);

// Ends the process: "<program>: <reason>" on stderr, status 2. The line is
// not written when stderr is the X connection itself (fd 2 was closed when
// the connection was made).
[[noreturn]] void endProgram(const std::string& reason, int connectionFd);

// The reason of a connection that has failed (xcb_connection_has_error).
std::string connectionFault(int code);

}  // namespace platform::x11
