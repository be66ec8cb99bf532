/*
 * Turns SDL events into the core's input events, appended to the caller's vector in the order they
 * come. The window id and client size must be set first, since they decide which events count and
 * where a press lands. The caller starts each batch with beginBatch, then passes its events to
 * translate one by one; the batch flags drop repeated closes and exposures.
 */
#include "platform/display/sdl/event_translator.h"

#include <algorithm>

namespace platform::sdl {

void EventTranslator::beginBatch() {
    closeInBatch_ = false;
    exposeInBatch_ = false;
}

void EventTranslator::addClose(std::vector<InputEvent>& out) {
    if (closeInBatch_) return;
    closeInBatch_ = true;
    out.push_back(InputEvent{InputEvent::Kind::Close});
}

void EventTranslator::translate(const SDL_Event& event, std::vector<InputEvent>& out) {
    switch (event.type) {
        case SDL_QUIT:
            // A quit event carries no window id, so it is taken without the window check.
            addClose(out);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == windowId_) translateWindowEvent(event.window, out);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            const SDL_MouseButtonEvent& button = event.button;
            if (button.windowID != windowId_) break;
            InputEvent::Kind kind;
            if (button.button == SDL_BUTTON_LEFT) {
                kind = InputEvent::Kind::Button1Down;
            } else if (button.button == SDL_BUTTON_RIGHT) {
                kind = InputEvent::Kind::Button2Down;
            } else {
                break;
            }
            // An empty client has no pel to press, and the clamps below need an upper bound of at
            // least 0.
            if (clientSize_.cx <= 0 || clientSize_.cy <= 0) break;
            // A press lies on a client pel; the clamp only guards against a
            // size that changed on screen before its event reached us.
            const LONG x = std::clamp<LONG>(button.x, 0, clientSize_.cx - 1);
            const LONG yDown = std::clamp<LONG>(button.y, 0, clientSize_.cy - 1);
            // In a client 372 pels high, row 0 from the top becomes y 371 and row 371 becomes y 0.
            out.push_back(InputEvent{kind, x, clientSize_.cy - 1 - yDown});
            break;
        }
        default:
            break;
    }
}

void EventTranslator::translateWindowEvent(const SDL_WindowEvent& event,
                                           std::vector<InputEvent>& out) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            const SIZEL size{event.data1, event.data2};
            // A size already given through setClientSize is not news to the core and makes no
            // Resize.
            if (size.cx == clientSize_.cx && size.cy == clientSize_.cy) break;
            // Stored at once, so that later presses and exposures in the same batch use the new
            // size.
            clientSize_ = size;
            out.push_back(InputEvent{InputEvent::Kind::Resize, size.cx, size.cy});
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            if (exposeInBatch_) break;
            exposeInBatch_ = true;
            out.push_back(InputEvent{InputEvent::Kind::Expose, 0, 0,
                                     RECTL{0, 0, clientSize_.cx, clientSize_.cy}});
            break;
        case SDL_WINDOWEVENT_CLOSE:
            addClose(out);
            break;
        default:
            break;
    }
}

}  // namespace platform::sdl
