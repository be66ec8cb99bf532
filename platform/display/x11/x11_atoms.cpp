// SPDX-License-Identifier: MIT
#include "platform/display/x11/x11_atoms.h"

#include <cstdint>
#include <cstring>

namespace platform::x11 {

namespace {

// The order must be that of enum Atom, since a name's index is its enum value: NET_WM_PING is 2,
// so cookies[2] answers for "_NET_WM_PING". A misplaced name would silently yield the wrong atom.
const char* const ATOM_NAMES[ATOM_COUNT] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_PING",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_MOTIF_WM_HINTS",
    "_NET_FRAME_EXTENTS",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_ICON",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTED",
};

}  // namespace

void requestAtoms(xcb_connection_t* connection, xcb_intern_atom_cookie_t (&cookies)[ATOM_COUNT]) {
    for (int i = 0; i < ATOM_COUNT; ++i) {
        // The 0 asks the server to create an atom that does not exist yet.
        cookies[i] = xcb_intern_atom(
            connection, 0, static_cast<uint16_t>(std::strlen(ATOM_NAMES[i])), ATOM_NAMES[i]);
    }
}

}  // namespace platform::x11
