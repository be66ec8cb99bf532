// The window manager core: anchor block, queue, classes, the standard frame
// window and its client, placement, destruction, device contexts and the
// paint bracket.
#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/display/display_lifetime.h"
#include "platform/graphics/raster.h"
#include "platform/trace/trace_record.h"
#include "platform/window/window_manager_state.h"

namespace platform::core {

// Holds the windows, classes, queue, device contexts and paint spaces that the Win calls below
// work on. WinInitialize takes the display; a message queue and a registered class must follow
// before WinCreateStdWindow can succeed. A standard window is a frame and a client linked through
// partner. Sizes flow from WinSetWindowPos through the display's placeFrame into setClientSize,
// which fits the framebuffer, sends WM_SIZE and gathers the invalid area that WinBeginPaint hands
// out. A window procedure may destroy its own window, so code that goes on after calling one looks
// the window up again by handle.
State state;

namespace {

// Posted messages a queue holds when its creator asks for the default size.
constexpr LONG DEFAULT_QUEUE_SIZE = 256;
constexpr LONG MAX_QUEUE_SIZE = 65536;
// Input events waiting for retrieval; more are dropped, as a real queue would.
constexpr size_t INPUT_QUEUE_SIZE = 256;

// Width goes in the low 16 bits and height in the high 16: 640 by 480 packs to 0x01E00280.
MPARAM packSize(SIZEL size) {
    return MPFROM2SHORT(size.cx, size.cy);
}

const WindowClass* findClass(PCSZ name) {
    if (name == nullptr) return nullptr;
    for (const WindowClass& windowClass : state.classes) {
        if (windowClass.name == name) return &windowClass;
    }
    return nullptr;
}

// Releases what belongs to a window that is going away: its timers go with
// the object, its device context and paint presentation spaces with it.
void releaseWindow(HWND hwnd) {
    Window* window = findWindow(hwnd);
    if (window == nullptr) return;
    state.deviceContexts.release(window->deviceContext);
    state.paintSpaces.forEach([hwnd](HPS hps, PresentationSpace& ps) {
        if (ps.window == hwnd) state.paintSpaces.release(hps);
    });
    if (state.displayClient == hwnd) state.displayClient = NULLHANDLE;
    // Comes last: window points at the object given up here and must not be used afterwards.
    state.windows.release(hwnd);
}

// Sends WM_DESTROY to a client and releases it.
void destroyClient(HWND client) {
    Window* window = findClient(client);
    if (window == nullptr || window->destroying) return;
    // Set before the call, so that a WinDestroyWindow made while WM_DESTROY is handled returns
    // FALSE instead of sending the message again.
    window->destroying = true;
    // Read now, because releaseWindow clears displayClient.
    bool showsOnDisplay = state.displayClient == client;
    callWindowProcedure(client, WM_DESTROY, 0, 0);
    releaseWindow(client);
    // The display is null here if the window procedure called WinTerminate, which has then closed
    // the frame itself.
    if (showsOnDisplay && state.display != nullptr) state.display->closeFrame();
}

// Marks the frame, lets the client handle WM_DESTROY while the frame object still exists, then
// releases the frame. The frame gets no WM_DESTROY of its own. If the client was destroyed
// earlier, only the frame is left to release.
void destroyFrame(HWND frame) {
    Window* window = findWindow(frame);
    if (window == nullptr || window->destroying) return;
    window->destroying = true;
    destroyClient(window->partner);
    releaseWindow(frame);
}

}  // namespace

void keepChangedRect(Window& window, LONG left, LONG bottom, LONG right, LONG top) {
    window.dirty.add(RECTL{left, bottom, right, top});
}

Queue* currentQueue() {
    return state.queues.find(state.hmq);
}

void invalidate(Window& client, const RECTL& rect) {
    RECTL clipped{std::max<LONG>(rect.xLeft, 0), std::max<LONG>(rect.yBottom, 0),
                  std::min<LONG>(rect.xRight, client.size.cx),
                  std::min<LONG>(rect.yTop, client.size.cy)};
    // An empty rectangle, or one wholly outside the client, leaves the invalid area as it was;
    // setClientSize relies on this when nothing was uncovered.
    if (clipped.xLeft >= clipped.xRight || clipped.yBottom >= clipped.yTop) return;
    if (!client.invalid) {
        client.invalid = true;
        client.invalidRect = clipped;
        return;
    }
    // One bounding rectangle is kept, not a list: (0,0)-(10,10) followed by (90,90)-(100,100)
    // makes all of (0,0)-(100,100) invalid.
    RECTL& bounds = client.invalidRect;
    bounds.xLeft = std::min(bounds.xLeft, clipped.xLeft);
    bounds.yBottom = std::min(bounds.yBottom, clipped.yBottom);
    bounds.xRight = std::max(bounds.xRight, clipped.xRight);
    bounds.yTop = std::max(bounds.yTop, clipped.yTop);
}

// Taking the area also clears it, so a second WinBeginPaint with nothing invalidated in between
// gets an empty rectangle.
RECTL takeInvalidRect(Window& client) {
    RECTL rect{};
    if (client.invalid) {
        // The client may have shrunk since the region was gathered.
        rect = client.invalidRect;
        rect.xRight = std::min(rect.xRight, client.size.cx);
        rect.yTop = std::min(rect.yTop, client.size.cy);
        if (rect.xLeft >= rect.xRight || rect.yBottom >= rect.yTop) rect = RECTL{};
    }
    client.invalid = false;
    return rect;
}

// Keeps two sizes apart: client->size is the full client area that WM_SIZE reports, while the
// framebuffer covers only the part the display shows. Either can change without the other. No
// painting is done here; areas to repaint are only marked invalid.
void setClientSize(HWND hwnd, SIZEL size) {
    Window* client = findClient(hwnd);
    if (client == nullptr) return;
    size.cx = std::max<LONG>(size.cx, 0);
    size.cy = std::max<LONG>(size.cy, 0);

    // Only the part of the client on the desktop gets pels; what both the old
    // and the new framebuffer hold is kept, new pels start black.
    SIZEL visible = state.display != nullptr ? state.display->visibleClientSize(size) : size;
    visible.cx = std::clamp<LONG>(visible.cx, 0, size.cx);
    visible.cy = std::clamp<LONG>(visible.cy, 0, size.cy);
    Framebuffer& old = client->framebuffer;
    // Pels that come onto the desktop without a change of size (the frame
    // moved) have never been painted: they become invalid, as uncovered.
    RECTL uncovered{};
    bool wider = visible.cx > old.width;
    bool taller = visible.cy > old.height;
    if (wider || taller) {
        // A strip when one side grew, everything when both did: from 100x80, growing to 120x80
        // gives (100,0)-(120,80), to 100x90 gives (0,80)-(100,90), and to 120x90 gives
        // (0,0)-(120,90).
        uncovered = RECTL{taller ? 0 : old.width, wider ? 0 : old.height, visible.cx, visible.cy};
    }
    if (visible.cx != old.width || visible.cy != old.height) {
        Framebuffer resized;
        resized.width = visible.cx;
        resized.height = visible.cy;
        // The display's own pels for the client it shows, when it lends them.
        Display::LentPels lent{};
        if (state.display != nullptr && hwnd == state.displayClient) {
            lent = state.display->lendPels(visible);
        }
        if (lent.origin != nullptr) {
            resized.lentOrigin = lent.origin;
            resized.lentStride = lent.stride;
        } else {
            resized.pels.assign(static_cast<size_t>(visible.cx) * static_cast<size_t>(visible.cy),
                                0);
        }
        LONG keepWidth = std::min(old.width, resized.width);
        LONG keepHeight = std::min(old.height, resized.height);
        // Copied row by row because the two framebuffers may differ in width. Both start at row 0,
        // the bottom, so the picture keeps its lower-left corner.
        for (LONG y = 0; y < keepHeight; ++y) {
            std::copy_n(old.row(y), keepWidth, resized.row(y));
        }
        // old refers to this same member, so its pels and its size had to be used before this
        // point.
        client->framebuffer = std::move(resized);
        // The display's picture of the client changed size: show all of it.
        client->dirty.clear();
        client->changedBounds = RECTL{};
        markChanged(*client, RECTL{0, 0, visible.cx, visible.cy});
    }

    SIZEL oldSize = client->size;
    // The size is unchanged, so no WM_SIZE goes out and only the newly visible strip is
    // invalidated.
    if (oldSize.cx == size.cx && oldSize.cy == size.cy) {
        invalidate(*client, uncovered);
        return;
    }
    // Stored before the message is sent, so that a WinBeginPaint made while WM_SIZE is handled
    // clips to the new size.
    client->size = size;
    callWindowProcedure(hwnd, WM_SIZE, packSize(oldSize), packSize(size));

    // Handling WM_SIZE may have destroyed the window or resized it again, so both the pointer and
    // the size are fetched afresh.
    client = findClient(hwnd);
    if (client != nullptr && (client->classStyle & CS_SIZEREDRAW) != 0) {
        invalidate(*client, RECTL{0, 0, client->size.cx, client->size.cy});
    }
}

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

HAB WinInitialize(ULONG) {
    if (state.hab != NULLHANDLE) return NULLHANDLE;  // one anchor block per thread
    state.display = acquireDisplay();
    // state.hab is still NULLHANDLE here, so the program may call WinInitialize again after a
    // failure.
    if (state.display == nullptr) return NULLHANDLE;
    state.keepChangedRects = state.display->presentsChangedRects();
    state.hab = state.anchors.create(0);
    return state.hab;
}

BOOL WinTerminate(HAB hab) {
    BOOL result = FALSE;
    if (validAnchor(hab)) {
        // Whatever the program left behind goes now, without calling it back.
        state.windows.forEach([](HWND, Window& window) { window.destroying = true; });
        if (state.displayClient != NULLHANDLE) state.display->closeFrame();
        state.windows.releaseAll();
        state.deviceContexts.releaseAll();
        state.presentationSpaces.releaseAll();
        state.paintSpaces.releaseAll();
        state.queues.releaseAll();
        state.anchors.releaseAll();
        state.classes.clear();
        state.arrived.clear();
        state.displayClient = NULLHANDLE;
        state.hmq = NULLHANDLE;
        state.hab = NULLHANDLE;
        // Dropped before the display is given back, so that state does not point at a released
        // display.
        state.display = nullptr;
        releaseDisplay();
        result = TRUE;
    }
    // A refused call is recorded too, with result 0.
    if (tracing::sink != nullptr) tracing::record("WinTerminate %d", static_cast<int>(result));
    return result;
}

HMQ WinCreateMsgQueue(HAB hab, LONG cmsg) {
    if (!validAnchor(hab) || state.hmq != NULLHANDLE) return NULLHANDLE;
    Queue queue;
    // A count of 0 or less gives 256 places, 100 gives 100, and 100000 is cut to 65536.
    LONG size = cmsg > 0 ? std::min(cmsg, MAX_QUEUE_SIZE) : DEFAULT_QUEUE_SIZE;
    queue.posted.reset(static_cast<size_t>(size));
    // Input has its own buffer, so a burst of it takes no room from posted messages.
    queue.input.reset(INPUT_QUEUE_SIZE);
    state.hmq = state.queues.create(std::move(queue));
    return state.hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    // Without the first test, NULLHANDLE would match state.hmq while no queue exists and the call
    // would return TRUE.
    if (hmq == NULLHANDLE || hmq != state.hmq) return FALSE;
    state.queues.release(hmq);
    state.hmq = NULLHANDLE;
    return TRUE;
}

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG) {
    if (!validAnchor(hab) || pszClassName == nullptr || pfnWndProc == nullptr) return FALSE;
    for (WindowClass& windowClass : state.classes) {
        // A name registered again is replaced in place, so each name occurs once in the list.
        if (windowClass.name == pszClassName) {
            windowClass.procedure = pfnWndProc;
            windowClass.style = flStyle;
            return TRUE;
        }
    }
    state.classes.push_back(WindowClass{pszClassName, pfnWndProc, flStyle});
    return TRUE;
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG, HMODULE, ULONG, HWND* phwndClient) {
    // Cleared first, so that each failure below leaves NULLHANDLE in the caller's variable.
    if (phwndClient != nullptr) *phwndClient = NULLHANDLE;
    if (hwndParent != HWND_DESKTOP || state.hab == NULLHANDLE || currentQueue() == nullptr) {
        return NULLHANDLE;
    }
    const WindowClass* windowClass = findClass(pszClientClass);
    if (windowClass == nullptr) return NULLHANDLE;

    std::string reason;
    ULONG frameFlags = pflCreateFlags != nullptr ? *pflCreateFlags : 0;
    // Once this succeeds the display's frame is open, and each later failure has to see that it is
    // closed.
    if (!state.display->openFrame(pszTitle != nullptr ? pszTitle : "", frameFlags, reason)) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", program_invocation_short_name,
                     reason.c_str());
        return NULLHANDLE;
    }

    Window frame;
    frame.visible = (flStyle & WS_VISIBLE) != 0;
    HWND hwndFrame = state.windows.create(std::move(frame));
    Window client;
    client.isClient = true;
    client.partner = hwndFrame;
    // Procedure and style are copied, so registering the class again later does not alter the
    // values this window holds.
    client.procedure = windowClass->procedure;
    client.classStyle = windowClass->style;
    client.visible = true;
    // Room for the timers a program starts, so that starting one in a window
    // procedure does not allocate.
    client.timers.reserve(4);
    HWND hwndClient = state.windows.create(std::move(client));
    if (hwndFrame == NULLHANDLE || hwndClient == NULLHANDLE) {
        state.windows.release(hwndFrame);
        state.windows.release(hwndClient);
        state.display->closeFrame();
        return NULLHANDLE;
    }
    // The client's handle did not exist when the frame was created, so the frame's half of the
    // link is filled in now.
    findWindow(hwndFrame)->partner = hwndClient;
    // Set before WM_CREATE is sent, so that destroying the client while handling it also closes
    // the display's frame.
    state.displayClient = hwndClient;

    // A nonzero answer to WM_CREATE stops the creation.
    MRESULT refused = callWindowProcedure(hwndClient, WM_CREATE, 0, 0);
    if (refused != 0 || findClient(hwndClient) == nullptr || findWindow(hwndFrame) == nullptr) {
        // False when the client was already destroyed during WM_CREATE: destroyClient has closed
        // the frame then, and it must not be closed twice.
        bool showsOnDisplay = state.displayClient == hwndClient;
        releaseWindow(hwndClient);
        releaseWindow(hwndFrame);
        if (showsOnDisplay) state.display->closeFrame();
        return NULLHANDLE;
    }
    // Filled in only now, so a window procedure handling WM_CREATE still finds NULLHANDLE there
    // and must use the handle it is passed.
    if (phwndClient != nullptr) *phwndClient = hwndClient;
    return hwndFrame;
}

BOOL WinSetWindowPos(HWND hwnd, HWND, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    Window* frame = findWindow(hwnd);
    if (frame == nullptr || frame->isClient) return FALSE;
    // The flags choose which arguments count: with SWP_SIZE alone, x and y are ignored and the
    // stored position goes to placeFrame again.
    if ((fl & SWP_MOVE) != 0) frame->position = {x, y};
    if ((fl & SWP_SIZE) != 0) frame->size = {cx, cy};
    if ((fl & SWP_SHOW) != 0) frame->visible = true;
    if ((fl & SWP_HIDE) != 0) frame->visible = false;
    if ((fl & (SWP_MOVE | SWP_SIZE | SWP_SHOW)) == 0) return TRUE;

    HWND client = frame->partner;
    // The display turns the frame's size into the client's. frame is not touched after
    // setClientSize, since handling WM_SIZE may destroy it.
    SIZEL clientSize = state.display->placeFrame(frame->position.x, frame->position.y,
                                                 frame->size.cx, frame->size.cy, frame->visible);
    setClientSize(client, clientSize);
    return TRUE;
}

BOOL WinDestroyWindow(HWND hwnd) {
    Window* window = findWindow(hwnd);
    if (window == nullptr || window->destroying) return FALSE;
    // Destroying a client by itself leaves its frame object in place until the frame is destroyed
    // too.
    if (window->isClient) {
        destroyClient(hwnd);
    } else {
        destroyFrame(hwnd);
    }
    return TRUE;
}

HDC WinOpenWindowDC(HWND hwnd) {
    Window* window = findClient(hwnd);
    if (window == nullptr) return NULLHANDLE;
    // A window has one device context: further calls return the same handle while it is alive, and
    // releaseWindow gives it up.
    if (state.deviceContexts.find(window->deviceContext) == nullptr) {
        window->deviceContext = state.deviceContexts.create(DeviceContext{hwnd});
    }
    return window->deviceContext;
}

HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* prclPaint) {
    if (tracing::recordingCalls()) tracing::record("WinBeginPaint");
    Window* window = findClient(hwnd);
    // Painting through a presentation space of the caller's is not offered.
    if (window == nullptr || hps != NULLHANDLE) return NULLHANDLE;
    PresentationSpace paint;
    paint.window = hwnd;
    raster::colourOf(paint.colour, paint.rgb);
    HPS paintSpace = state.paintSpaces.create(paint);
    if (paintSpace == NULLHANDLE) return NULLHANDLE;
    // Taken only once the paint space exists, so that a failed call leaves the area invalid for a
    // later paint.
    RECTL update = takeInvalidRect(*window);
    if (prclPaint != nullptr) *prclPaint = update;
    return paintSpace;
}

BOOL WinEndPaint(HPS hps) {
    if (tracing::recordingCalls()) tracing::record("WinEndPaint");
    // The invalid area was already cleared by WinBeginPaint; whatever became invalid since then
    // stays for the next paint.
    return state.paintSpaces.release(hps) ? TRUE : FALSE;
}
