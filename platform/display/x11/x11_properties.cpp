// SPDX-License-Identifier: MIT
// The window's properties, which the window manager reads.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/display/app_identity.h"
#include "platform/display/x11/x11_display.h"

namespace platform::x11 {

// Describes the window to the window manager: setProperties gathers the title, class, process,
// decoration hints and icon, and hands each to setProperty, which sends it in as many requests as
// its size needs. connect must have filled atoms_ and maxRequestBytes_ first, and window_ must
// exist. Nothing here waits for a reply.
void X11Display::setProperty(xcb_atom_t property, xcb_atom_t type, uint8_t format, const void* data,
                             size_t count) {
    // In pieces that fit a request: an icon can be larger than one.
    const size_t unit = format / 8;
    // Counted in whole items, so no item is split between requests; the 32 bytes leave space for
    // the request's header. With 262140 bytes and format 32, room is 262108 / 4 = 65527 items.
    const size_t room = maxRequestBytes_ > 64 ? (maxRequestBytes_ - 32) / unit : 1;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint8_t mode = XCB_PROP_MODE_REPLACE;
    size_t done = 0;
    // The body runs once even for a count of 0, so an empty title still replaces the old one.
    do {
        const size_t piece = std::min(room, count - done);
        xcb_change_property(connection_, mode, window_, property, type, format,
                            static_cast<uint32_t>(piece), bytes + done * unit);
        // Only the first piece replaces the old value; later ones must append, or each would wipe
        // out the one before.
        mode = XCB_PROP_MODE_APPEND;
        done += piece;
    } while (done < count);
}

void X11Display::setProperties(const char* title, ULONG frameFlags, const AppIdentity& identity) {
    const size_t titleLength = std::strlen(title);
    setProperty(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title, titleLength);
    setProperty(atoms_[NET_WM_NAME], atoms_[UTF8_STRING], 8, title, titleLength);
    // WM_CLASS is two strings, each ended by a zero byte, so the length comes from size(): strlen
    // would stop after the first.
    std::string wmClass = std::string(identity.programName) + '\0' + identity.appId + '\0';
    setProperty(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass.data(), wmClass.size());
    const xcb_atom_t protocols[] = {atoms_[WM_DELETE_WINDOW], atoms_[NET_WM_PING]};
    setProperty(atoms_[WM_PROTOCOLS], XCB_ATOM_ATOM, 32, protocols, 2);
    const uint32_t pid = static_cast<uint32_t>(getpid());
    setProperty(atoms_[NET_WM_PID], XCB_ATOM_CARDINAL, 32, &pid, 1);
    char host[256] = {};
    // The last byte stays zero, so strlen finds an end even if the name was cut short.
    if (gethostname(host, sizeof host - 1) == 0) {
        setProperty(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, host, std::strlen(host));
    }
    const MotifHints motif = motifHintsFor(frameFlags);
    const uint32_t motifWords[5] = {motif.flags, motif.functions, motif.decorations, 0, 0};
    setProperty(atoms_[MOTIF_WM_HINTS], atoms_[MOTIF_WM_HINTS], 32, motifWords, 5);
    // WM_HINTS: input and initial state, the window is shown normally.
    const uint32_t wmHints[9] = {1U | 2U, 1, 1, 0, 0, 0, 0, 0, 0};
    setProperty(XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, wmHints, 9);
    setProperty(atoms_[NET_WM_WINDOW_TYPE], XCB_ATOM_ATOM, 32, &atoms_[NET_WM_WINDOW_TYPE_NORMAL],
                1);
    if (identity.icon != nullptr && identity.iconLength > 0) {
        setProperty(atoms_[NET_WM_ICON], XCB_ATOM_CARDINAL, 32, identity.icon, identity.iconLength);
    }
}

}  // namespace platform::x11
