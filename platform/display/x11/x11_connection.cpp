// SPDX-License-Identifier: MIT
#include "platform/display/x11/x11_connection.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/owned/owned_descriptor.h"
#include "platform/text/printable.h"

namespace platform::x11 {

namespace {

// Names of the core protocol's errors, by code.
const char* const ERROR_NAMES[] = {
    "Success",   "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",
    "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
    "BadColor",  "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation",
};

// Names of the core requests that the display sends, by major opcode.
const char* requestName(uint8_t major) {
    // These numbers are fixed by the core protocol. Extension requests have opcodes from 128 up
    // and get null, upon which describeError() prints the numbers instead.
    switch (major) {
        case 1:
            return "CreateWindow";
        case 2:
            return "ChangeWindowAttributes";
        case 4:
            return "DestroyWindow";
        case 8:
            return "MapWindow";
        case 12:
            return "ConfigureWindow";
        case 16:
            return "InternAtom";
        case 18:
            return "ChangeProperty";
        case 20:
            return "GetProperty";
        case 25:
            return "SendEvent";
        case 55:
            return "CreateGC";
        case 60:
            return "FreeGC";
        case 64:
            return "PolyPoint";
        case 72:
            return "PutImage";
        case 78:
            return "CreateColormap";
        case 84:
            return "AllocColor";
        default:
            return nullptr;
    }
}

// This copy is for messages; xcb_connect is given null and reads DISPLAY itself.
std::string displayName() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr ? printable(name) : std::string();
}

// While libxcb connects, stderr is a file of ours: what it writes there is
// the server's reason for refusing. A memory file, so that a low limit on
// open files costs one descriptor besides the saved stderr.
struct StderrCapture {
    OwnedDescriptor saved;
    bool active = false;

    bool begin() {
        OwnedDescriptor kept(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
        const bool hadStderr = kept || errno != EBADF;
        if (!kept && hadStderr) return false;
        OwnedDescriptor file(memfd_create("quorvel-x11-connect", MFD_CLOEXEC));
        if (!file) return false;
        if (file.get() == STDERR_FILENO) {
            file.release();  // stderr was closed, and is the file now
        } else if (dup2(file.get(), STDERR_FILENO) < 0) {
            return false;
        }
        saved = std::move(kept);
        active = true;
        return true;
    }

    // Gives stderr back and returns what was written meanwhile.
    std::string end() {
        if (!active) return {};
        char text[512];
        const ssize_t n = pread(STDERR_FILENO, text, sizeof text, 0);
        if (saved) {
            dup2(saved.get(), STDERR_FILENO);
            saved.reset();
        } else {
            close(STDERR_FILENO);
        }
        active = false;
        if (n <= 0) return {};
        // The library's line ends in a newline, which is not part of the reason.
        std::string_view said(text, static_cast<size_t>(n));
        while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.remove_suffix(1);
        return printable(said);
    }
};

// The authority file libxcb reads is XAUTHORITY, else ~/.Xauthority: one
// that is no regular file could block its read (a FIFO) or never end it
// (/dev/zero). Empty when it is fine, or not there; else why not.
std::string authorityFault() {
    const char* variable = std::getenv("XAUTHORITY");
    std::string path;
    std::string named;
    if (variable != nullptr && *variable != '\0') {
        path = variable;
        named = "XAUTHORITY=" + printable(variable);
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') return {};
        path = std::string(home) + "/.Xauthority";
        named = printable(path);
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
        return {};
    return named + " is not a regular file";
}

}  // namespace

// Takes the code from xcb_connection_has_error. The default covers plain socket errors and codes
// without a text of their own.
std::string connectionFault(int code) {
    switch (code) {
        case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
            return "the X server lacks an extension the window needs";
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
            return "out of memory for the X connection";
        case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
            return "a request longer than the X server takes";
        case XCB_CONN_CLOSED_PARSE_ERR:
            return "DISPLAY cannot be read: \"" + displayName() + "\"";
        case XCB_CONN_CLOSED_INVALID_SCREEN:
            return "the X server has no screen " + displayName();
        default:
            return "lost the connection to the X server";
    }
}

xcb_connection_t* connectToServer(int& screenNumber, std::string& reason) {
    const char* raw = std::getenv("DISPLAY");
    if (raw == nullptr || *raw == '\0') {
        reason =
            std::string("no X display (DISPLAY is ") + (raw == nullptr ? "not set)" : "empty)");
        return nullptr;
    }
    const std::string name = displayName();
    const std::string authority = authorityFault();
    if (!authority.empty()) {
        reason = "cannot connect to the X server at " + name + ": " + authority;
        return nullptr;
    }
    StderrCapture capture;
    if (!capture.begin()) {
        reason =
            std::string("cannot connect to the X server at ") + name + ": " + std::strerror(errno);
        return nullptr;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    const int savedErrno = errno;
    const std::string refusal = capture.end();
    const int fault = xcb_connection_has_error(connection);
    if (fault == 0) return connection;
    xcb_disconnect(connection);
    if (!refusal.empty()) {
        reason = "the X server at " + name + " refused the connection: " + refusal;
    } else if (fault == XCB_CONN_CLOSED_PARSE_ERR || fault == XCB_CONN_CLOSED_INVALID_SCREEN) {
        reason = connectionFault(fault);
    } else {
        reason = "cannot connect to the X server at " + name;
        if (savedErrno == EMFILE || savedErrno == ENFILE)
            reason += ": " + std::string(std::strerror(savedErrno));
    }
    return nullptr;
}

std::string describeError(const xcb_generic_error_t& error) {
    char line[160];
    // The table ends at code 17, so an extension's error, say 130, has no name and is shown as
    // "error 130".
    const char* name = error.error_code < sizeof ERROR_NAMES / sizeof ERROR_NAMES[0]
                           ? ERROR_NAMES[error.error_code]
                           : nullptr;
    const char* request = requestName(error.major_code);
    char code[16];
    char major[16];
    std::snprintf(code, sizeof code, "error %u", error.error_code);
    // For an extension the major number names the extension and the minor one its request, so both
    // are needed.
    std::snprintf(major, sizeof major, "%u.%u", error.major_code, error.minor_code);
    // A refused put might read "BadMatch (request PutImage, value 0x400001)". A line longer than
    // the buffer is cut, not overrun.
    std::snprintf(line, sizeof line, "the X server reported an error: %s (request %s, value 0x%x)",
                  name != nullptr ? name : code, request != nullptr ? request : major,
                  error.resource_id);
    return line;
}

}  // namespace platform::x11
