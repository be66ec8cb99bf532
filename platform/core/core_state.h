// SPDX-License-Identifier: MIT
// core_state.h: the core's state, the windows and handle tables that every
// PM-style call works on, below the window manager (window_manager.cpp), the
// message loop (message_queue.cpp) and the presentation space
// (presentation_space.cpp).
//
// One anchor block and one message queue at a time for the process's one
// thread; windows, device contexts and presentation spaces live in handle
// tables. Every frame window has one client window; the client has the
// framebuffer, the invalid rectangle, the timers and the device context.
// Here live the client's size, its invalid region, its changed areas and
// the call of its window procedure, which is the one way the core calls
// into the program; the display is called through state.display.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/handles.h"
#include "platform/display/app_identity.h"
#include "platform/display/display.h"
#include "platform/graphics/dirty_region.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/palette.h"
#include "platform/graphics/rect.h"
#include "platform/pm.h"

namespace platform::core {

struct Timer {
    ULONG id = 0;
    int64_t periodNs = 0;
    int64_t deadlineNs = 0;
    bool pending = false;  // due and not yet retrieved: at most one WM_TIMER waits
};

struct Window {
    bool isClient = false;
    HWND partner = NULLHANDLE;  // the frame's client, the client's frame
    PFNWP procedure = nullptr;  // clients only
    ULONG classStyle = 0;
    bool visible = false;
    bool destroying = false;
    POINTL position{};  // frames: lower-left corner on the desktop
    SIZEL size{};       // frames: outer size; clients: the reported client size
    // Clients only: the pels that lie on the desktop.
    Framebuffer framebuffer;
    // What changed since the last present.
    DirtyRegion dirty;
    bool invalid = false;
    Rect invalidRect;
    std::vector<Timer> timers;
    HDC deviceContext = NULLHANDLE;
};

struct DeviceContext {
    HWND window = NULLHANDLE;
};

struct PresentationSpace {
    HWND window = NULLHANDLE;
    LONG colour = CLR_NEUTRAL;
    Colour ink;  // what colour stands for, as the figures write it
    LONG marker = MARKSYM_CROSS;
    POINTL position{};
};

struct WindowClass {
    std::string name;
    PFNWP procedure = nullptr;
    ULONG style = 0;
};

// The posted messages, or the input, waiting in the queue: a ring of fixed
// capacity, so that posting never allocates.
class MessageRing {
public:
    void reset(size_t capacity) {
        slots_.assign(capacity, QMSG{});
        head_ = count_ = 0;
    }
    bool empty() const { return count_ == 0; }
    bool push(const QMSG& message) {
        if (count_ == slots_.size()) return false;
        slots_[(head_ + count_) % slots_.size()] = message;
        ++count_;
        return true;
    }
    QMSG pop() {
        QMSG message = slots_[head_];
        head_ = (head_ + 1) % slots_.size();
        --count_;
        return message;
    }

private:
    std::vector<QMSG> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};

struct Queue {
    MessageRing posted;
    MessageRing input;
};

struct State {
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    // The display installed for the next WinInitialize (start_up.h) and
    // the identity given with it.
    std::unique_ptr<Display> installed;
    const AppIdentity* installedIdentity = nullptr;
    // The display in use from WinInitialize to WinTerminate, and who the
    // program is to it.
    std::unique_ptr<Display> display;
    const AppIdentity* identity = nullptr;
    // The client of the frame that the display shows: input goes to it, and
    // its framebuffer is presented.
    HWND displayClient = NULLHANDLE;
    std::vector<WindowClass> classes;
    std::vector<InputEvent> arrived;  // reused by every look at the display
    ULONG lastTimeMs = 0;
    // Something the loop cannot go on without failed (memory ran out):
    // WinGetMsg ends the loop, and failureText says why.
    bool mustEnd = false;

    HandleTable<char> anchors{HandleKind::Anchor};
    HandleTable<Queue> queues{HandleKind::Queue};
    HandleTable<Window> windows{HandleKind::Window};
    HandleTable<DeviceContext> deviceContexts{HandleKind::DeviceContext};
    HandleTable<PresentationSpace> presentationSpaces{HandleKind::PresentationSpace};
    HandleTable<PresentationSpace> paintSpaces{HandleKind::PaintPresentationSpace};
};

extern State state;

// Why a call failed for want of something outside the program (no window
// could be opened, memory ran out), as WinQueryErrorText gives it: one line.
// Kept across WinTerminate, so that a failed WinInitialize can say why too.
void setFailureText(const char* text);
// For a failure that leaves the loop nothing to go on with: WinGetMsg
// returns FALSE from now on, and the text stays the reason.
void failAndEnd(const char* text);
// A new run: nothing has failed.
void clearFailure();
// The text of the last failure, "" when none.
const char* currentFailureText();

// Memory that runs out is one failure, wherever it happens in the platform:
// the core, a display or a container throws std::bad_alloc (or
// std::length_error for a size no allocation could give), and the PM-style
// call it happened in fails with OUT_OF_MEMORY as its reason and ends the
// loop (failAndEnd), so that the program says so in one line and ends with
// its failure status. Only the core's own pels of a resized client are kept
// as they were instead (resizeFramebuffer). Nothing thrown passes out of a
// PM-style call, into a window procedure or the program.
inline constexpr char OUT_OF_MEMORY[] = "out of memory";

// Runs call(); true when memory ran out inside it.
template <typename F>
bool memoryRanOut(F call) {
    try {
        call();
        return false;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return true;
}

// The result of call(); when memory runs out inside it, failed instead, and
// the loop ends with OUT_OF_MEMORY as the reason.
template <typename R, typename F>
R failingOnOutOfMemory(R failed, F call) {
    R result = failed;
    if (memoryRanOut([&] { result = call(); })) {
        failAndEnd(OUT_OF_MEMORY);
        return failed;
    }
    return result;
}

// Notes that the pels of rect (empty when a figure drew none) changed, for
// the next present.
inline void noteChanged(Window& window, const Rect& rect) {
    window.dirty.add(rect);
}

inline bool validAnchor(HAB hab) {
    return hab != NULLHANDLE && hab == state.hab;
}
inline Window* findWindow(HWND hwnd) {
    return state.windows.find(hwnd);
}
inline Window* findClient(HWND hwnd) {
    Window* window = state.windows.find(hwnd);
    return window != nullptr && window->isClient ? window : nullptr;
}
Queue* currentQueue();

// Calls the window's procedure, recording the entry and the return.
MRESULT callWindowProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Gives the client a new size: resizes its framebuffer to the part on the
// desktop, sends WM_SIZE when the size changed and, under CS_SIZEREDRAW,
// makes the whole client invalid.
void setClientSize(HWND client, SIZEL size);
// Adds the rectangle, clipped to the client, to the window's invalid region.
void invalidate(Window& client, const Rect& rect);
// The window's invalid region, clipped to the client; empty when valid.
Rect invalidRectOf(const Window& client);
// The same, and the window is valid afterwards.
Rect takeInvalidRect(Window& client);

}  // namespace platform::core
