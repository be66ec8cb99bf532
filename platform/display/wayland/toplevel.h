// SPDX-License-Identifier: MIT
// toplevel.h: the client surface as a desktop window, and its frame.
//
// The frame: the title, a close control, resizable, no minimise where the
// decorations let it be left out. Decorations come from the compositor
// (xdg-decoration, server side) when it offers them; otherwise from libdecor
// (its cairo plugin draws a title bar with the controls beside the surface),
// when a libdecor plugin is installed; otherwise the window has none.
//
// The compositor decides the size: a configure with a size is a resize of
// the client; a configure without one leaves the size to the program, which
// then takes the size the window last had while it was neither maximised nor
// fullscreen (the one it asked for, at first). With
// libdecor the outer frame includes its title bar, so a frame of a given
// outer size has a client that much smaller; with server-side decorations
// their size is the compositor's and unknown here, so the client gets the
// whole outer size. A Wayland client cannot place its window: the compositor
// does.
#pragma once

#include <wayland-client.h>

#include <string>

#include "platform/display/wayland/wayland_connection.h"
#include "platform/pm.h"

struct libdecor;
struct libdecor_frame;
struct libdecor_configuration;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace platform::wayland {

class Toplevel {
public:
    enum class Decorations { None, Server, Libdecor };

    Toplevel() = default;
    ~Toplevel();
    Toplevel(const Toplevel&) = delete;
    Toplevel& operator=(const Toplevel&) = delete;

    // Makes the window for the surface, not yet shown.
    bool open(Connection& connection, wl_surface* surface, const char* title, const char* appId,
              bool resizable, std::string& reason);
    void close();
    Decorations decorations() const { return decorations_; }

    // Shows the window asking for a client of the given size, and waits
    // (bounded) for the compositor's first configure. Returns the client
    // size the compositor settled on.
    SIZEL show(SIZEL wanted, std::string& reason);
    bool shown() const { return shown_; }
    // What the decorations add to the client: outer = client + this.
    SIZEL decorationSize() const;

    // A resize the compositor asked for since the last call (0 x 0: none).
    SIZEL takeResize();
    // Whether the close control (or the compositor) asked to close.
    bool takeClose();
    // Whether a resize or a close waits to be taken.
    bool pending() const { return closeAsked_ || resize_.cx > 0; }
    // The size of the client the buffers now have.
    void setClientSize(SIZEL size);

private:
    static void xdgSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial);
    static void xdgToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height,
                                     wl_array* states);
    static void xdgToplevelClose(void* data, xdg_toplevel*);
    static void decorConfigure(libdecor_frame* frame, libdecor_configuration* configuration,
                               void* data);
    static void decorClose(libdecor_frame*, void* data);
    static void decorCommit(libdecor_frame*, void* data);
    static void decorDismissPopup(libdecor_frame*, const char*, void*) {}
    bool openLibdecor(const char* title, const char* appId, bool resizable);
    void askedSize(int32_t width, int32_t height);
    // The size a configure without one gives: the last one while neither
    // maximised nor fullscreen.
    SIZEL ownSize() const;
    // Sizes the client to what the decorations leave of the outer size.
    void fitClient(SIZEL outer);

    Connection* connection_ = nullptr;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* xdgToplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* serverDecoration_ = nullptr;
    libdecor* decor_ = nullptr;
    libdecor_frame* frame_ = nullptr;
    Decorations decorations_ = Decorations::None;
    bool configured_ = false;
    bool shown_ = false;
    bool closeAsked_ = false;
    SIZEL size_{0, 0};     // the client's size now
    SIZEL pending_{0, 0};  // asked by the latest toplevel configure
    SIZEL resize_{0, 0};   // to report
    // Whether the latest configure has the window maximised or fullscreen,
    // and the client's size the last time it was neither.
    bool pendingEnlarged_ = false;
    bool enlarged_ = false;
    SIZEL floating_{0, 0};
};

}  // namespace platform::wayland
