// window_manager_state.h: the state of the window manager core, shared by
// the files that implement the PM-style calls.
//
// One anchor block and one message queue at a time for the process's one
// thread; windows, device contexts and presentation spaces live in handle
// tables. Every frame window has one client window; the client has the
// framebuffer, the invalid rectangle, the timers and the device context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/graphics/dirty_region.h"
#include "platform/graphics/framebuffer.h"
#include "platform/pm.h"
#include "platform/window/handles.h"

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
    // What changed since the last present: rectangles for a display that
    // shows them one by one, else only their bounds.
    DirtyRegion dirty;
    RECTL changedBounds{};
    bool invalid = false;
    RECTL invalidRect{};
    std::vector<Timer> timers;
    HDC deviceContext = NULLHANDLE;
};

struct DeviceContext {
    HWND window = NULLHANDLE;
};

struct PresentationSpace {
    HWND window = NULLHANDLE;
    LONG colour = CLR_NEUTRAL;
    uint32_t rgb = 0;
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
    Display* display = nullptr;
    bool keepChangedRects = true;  // the display presents rectangle by rectangle
    // The client of the frame that the display shows: input goes to it, and
    // its framebuffer is presented.
    HWND displayClient = NULLHANDLE;
    std::vector<WindowClass> classes;
    std::vector<InputEvent> arrived;  // reused by every look at the display
    ULONG lastTimeMs = 0;

    HandleTable<char> anchors{HandleKind::Anchor};
    HandleTable<Queue> queues{HandleKind::Queue};
    HandleTable<Window> windows{HandleKind::Window};
    HandleTable<DeviceContext> deviceContexts{HandleKind::DeviceContext};
    HandleTable<PresentationSpace> presentationSpaces{HandleKind::PresentationSpace};
    HandleTable<PresentationSpace> paintSpaces{HandleKind::PaintPresentationSpace};
};

extern State state;

// Adds a changed rectangle to the window's dirty region, for a display that
// presents rectangle by rectangle. Out of line, so that the bounds a
// figure's drawing has in registers need not go through memory on the way
// to the bounds-only path.
void keepChangedRect(Window& window, LONG left, LONG bottom, LONG right, LONG top);

// Grows the changed bounds of a display that takes only those to take in a
// figure's box, which is not empty.
inline void growChangedBounds(Window& window, const RECTL& rect) {
    RECTL& b = window.changedBounds;
    if (b.xLeft >= b.xRight) {
        b = rect;
        return;
    }
    // Each side grows only a few times in a frame, so these tests are well
    // predicted and the stores rare; as selections, they would take twice
    // the instructions.
    if (rect.xLeft < b.xLeft) b.xLeft = rect.xLeft;
    if (rect.yBottom < b.yBottom) b.yBottom = rect.yBottom;
    if (rect.xRight > b.xRight) b.xRight = rect.xRight;
    if (rect.yTop > b.yTop) b.yTop = rect.yTop;
}

// Records that the figure in rect changed pels; rect is never empty.
inline void markChangedBox(Window& window, const RECTL& rect) {
    if (state.keepChangedRects) {
        keepChangedRect(window, rect.xLeft, rect.yBottom, rect.xRight, rect.yTop);
    } else {
        growChangedBounds(window, rect);
    }
}

// Records that the figure in rect (empty when nothing was drawn) changed pels.
inline void markChanged(Window& window, const RECTL& rect) {
    if (state.keepChangedRects) {
        keepChangedRect(window, rect.xLeft, rect.yBottom, rect.xRight, rect.yTop);
        return;
    }
    if (rect.xLeft >= rect.xRight || rect.yBottom >= rect.yTop) return;
    growChangedBounds(window, rect);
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
void invalidate(Window& client, const RECTL& rect);
// The window's invalid region, clipped to the client; the window is valid
// afterwards.
RECTL takeInvalidRect(Window& client);

}  // namespace platform::core
