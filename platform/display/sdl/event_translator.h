// event_translator.h: SDL events of the frame's window as platform input.
//
// Left button (1) presses become Button1Down and right button (3) presses
// Button2Down, at the client pel with y flipped to upward. A size change
// becomes Resize (only when the size really changed), an exposure an Expose of
// the whole client, and a close request, from the window manager or from
// SIGINT or SIGTERM (which SDL turns into SDL_QUIT), one Close. Everything
// else is dropped: nothing but a close request can end the program.
//
// The events that one wait collects form a batch; a batch holds at most one
// Close and one Expose, however many the window system sent.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/display/display.h"

namespace platform::sdl {

class EventTranslator {
public:
    // The window whose events count; events of other windows are dropped.
    void setWindow(Uint32 windowId) { windowId_ = windowId; }
    // The client size as the core knows it (after a placement).
    void setClientSize(SIZEL size) { clientSize_ = size; }

    void beginBatch();
    void translate(const SDL_Event& event, std::vector<InputEvent>& out);

private:
    void translateWindowEvent(const SDL_WindowEvent& event, std::vector<InputEvent>& out);
    void addClose(std::vector<InputEvent>& out);

    Uint32 windowId_ = 0;
    SIZEL clientSize_{0, 0};
    bool closeInBatch_ = false;
    bool exposeInBatch_ = false;
};

}  // namespace platform::sdl
