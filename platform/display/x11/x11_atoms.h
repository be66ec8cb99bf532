// SPDX-License-Identifier: MIT
// x11_atoms.h: the atoms the window and the window manager speak of.
#pragma once

#include <xcb/xcb.h>

namespace platform::x11 {

enum Atom {
    WM_PROTOCOLS,
    WM_DELETE_WINDOW,
    NET_WM_PING,
    NET_WM_PID,
    NET_WM_NAME,
    UTF8_STRING,
    MOTIF_WM_HINTS,
    NET_FRAME_EXTENTS,
    NET_REQUEST_FRAME_EXTENTS,
    NET_SUPPORTING_WM_CHECK,
    NET_WM_ICON,
    NET_WM_WINDOW_TYPE,
    NET_WM_WINDOW_TYPE_NORMAL,
    NET_ACTIVE_WINDOW,
    NET_SUPPORTED,
    ATOM_COUNT,
};

// Asks the server for every atom at once; the replies come in order.
void requestAtoms(xcb_connection_t* connection, xcb_intern_atom_cookie_t (&cookies)[ATOM_COUNT]);

}  // namespace platform::x11
