// SPDX-License-Identifier: MIT
#include "platform/display/wayland/toplevel.h"

#include <dirent.h>
#include <dlfcn.h>
#include <libdecor.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/display/posix/ready_wait.h"
#include "platform/time/system_clock.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

namespace {

// How long show() waits for the compositor's first configure.
constexpr int64_t CONFIGURE_WAIT_NS = 5'000'000'000;
// The largest client side taken from a configure: a compositor that asks
// for more gets this much (a buffer of 8192 x 8192 pels is 256 MB).
constexpr int32_t MAX_CLIENT_SIDE = 8192;

// Whether a libdecor plugin loads. libdecor says on stderr when it finds
// none and falls back on a plugin of its own that crashes (libdecor 0.1), so
// the plugin is loaded here first: when it does not load (not installed, or
// no file descriptor left), the window is left plain; when it does, libdecor
// finds it loaded.
bool libdecorPluginLoads() {
    const char* dir = std::getenv("LIBDECOR_PLUGIN_DIR");
    // An empty variable counts as unset, so the directory fixed at build time is searched in both
    // cases.
    if (dir == nullptr || *dir == '\0') dir = QUORVEL_LIBDECOR_PLUGIN_DIR;
    DIR* listing = opendir(dir);
    if (listing == nullptr) return false;
    bool loaded = false;
    while (dirent* entry = readdir(listing)) {
        const size_t length = std::strlen(entry->d_name);
        // The length test comes first because the comparison steps back three characters from the
        // end: "." and ".." are too short for that, and a file named just ".so" is passed over as
        // well.
        if (length <= 3 || std::strcmp(entry->d_name + length - 3, ".so") != 0) continue;
        const std::string path = std::string(dir) + "/" + entry->d_name;
        // Kept loaded for good, as libdecor keeps it.
        if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr) {
            // One plugin that loads is enough, so the rest of the directory is not tried.
            loaded = true;
            break;
        }
    }
    closedir(listing);
    return loaded;
}

// The connection libdecor works on: its error callback gets nothing else.
Connection* decorConnection = nullptr;

void decorError(libdecor*, libdecor_error, const char* message) {
    // openLibdecor sets the connection before it calls libdecor_new, so an error raised during
    // that very call already has somewhere to go.
    if (decorConnection == nullptr) return;
    decorConnection->fail(std::string("the window's decorations failed: ") +
                          (message != nullptr ? message : "no reason given"));
}

// The braces zero the whole struct before the one callback is set by name, so a slot that the
// library's header has besides it stays null.
libdecor_interface makeDecorInterface() {
    libdecor_interface iface{};
    iface.error = decorError;
    return iface;
}
// Not const, since libdecor_new takes a pointer to a mutable interface, and of static storage
// because libdecor goes on using it after that call.
libdecor_interface DECOR_INTERFACE = makeDecorInterface();

}  // namespace

// close() asks the connection whether it has failed, so the Connection given to open() must
// outlive this object.
Toplevel::~Toplevel() {
    close();
}

// Picks one of three ways in turn: libdecor when the compositor has no decoration manager and a
// plugin loads, else a plain xdg_toplevel, with server-side decorations if the manager exists.
// Nothing is committed on the plain path, so the window appears only after show(). Starting with
// close() lets the same object be opened again.
bool Toplevel::open(Connection& connection, wl_surface* surface, const char* title,
                    const char* appId, bool resizable, std::string& reason) {
    close();
    connection_ = &connection;
    surface_ = surface;
    const Globals& globals = connection.globals();
    // The tests run left to right: no plugin is loaded when the compositor offers decorations, and
    // a libdecor that fails falls through to the plain window below.
    if (globals.decorations == nullptr && libdecorPluginLoads() &&
        openLibdecor(title, appId, resizable)) {
        return true;
    }
    // Static because libwayland keeps the pointer to a listener and does not copy it.
    static const xdg_surface_listener surfaceListener{xdgSurfaceConfigure};
    // The two null slots belong to events of later xdg_toplevel versions; globalAdded binds
    // xdg_wm_base at version 1, so they are not sent.
    static const xdg_toplevel_listener toplevelListener{xdgToplevelConfigure, xdgToplevelClose,
                                                        nullptr, nullptr};
    xdgSurface_ = xdg_wm_base_get_xdg_surface(globals.wmBase, surface);
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
    xdgToplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(xdgToplevel_, &toplevelListener, this);
    xdg_toplevel_set_title(xdgToplevel_, title);
    xdg_toplevel_set_app_id(xdgToplevel_, appId);
    (void)resizable;  // a plain window's size is the compositor's
    if (globals.decorations != nullptr) {
        // The decoration object has to exist before a buffer is attached to the surface, which
        // holds here because the first commit is left to show().
        serverDecoration_ =
            zxdg_decoration_manager_v1_get_toplevel_decoration(globals.decorations, xdgToplevel_);
        zxdg_toplevel_decoration_v1_set_mode(serverDecoration_,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        decorations_ = Decorations::Server;
    } else {
        decorations_ = Decorations::None;
    }
    (void)reason;
    return true;
}

// On false both decor_ and frame_ are null again, so open() can give the surface its xdg_surface
// role itself and close() finds nothing of libdecor's to release.
bool Toplevel::openLibdecor(const char* title, const char* appId, bool resizable) {
    decorConnection = connection_;
    decor_ = libdecor_new(connection_->display(), &DECOR_INTERFACE);
    // libdecor_new does not tell why it failed, so an error the display has met by now is recorded
    // on the connection.
    connection_->checkAlive();
    if (decor_ == nullptr) return false;
    static libdecor_frame_interface frameInterface = [] {
        libdecor_frame_interface iface{};
        iface.configure = decorConfigure;
        iface.close = decorClose;
        iface.commit = decorCommit;
        iface.dismiss_popup = decorDismissPopup;
        return iface;
    }();
    frame_ = libdecor_decorate(decor_, surface_, &frameInterface, this);
    if (frame_ == nullptr) {
        // Dropped and nulled at once, else close() would release the context a second time.
        libdecor_unref(decor_);
        decor_ = nullptr;
        return false;
    }
    libdecor_frame_set_title(frame_, title);
    libdecor_frame_set_app_id(frame_, appId);
    libdecor_frame_unset_capabilities(frame_, LIBDECOR_ACTION_MINIMIZE);
    if (!resizable) libdecor_frame_unset_capabilities(frame_, LIBDECOR_ACTION_RESIZE);
    decorations_ = Decorations::Libdecor;
    return true;
}

// Can be called at any time, also twice or before open(): each handle is tested first and nulled
// afterwards. A null connection_ counts as alive, but then there is nothing to release.
void Toplevel::close() {
    // libdecor's plugin cannot tear down on a connection that has failed:
    // what it holds is then left to the end of the process.
    const bool alive = connection_ == nullptr || !connection_->failed();
    if (frame_ != nullptr && alive) libdecor_frame_unref(frame_);
    if (decor_ != nullptr && alive) libdecor_unref(decor_);
    // Reverse order of creation, which xdg-shell asks for: the decoration goes before its
    // toplevel, and the toplevel before its xdg_surface.
    if (serverDecoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(serverDecoration_);
    if (xdgToplevel_ != nullptr) xdg_toplevel_destroy(xdgToplevel_);
    if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
    frame_ = nullptr;
    decor_ = nullptr;
    serverDecoration_ = nullptr;
    xdgToplevel_ = nullptr;
    xdgSurface_ = nullptr;
    // All window state goes back to its start, so a later open() does not inherit a configure, a
    // close request or a size from the window before it.
    configured_ = shown_ = closeAsked_ = pendingEnlarged_ = enlarged_ = false;
    size_ = pending_ = resize_ = floating_ = SIZEL{0, 0};
    decorations_ = Decorations::None;
}

// Both configure paths end here. The size is only noted in resize_, and the client changes when
// show() or the taker of takeResize() acts on it. Each side is capped separately: 10000 x 600
// becomes 8192 x 600.
void Toplevel::askedSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    width = std::min(width, MAX_CLIENT_SIDE);
    height = std::min(height, MAX_CLIENT_SIDE);
    // A configure that only changes states, such as focus, repeats the present size and so reports
    // no resize.
    if (width == size_.cx && height == size_.cy) return;
    resize_ = SIZEL{width, height};
}

// With a client of 800 x 600 maximised to 1920 x 1080, size_ becomes 1920 x 1080 while floating_
// stays 800 x 600, which is what ownSize() returns when a later configure names no size.
void Toplevel::setClientSize(SIZEL size) {
    size_ = size;
    if (!enlarged_) floating_ = size;
}

SIZEL Toplevel::ownSize() const {
    return floating_.cx > 0 && floating_.cy > 0 ? floating_ : size_;
}

// Only stores what was asked. xdg_surface's configure closes the sequence, and xdgSurfaceConfigure
// then applies the size and the states together.
void Toplevel::xdgToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height,
                                    wl_array* states) {
    auto* self = static_cast<Toplevel*>(data);
    self->pending_ = SIZEL{width, height};
    self->pendingEnlarged_ = false;
    // A wl_array counts bytes, so a size of 8 means two states.
    const size_t count = states != nullptr ? states->size / sizeof(uint32_t) : 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t state = static_cast<const uint32_t*>(states->data)[i];
        if (state == XDG_TOPLEVEL_STATE_MAXIMIZED || state == XDG_TOPLEVEL_STATE_FULLSCREEN)
            self->pendingEnlarged_ = true;
    }
}

void Toplevel::xdgSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* self = static_cast<Toplevel*>(data);
    // The acknowledgement has to precede the commit that answers this configure, so it is sent
    // before anything else is done.
    xdg_surface_ack_configure(surface, serial);
    self->configured_ = true;
    // Taken over before the resize is reported, because the setClientSize() that follows the
    // resize reads enlarged_ to decide whether floating_ moves along.
    self->enlarged_ = self->pendingEnlarged_;
    if (self->pending_.cx <= 0 || self->pending_.cy <= 0) {
        // The size is the program's: back to its own after a maximise.
        const SIZEL own = self->ownSize();
        self->askedSize(own.cx, own.cy);
    } else {
        self->askedSize(self->pending_.cx, self->pending_.cy);
    }
}

void Toplevel::xdgToplevelClose(void* data, xdg_toplevel*) {
    static_cast<Toplevel*>(data)->closeAsked_ = true;
}

void Toplevel::decorConfigure(libdecor_frame* frame, libdecor_configuration* configuration,
                              void* data) {
    auto* self = static_cast<Toplevel*>(data);
    int width = 0;
    int height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) {
        width = height = 0;
    }
    libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
    // When no window state comes with the configuration, enlarged_ keeps its last value.
    if (libdecor_configuration_get_window_state(configuration, &state)) {
        self->enlarged_ =
            (state & (LIBDECOR_WINDOW_STATE_MAXIMIZED | LIBDECOR_WINDOW_STATE_FULLSCREEN)) != 0;
    }
    // No size given: the program's own, the one from before a maximise.
    if (width <= 0 || height <= 0) {
        const SIZEL own = self->ownSize();
        width = own.cx;
        height = own.cy;
    }
    const SIZEL size{std::min(width, MAX_CLIENT_SIDE), std::min(height, MAX_CLIENT_SIDE)};
    // libdecor gets at least 1 x 1 even if no size is known yet, whereas askedSize() below ignores
    // a zero side.
    libdecor_state* committed =
        libdecor_state_new(std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1));
    // Handing over the configuration is what makes libdecor acknowledge it, so this is done for
    // each configure, even one that leaves the size alone.
    libdecor_frame_commit(frame, committed, configuration);
    libdecor_state_free(committed);
    self->configured_ = true;
    self->askedSize(size.cx, size.cy);
}

void Toplevel::decorClose(libdecor_frame*, void* data) {
    static_cast<Toplevel*>(data)->closeAsked_ = true;
}

void Toplevel::decorCommit(libdecor_frame*, void* data) {
    // Decorations drawn in synchronised subsurfaces show their changes only once the parent
    // surface is committed, so libdecor asks for that here.
    wl_surface_commit(static_cast<Toplevel*>(data)->surface_);
}

// The first call maps the window and waits; later calls only fit the client to the wanted outer
// size. A failure returns 0 x 0 with the reason set.
SIZEL Toplevel::show(SIZEL wanted, std::string& reason) {
    if (!shown_) {
        // Set before the window is mapped, so a first configure without a size finds the wanted
        // one through ownSize().
        setClientSize(wanted);
        shown_ = true;
        if (frame_ != nullptr) {
            libdecor_frame_map(frame_);
        } else {
            // A commit without a buffer is what prompts the compositor to send the first
            // configure.
            wl_surface_commit(surface_);
        }
        // The first configure says whether the compositor sets the size.
        const int64_t giveUp = systemMonotonicNs() + CONFIGURE_WAIT_NS;
        wl_display* display = connection_->display();
        while (!configured_) {
            // Requests still in the client's own buffer would never be answered, so they are
            // written out before each wait.
            connection_->flush();
            // wl_display_prepare_read refuses while events are queued; they are dispatched until
            // it succeeds, so none is left unseen during the wait.
            while (wl_display_prepare_read(display) != 0) {
                if (!connection_->dispatchPending()) break;
            }
            if (connection_->failed()) {
                reason = connection_->failure();
                return SIZEL{0, 0};
            }
            pollfd in{wl_display_get_fd(display), POLLIN, 0};
            // The deadline is a fixed moment, so other events that arrive meanwhile do not
            // lengthen the wait.
            const int ready = waitReady(&in, 1, giveUp, CloseSignals::Hold);
            // A prepared read must end in exactly one of these two calls, else the next reader of
            // the display would block.
            if (ready > 0) {
                if (wl_display_read_events(display) < 0) connection_->fail(faultOf(display));
            } else {
                wl_display_cancel_read(display);
            }
            connection_->dispatchPending();
            if (connection_->failed()) {
                reason = connection_->failure();
                return SIZEL{0, 0};
            }
            if (ready == 0 && !configured_) {
                reason = "the Wayland compositor did not configure the window";
                return SIZEL{0, 0};
            }
        }
    }
    // Only once the window is configured are libdecor's decorations known:
    // the client is what they leave of the outer size.
    fitClient(wanted);
    // A size the compositor asked for wins over the wanted one. It is cleared because the return
    // value already reports it, and takeResize() would report it again.
    if (resize_.cx > 0) {
        setClientSize(resize_);
        resize_ = SIZEL{0, 0};
    }
    return size_;
}

void Toplevel::fitClient(SIZEL outer) {
    const SIZEL extra = decorationSize();
    // For an outer size of 800 x 600 and decorations of 0 x 30 the client gets 800 x 570; the
    // floor of 1 keeps a very small outer size from giving a zero or negative side.
    const SIZEL client{std::max<LONG>(outer.cx - extra.cx, 1),
                       std::max<LONG>(outer.cy - extra.cy, 1)};
    if (resize_.cx != 0 || (client.cx == size_.cx && client.cy == size_.cy)) return;
    setClientSize(client);
    if (frame_ == nullptr) return;
    libdecor_state* state = libdecor_state_new(client.cx, client.cy);
    // A null configuration marks a resize of the program's own, with no configure to acknowledge.
    libdecor_frame_commit(frame_, state, nullptr);
    libdecor_state_free(state);
}

SIZEL Toplevel::decorationSize() const {
    if (frame_ == nullptr) return SIZEL{0, 0};
    int x = 0;
    int y = 0;
    // The client's origin expressed in frame coordinates is the extent of the decorations to its
    // left and above it: a title bar 30 high with no side border gives 0 x 30.
    libdecor_frame_translate_coordinate(frame_, 0, 0, &x, &y);
    return SIZEL{x, y};
}

// Reading clears the value, so one resize is handed out once.
SIZEL Toplevel::takeResize() {
    const SIZEL resize = resize_;
    resize_ = SIZEL{0, 0};
    return resize;
}

bool Toplevel::takeClose() {
    const bool asked = closeAsked_;
    closeAsked_ = false;
    return asked;
}

}  // namespace platform::wayland
