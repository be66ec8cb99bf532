// x11_frame.h: what the frame needs from X11 beyond SDL.
//
// The frame's controls follow its creation flags through the Motif window
// manager hints, which window managers such as IceWM honour: a sizing border,
// a title bar, a system menu and a maximise button when asked for, and no
// minimise button unless FCF_MINBUTTON is given. A lost connection to the X
// server ends the program with one line on stderr and status 2, not with
// Xlib's default status 1, which is that of a normal run.
//
// Every function does nothing (and reports so) when the window is not on X11.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/pm.h"

namespace platform::sdl {

// The Motif hints for a frame: the flags, functions and decorations words.
struct MotifHints {
    unsigned long flags = 0;
    unsigned long functions = 0;
    unsigned long decorations = 0;
};
MotifHints motifHintsFor(ULONG frameFlags);

// Sets the frame's Motif hints on its X window; false when not on X11.
bool applyMotifHints(SDL_Window* window, ULONG frameFlags);

// Whether a window manager runs on the window's screen (EWMH check window).
// Off X11 the answer is true: the compositor decorates, if anyone does.
bool windowManagerRunning(SDL_Window* window);

// The window's X connection: its Xlib display, opaque here, and its file
// descriptor; none (nullptr, -1) off X11.
struct X11Connection {
    void* display = nullptr;
    int fd = -1;
};
X11Connection connectionOf(SDL_Window* window);

// Whether X events have arrived: those Xlib holds already and those waiting
// on the connection, which this reads. First sends what Xlib has buffered,
// so that nothing waits to be sent while the program sleeps.
bool eventsArrived(const X11Connection& connection);

// Why no X display could be opened: DISPLAY unset, or the server it names
// unreachable.
std::string whyNoX11Display();

// From now on a lost X connection prints one line and ends the process with
// status 2.
void exitOnLostConnection();

}  // namespace platform::sdl
