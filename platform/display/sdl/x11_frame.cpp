/*
 * Reaches beneath an SDL window to its Xlib window and connection, for what SdlDisplay needs
 * beyond SDL's own calls. Frame flags become a window property from which a window manager picks
 * the frame's controls, a property of the root window tells whether such a manager is there, and
 * the connection's descriptor and event queue serve the display's wait. Functions given an SDL
 * window go through x11Window first and return a fallback answer when it is not on X11.
 */
#include "platform/display/sdl/x11_frame.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace platform::sdl {

namespace {

// Words of the _MOTIF_WM_HINTS property, as window managers read it.
constexpr unsigned long HINTS_FUNCTIONS = 1UL << 0;
constexpr unsigned long HINTS_DECORATIONS = 1UL << 1;

// Bits start at 1: by the Motif convention bit 0 means "all" and turns the other bits into
// exceptions.
constexpr unsigned long FUNCTION_RESIZE = 1UL << 1;
constexpr unsigned long FUNCTION_MOVE = 1UL << 2;
constexpr unsigned long FUNCTION_MINIMIZE = 1UL << 3;
constexpr unsigned long FUNCTION_MAXIMIZE = 1UL << 4;
constexpr unsigned long FUNCTION_CLOSE = 1UL << 5;

constexpr unsigned long DECORATION_BORDER = 1UL << 1;
constexpr unsigned long DECORATION_RESIZE_HANDLES = 1UL << 2;
constexpr unsigned long DECORATION_TITLE = 1UL << 3;
constexpr unsigned long DECORATION_MENU = 1UL << 4;
constexpr unsigned long DECORATION_MINIMIZE = 1UL << 5;
constexpr unsigned long DECORATION_MAXIMIZE = 1UL << 6;

bool x11Window(SDL_Window* window, ::Display*& display, ::Window& xwindow) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills info, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info)) return false;
    if (info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr;
}

int lostConnection(::Display*) {
    // Only async-signal-safe calls: the connection is gone and Xlib's state
    // cannot be trusted.
    const char* name = program_invocation_short_name;
    const char* text = ": lost the connection to the X server\n";
    ssize_t ignored = write(STDERR_FILENO, name, std::strlen(name));
    ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
    // Not exit(), whose handlers and static destructors could call Xlib again; if this handler
    // returned, Xlib would end the process itself.
    _exit(2);
}

}  // namespace

// Pure mapping without X calls. FCF_SIZEBORDER with FCF_TITLEBAR, for instance, gives functions 4
// | 2 = 6 and decorations 2 | 4 | 8 = 14.
MotifHints motifHintsFor(ULONG frameFlags) {
    MotifHints hints;
    hints.flags = HINTS_FUNCTIONS | HINTS_DECORATIONS;
    // Every frame can be moved; a frame can be closed through its system menu.
    hints.functions = FUNCTION_MOVE;
    hints.decorations = DECORATION_BORDER;
    if (frameFlags & FCF_SIZEBORDER) {
        hints.functions |= FUNCTION_RESIZE;
        hints.decorations |= DECORATION_RESIZE_HANDLES;
    }
    if (frameFlags & FCF_TITLEBAR) hints.decorations |= DECORATION_TITLE;
    if (frameFlags & FCF_SYSMENU) {
        hints.functions |= FUNCTION_CLOSE;
        hints.decorations |= DECORATION_MENU;
    }
    if (frameFlags & FCF_MINBUTTON) {
        hints.functions |= FUNCTION_MINIMIZE;
        hints.decorations |= DECORATION_MINIMIZE;
    }
    if (frameFlags & FCF_MAXBUTTON) {
        hints.functions |= FUNCTION_MAXIMIZE;
        hints.decorations |= DECORATION_MAXIMIZE;
    }
    return hints;
}

bool applyMotifHints(SDL_Window* window, ULONG frameFlags) {
    ::Display* display = nullptr;
    ::Window xwindow = 0;
    if (!x11Window(window, display, xwindow)) return false;
    const MotifHints hints = motifHintsFor(frameFlags);
    // flags, functions, decorations, input mode, status
    long words[5] = {static_cast<long>(hints.flags), static_cast<long>(hints.functions),
                     static_cast<long>(hints.decorations), 0, 0};
    const Atom property = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    // Format 32 means an array of long to Xlib, even where long has 64 bits, hence the type of
    // words. The property's atom also serves as its type.
    XChangeProperty(display, xwindow, property, property, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(words), 5);
    XFlush(display);
    return true;
}

bool windowManagerRunning(SDL_Window* window) {
    ::Display* display = nullptr;
    ::Window xwindow = 0;
    // Off X11 the answer is yes, so that readBorders still asks SDL for the decorations.
    if (!x11Window(window, display, xwindow)) return true;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool running = false;
    // Success alone proves nothing: a missing property also gives it, with type None and no items.
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &items, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && items == 1) {
        running = true;
    }
    if (data != nullptr) XFree(data);
    return running;
}

X11Connection connectionOf(SDL_Window* window) {
    ::Display* display = nullptr;
    ::Window xwindow = 0;
    if (!x11Window(window, display, xwindow)) return X11Connection{};
    return X11Connection{display, ConnectionNumber(display)};
}

// Does not block. An event Xlib has already read no longer makes the descriptor readable, so a
// wait on the descriptor alone would sleep past it.
bool eventsArrived(const X11Connection& connection) {
    if (connection.display == nullptr) return false;
    // After a flush: requests still in Xlib's buffer would otherwise wait
    // as long as the wait that follows.
    return XEventsQueued(static_cast<::Display*>(connection.display), QueuedAfterFlush) > 0;
}

// Makes no connection attempt: it only words a failure that has already happened, from the name
// Xlib would use.
std::string whyNoX11Display() {
    const char* name = XDisplayName(nullptr);
    if (name == nullptr || *name == '\0') return "no X display (DISPLAY is not set)";
    return std::string("cannot connect to the X server at ") + name;
}

void exitOnLostConnection() {
    XSetIOErrorHandler(lostConnection);
}

}  // namespace platform::sdl
