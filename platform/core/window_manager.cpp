// SPDX-License-Identifier: MIT
// The window manager core: anchor block, queue, classes, the standard frame
// window and its client, placement, destruction, device contexts and the
// paint bracket.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/core_state.h"
#include "platform/graphics/raster.h"
#include "platform/trace/trace_record.h"

namespace platform::core {

namespace {

// Posted messages a queue holds when its creator asks for the default size.
constexpr LONG DEFAULT_QUEUE_SIZE = 256;
// Caps what a program can make the queue reserve: WinCreateMsgQueue turns a request for 100000
// into 65536.
constexpr LONG MAX_QUEUE_SIZE = 65536;
// Input events waiting for retrieval; more are dropped, as a real queue would.
constexpr size_t INPUT_QUEUE_SIZE = 256;

// The result points into state.classes, so it must not be kept across a call into the program,
// which may register classes or terminate. newClient copies what it needs before WM_CREATE is
// sent.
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
    // The window's fields are read here while it is still in the table; its own entry goes last.
    state.deviceContexts.release(window->deviceContext);
    // A paint space is still open here when the window is destroyed between WinBeginPaint and
    // WinEndPaint.
    state.paintSpaces.forEach([hwnd](HPS hps, PresentationSpace& ps) {
        if (ps.window == hwnd) state.paintSpaces.release(hps);
    });
    // Once this is cleared, nothing tells that the window was the one on the display, so callers
    // that must close the frame note it beforehand.
    if (state.displayClient == hwnd) state.displayClient = NULLHANDLE;
    state.windows.release(hwnd);
}

// Sends WM_DESTROY to a client and releases it.
void destroyClient(HWND client) {
    Window* window = findClient(client);
    // The flag stops recursion: a procedure that calls WinDestroyWindow again while handling
    // WM_DESTROY gets FALSE instead of a second WM_DESTROY.
    if (window == nullptr || window->destroying) return;
    window->destroying = true;
    // Noted before the callback, because releaseWindow clears state.displayClient.
    bool showsOnDisplay = state.displayClient == client;
    callWindowProcedure(client, WM_DESTROY, 0, 0);
    releaseWindow(client);
    // The display is null here if the program called WinTerminate while handling WM_DESTROY; that
    // call has closed the frame already.
    if (showsOnDisplay && state.display != nullptr) state.display->closeFrame();
}

// The client goes first, so its procedure still finds the frame during WM_DESTROY. A client that
// was destroyed on its own earlier is passed over, as destroyClient returns when its lookup fails.
void destroyFrame(HWND frame) {
    Window* window = findWindow(frame);
    if (window == nullptr || window->destroying) return;
    window->destroying = true;
    destroyClient(window->partner);
    releaseWindow(frame);
}

// A client window of the class, not yet in the window table.
Window newClient(const WindowClass& windowClass) {
    Window client;
    client.isClient = true;
    client.procedure = windowClass.procedure;
    client.classStyle = windowClass.style;
    client.visible = true;
    // Room for the timers a program starts, so that starting one in a
    // window procedure does not allocate; taken before the frame opens.
    client.timers.reserve(4);
    // A display that takes the whole framebuffer needs only the bounds.
    client.dirty.setCapacity(state.display->presentsChangedRects() ? DirtyRegion::MAX_RECTS : 1);
    // One that goes by the pels written needs the rectangles only when
    // their list is not complete: they are merged only then.
    client.dirty.setDeferred(state.display->presentsWrittenPelsAlone());
    return client;
}

}  // namespace

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

HAB WinInitialize(ULONG) {
    return failingOnOutOfMemory<HAB>(NULLHANDLE, [&]() -> HAB {
        if (state.hab != NULLHANDLE) return NULLHANDLE;  // one anchor block per thread
        clearFailure();
        if (state.installed == nullptr) {
            setFailureText("no display was installed before WinInitialize");
            return NULLHANDLE;
        }
        state.display = std::move(state.installed);
        state.identity = state.installedIdentity;
        state.hab = state.anchors.create(0);
        return state.hab;
    });
}

PCSZ WinQueryErrorText(void) {
    return currentFailureText();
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
        state.mustEnd = false;
        state.display.reset();
        state.identity = nullptr;
        result = TRUE;
    }
    if (tracing::sink != nullptr) tracing::record("WinTerminate %d", static_cast<int>(result));
    return result;
}

HMQ WinCreateMsgQueue(HAB hab, LONG cmsg) {
    return failingOnOutOfMemory<HMQ>(NULLHANDLE, [&]() -> HMQ {
        if (!validAnchor(hab) || state.hmq != NULLHANDLE) return NULLHANDLE;
        Queue queue;
        LONG size = cmsg > 0 ? std::min(cmsg, MAX_QUEUE_SIZE) : DEFAULT_QUEUE_SIZE;
        queue.posted.reset(static_cast<size_t>(size));
        queue.input.reset(INPUT_QUEUE_SIZE);
        state.hmq = state.queues.create(std::move(queue));
        return state.hmq;
    });
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    // A thread has one queue at a time, so only the handle kept in state.hmq is accepted. Messages
    // not yet retrieved go with the queue.
    if (hmq == NULLHANDLE || hmq != state.hmq) return FALSE;
    state.queues.release(hmq);
    state.hmq = NULLHANDLE;
    return TRUE;
}

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG) {
    return failingOnOutOfMemory<BOOL>(FALSE, [&]() -> BOOL {
        if (!validAnchor(hab) || pszClassName == nullptr || pfnWndProc == nullptr) return FALSE;
        for (WindowClass& windowClass : state.classes) {
            if (windowClass.name == pszClassName) {
                windowClass.procedure = pfnWndProc;
                windowClass.style = flStyle;
                return TRUE;
            }
        }
        state.classes.push_back(WindowClass{pszClassName, pfnWndProc, flStyle});
        return TRUE;
    });
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG, HMODULE, ULONG, HWND* phwndClient) {
    return failingOnOutOfMemory<HWND>(NULLHANDLE, [&]() -> HWND {
        if (phwndClient != nullptr) *phwndClient = NULLHANDLE;
        if (hwndParent != HWND_DESKTOP) return NULLHANDLE;
        if (state.hab == NULLHANDLE || currentQueue() == nullptr) {
            // WinInitialize may have said why already.
            if (currentFailureText()[0] == '\0') setFailureText("no message queue");
            return NULLHANDLE;
        }
        const WindowClass* windowClass = findClass(pszClientClass);
        if (windowClass == nullptr) {
            setFailureText("the window class is not registered");
            return NULLHANDLE;
        }

        Window frame;
        frame.visible = (flStyle & WS_VISIBLE) != 0;
        Window client = newClient(*windowClass);

        std::string reason;
        ULONG frameFlags = pflCreateFlags != nullptr ? *pflCreateFlags : 0;
        if (!state.display->openFrame(pszTitle != nullptr ? pszTitle : "", frameFlags,
                                      *state.identity, reason)) {
            setFailureText(reason.c_str());
            return NULLHANDLE;
        }

        HWND hwndFrame = state.windows.create(std::move(frame));
        client.partner = hwndFrame;
        HWND hwndClient = state.windows.create(std::move(client));
        if (hwndFrame == NULLHANDLE || hwndClient == NULLHANDLE) {
            state.windows.release(hwndFrame);
            state.windows.release(hwndClient);
            state.display->closeFrame();
            setFailureText("too many windows");
            return NULLHANDLE;
        }
        findWindow(hwndFrame)->partner = hwndClient;
        state.displayClient = hwndClient;

        // A nonzero answer to WM_CREATE stops the creation.
        MRESULT refused = callWindowProcedure(hwndClient, WM_CREATE, 0, 0);
        if (refused != 0 || findClient(hwndClient) == nullptr || findWindow(hwndFrame) == nullptr) {
            bool showsOnDisplay = state.displayClient == hwndClient;
            releaseWindow(hwndClient);
            releaseWindow(hwndFrame);
            if (showsOnDisplay) state.display->closeFrame();
            setFailureText("the window refused to be created");
            return NULLHANDLE;
        }
        if (phwndClient != nullptr) *phwndClient = hwndClient;
        return hwndFrame;
    });
}

BOOL WinSetWindowPos(HWND hwnd, HWND, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    return failingOnOutOfMemory<BOOL>(FALSE, [&]() -> BOOL {
        Window* frame = findWindow(hwnd);
        if (frame == nullptr || frame->isClient) return FALSE;
        if ((fl & SWP_MOVE) != 0) frame->position = {x, y};
        if ((fl & SWP_SIZE) != 0) frame->size = {cx, cy};
        if ((fl & SWP_SHOW) != 0) frame->visible = true;
        if ((fl & SWP_HIDE) != 0) frame->visible = false;
        if ((fl & (SWP_MOVE | SWP_SIZE | SWP_SHOW)) == 0) return TRUE;

        HWND client = frame->partner;
        SIZEL clientSize = state.display->placeFrame(
            frame->position.x, frame->position.y, frame->size.cx, frame->size.cy, frame->visible);
        setClientSize(client, clientSize);
        return TRUE;
    });
}

BOOL WinDestroyWindow(HWND hwnd) {
    Window* window = findWindow(hwnd);
    if (window == nullptr || window->destroying) return FALSE;
    if (window->isClient) {
        // Destroying a client directly leaves its frame in the window table until that is
        // destroyed too.
        destroyClient(hwnd);
    } else {
        destroyFrame(hwnd);
    }
    return TRUE;
}

HDC WinOpenWindowDC(HWND hwnd) {
    return failingOnOutOfMemory<HDC>(NULLHANDLE, [&]() -> HDC {
        Window* window = findClient(hwnd);
        if (window == nullptr) return NULLHANDLE;
        if (state.deviceContexts.find(window->deviceContext) == nullptr) {
            window->deviceContext = state.deviceContexts.create(DeviceContext{hwnd});
        }
        return window->deviceContext;
    });
}

HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* prclPaint) {
    return failingOnOutOfMemory<HPS>(NULLHANDLE, [&]() -> HPS {
        if (tracing::recordingCalls()) tracing::record("WinBeginPaint");
        Window* window = findClient(hwnd);
        // Painting through a presentation space of the caller's is not offered.
        if (window == nullptr || hps != NULLHANDLE) return NULLHANDLE;
        PresentationSpace paint;
        paint.window = hwnd;
        raster::colourOf(paint.colour, paint.ink);
        HPS paintSpace = state.paintSpaces.create(paint);
        if (paintSpace == NULLHANDLE) return NULLHANDLE;
        const RECTL update = takeInvalidRect(*window);  // pm.h speaks RECTL
        if (prclPaint != nullptr) *prclPaint = update;
        return paintSpace;
    });
}

BOOL WinEndPaint(HPS hps) {
    if (tracing::recordingCalls()) tracing::record("WinEndPaint");
    // Ending the bracket presents nothing; the changed pels reach the display when WinGetMsg next
    // has no message to hand out.
    return state.paintSpaces.release(hps) ? TRUE : FALSE;
}
