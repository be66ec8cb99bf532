// SPDX-License-Identifier: MIT
// The core's state: the windows, their sizes and framebuffers, invalid
// regions, the failure text, and the call of a window procedure.
#include "platform/core/core_state.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/trace/trace_record.h"

namespace platform::core {

State state;

namespace {

// Room for the longest reason a display gives, and the words around it.
char failureText[256];

MPARAM packSize(SIZEL size) {
    return MPFROM2SHORT(size.cx, size.cy);
}

// The framebuffer of a client whose part on the desktop is now visible:
// the display's lent pels when it lends them, else pels of the core's own,
// and the list of written pels the display asks for. Throws std::bad_alloc
// when the core's pels or that list cannot be had.
Framebuffer makeFramebuffer(HWND hwnd, SIZEL visible) {
    Framebuffer fb;
    fb.width = visible.cx;
    fb.height = visible.cy;
    Display::LentPels lent{};
    if (state.display != nullptr && hwnd == state.displayClient) {
        lent = state.display->lendPels(visible);
    }
    if (lent.origin != nullptr) {
        fb.lentOrigin = lent.origin;
        fb.lentStride = lent.stride;
    } else {
        fb.pels.assign(static_cast<size_t>(visible.cx) * static_cast<size_t>(visible.cy), 0);
    }
    if (state.display != nullptr && hwnd == state.displayClient) {
        fb.written.reserve(state.display->writtenPelsWanted());
    }
    // All of a new framebuffer is new to the display, not only what is
    // drawn into it before the next present.
    fb.written.markIncomplete();
    return fb;
}

// Copies what both framebuffers hold from the old one into the new. They
// are mostly of one kind, but a display may lend pels for one size and not
// for another (Wayland at a new scale): then the colours go across.
void keepPels(const Framebuffer& old, Framebuffer& resized) {
    const LONG keepWidth = std::min(old.width, resized.width);
    const LONG keepHeight = std::min(old.height, resized.height);
    for (LONG y = 0; y < keepHeight; ++y) {
        if (old.lent() && resized.lent()) {
            std::copy_n(old.lentRow(y), keepWidth, resized.lentRow(y));
        } else if (!old.lent() && !resized.lent()) {
            std::copy_n(old.indexRow(y), keepWidth, resized.indexRow(y));
        } else if (resized.lent()) {
            for (LONG x = 0; x < keepWidth; ++x) resized.lentRow(y)[x] = old.rgbAt(x, y);
        } else {
            // Lent pels hold only the palette's colours: the raster wrote them.
            for (LONG x = 0; x < keepWidth; ++x) {
                paletteIndexOf(old.rgbAt(x, y), resized.indexRow(y)[x]);
            }
        }
    }
}

// Gives the client a framebuffer for the visible part; what both the old and
// the new one hold is kept, new pels start black. When memory for it runs
// out, a client drawing into its own pels keeps the old framebuffer (the
// part beyond it has no pels, as for a client larger than the desktop); one
// whose pels the display lent, which cannot stay, or one that had no pels
// to keep, ends the loop.
void resizeFramebuffer(HWND hwnd, Window& client, SIZEL visible) {
    Framebuffer& old = client.framebuffer;
    Framebuffer resized;
    if (memoryRanOut([&] { resized = makeFramebuffer(hwnd, visible); })) {
        const bool keepsPels = old.lentOrigin == nullptr && old.width > 0 && old.height > 0;
        if (keepsPels) return;
        client.framebuffer = Framebuffer{};
        client.dirty.clear();
        failAndEnd(OUT_OF_MEMORY);
        return;
    }
    keepPels(old, resized);
    client.framebuffer = std::move(resized);
    // The display's picture of the client changed size: show all of it.
    client.dirty.clear();
    noteChanged(client, Rect::ofSize(visible.cx, visible.cy));
}

}  // namespace

void setFailureText(const char* text) {
    // Once the run has to end, what made it end is the reason that counts:
    // the calls that then fail for want of what failed keep it.
    if (state.mustEnd) return;
    std::snprintf(failureText, sizeof failureText, "%s", text);
}

void failAndEnd(const char* text) {
    setFailureText(text);
    state.mustEnd = true;
}

void clearFailure() {
    state.mustEnd = false;
    failureText[0] = '\0';
}

const char* currentFailureText() {
    return failureText;
}

Queue* currentQueue() {
    return state.queues.find(state.hmq);
}

MRESULT callWindowProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* window = findClient(hwnd);
    if (window == nullptr) return 0;
    PFNWP procedure = window->procedure;
    if (tracing::sink != nullptr) tracing::recordMessage("msg", msg, mp1, mp2);
    ++tracing::procedureDepth;
    MRESULT result = procedure(hwnd, msg, mp1, mp2);
    --tracing::procedureDepth;
    if (tracing::sink != nullptr) tracing::record("ret %d", static_cast<int>(result));
    return result;
}

void invalidate(Window& client, const Rect& rect) {
    const Rect clipped = rect.clipped(client.size.cx, client.size.cy);
    if (clipped.empty()) return;
    client.invalidRect = client.invalid ? client.invalidRect.united(clipped) : clipped;
    client.invalid = true;
}

Rect invalidRectOf(const Window& client) {
    if (!client.invalid) return Rect{};
    // The client may have shrunk since the region was gathered.
    return client.invalidRect.clipped(client.size.cx, client.size.cy);
}

Rect takeInvalidRect(Window& client) {
    const Rect rect = invalidRectOf(client);
    client.invalid = false;
    return rect;
}

void setClientSize(HWND hwnd, SIZEL size) {
    Window* client = findClient(hwnd);
    if (client == nullptr) return;
    size.cx = std::max<LONG>(size.cx, 0);
    size.cy = std::max<LONG>(size.cy, 0);

    // Only the part of the client on the desktop gets pels.
    SIZEL visible = state.display != nullptr ? state.display->visibleClientSize(size) : size;
    visible.cx = std::clamp<LONG>(visible.cx, 0, size.cx);
    visible.cy = std::clamp<LONG>(visible.cy, 0, size.cy);
    const Framebuffer& old = client->framebuffer;
    // Pels that come onto the desktop without a change of size (the frame
    // moved) have never been painted: they become invalid, as uncovered.
    Rect uncovered;
    bool wider = visible.cx > old.width;
    bool taller = visible.cy > old.height;
    if (wider || taller) {
        uncovered = Rect{taller ? 0 : old.width, wider ? 0 : old.height, visible.cx, visible.cy};
    }
    if (visible.cx != old.width || visible.cy != old.height) {
        resizeFramebuffer(hwnd, *client, visible);
    }

    SIZEL oldSize = client->size;
    if (oldSize.cx == size.cx && oldSize.cy == size.cy) {
        invalidate(*client, uncovered);
        return;
    }
    client->size = size;
    callWindowProcedure(hwnd, WM_SIZE, packSize(oldSize), packSize(size));

    client = findClient(hwnd);
    if (client != nullptr && (client->classStyle & CS_SIZEREDRAW) != 0) {
        invalidate(*client, Rect::ofSize(client->size.cx, client->size.cy));
    }
}

}  // namespace platform::core
