// SPDX-License-Identifier: MIT
#include "platform/display/wayland/wayland_display.h"

#include <errno.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

#include "platform/display/app_identity.h"
#include "platform/display/posix/ready_wait.h"
#include "platform/display/wayland/buffer_copy.h"
#include "platform/graphics/rect.h"

namespace platform::wayland {

namespace {

// How long a commit may wait for a buffer back before a third is made.
constexpr int64_t GROW_AFTER_NS = 20'000'000;
// The largest output scale followed; a compositor that says more gets this.
constexpr int32_t MAX_SCALE = 4;

}  // namespace

WaylandDisplay::WaylandDisplay() {
    arrived_.reserve(64);
}

WaylandDisplay::~WaylandDisplay() {
    closeFrame();
}

bool WaylandDisplay::broken() {
    if (connection_.failed()) keepFailure(connection_.failure());
    return failed();
}

bool WaylandDisplay::openFrame(const char* title, ULONG frameFlags, const AppIdentity& identity,
                               std::string& reason) {
    if (surface_ != nullptr) return true;
    if (!connection_.open(reason)) return false;
    surface_ = wl_compositor_create_surface(connection_.globals().compositor);
    static const wl_surface_listener surfaceListener = [] {
        wl_surface_listener listener{};
        listener.enter = surfaceEnter;
        listener.leave = surfaceLeave;
        return listener;
    }();
    wl_surface_add_listener(surface_, &surfaceListener, this);
    const bool resizable = (frameFlags & FCF_SIZEBORDER) != 0;
    if (!toplevel_.open(connection_, surface_, title, identity.appId, resizable, reason)) {
        wl_surface_destroy(surface_);
        surface_ = nullptr;
        return false;
    }
    pointer_.attach(connection_.globals().seat, surface_, &arrived_);
    connection_.flush();
    return true;
}

void WaylandDisplay::closeFrame() {
    if (surface_ == nullptr) return;
    toplevel_.close();
    buffers_[0].destroy();
    buffers_[1].destroy();
    scaled_.destroy();
    previousLent_ = false;
    owedWhole_ = false;
    scale_ = committedScale_ = 1;
    scaledShown_ = false;
    pointer_.detach();
    wl_surface_destroy(surface_);
    surface_ = nullptr;
    connection_.flush();
}

SIZEL WaylandDisplay::placeFrame(LONG, LONG, LONG cx, LONG cy, bool show) {
    // Where the window goes is the compositor's choice.
    if (surface_ == nullptr) return SIZEL{0, 0};
    SIZEL client{0, 0};
    if (show || toplevel_.shown()) {
        const bool first = !toplevel_.shown();
        std::string reason;
        client = toplevel_.show(SIZEL{std::max<LONG>(cx, 1), std::max<LONG>(cy, 1)}, reason);
        if (!reason.empty()) keepFailure(reason);
        // The outputs' scales came before the first configure: the first
        // frame is drawn at theirs already.
        if (first) takeScale();
    } else {
        const SIZEL extra = toplevel_.decorationSize();
        client = SIZEL{std::max<LONG>(cx - extra.cx, 1), std::max<LONG>(cy - extra.cy, 1)};
    }
    clientSize_ = client;
    toplevel_.setClientSize(client);
    pointer_.setClientSize(client);
    connection_.flush();
    return client;
}

SIZEL WaylandDisplay::visibleClientSize(SIZEL clientSize) {
    // The whole client has pels: a Wayland client does not know its place.
    return clientSize;
}

Display::LentPels WaylandDisplay::lendPels(SIZEL visible) {
    if (surface_ == nullptr || visible.cx <= 0 || visible.cy <= 0) return LentPels{};
    // Pels lent before this call's predecessor are no longer read.
    const int next = 1 - current_;
    if (previousLent_) buffers_[next].destroy();
    std::string reason;
    if (!buffers_[next].create(connection_.globals().shm, visible.cx, visible.cy, reason)) {
        // The core keeps its own pels; the next wait ends the run.
        keepFailure(reason);
        return LentPels{};
    }
    current_ = next;
    previousLent_ = buffers_[1 - current_].exists();
    SwapChain& b = buffers_[current_];
    return LentPels{b.drawRow(0), -b.rowPels()};
}

void WaylandDisplay::present(const Framebuffer& fb, const Rect* rects, size_t count) {
    if (previousLent_) {
        buffers_[1 - current_].destroy();
        previousLent_ = false;
    }
    SwapChain& b = buffers_[current_];
    if (surface_ == nullptr || !b.exists() || count == 0) return;
    if (!toplevel_.shown()) {
        // Nothing is attached before the window is shown; then all of it is.
        owedWhole_ = true;
        return;
    }
    const LONG width = b.width();
    const LONG height = b.height();
    // The rectangles lie in the framebuffer, which has the buffer's size
    // unless a buffer for a new size could not be made: the run then ends,
    // and nothing more is shown.
    if (fb.width != width || fb.height != height) return;
    if (scale_ > 1) {
        presentScaled(fb, rects, count);
        return;
    }
    const Rect whole = Rect::ofSize(width, height);
    const bool lent = fb.lentOrigin == b.drawRow(0);
    // The pels written, while their list is complete, are all that changed in
    // the buffer: only they need the opaque byte, and only they are copied
    // forward into the next buffer.
    const bool byWrittenPels = lent && !owedWhole_ && fb.writtenComplete();
    if (owedWhole_) {
        rects = &whole;
        count = 1;
        owedWhole_ = false;
    }
    for (size_t i = 0; i < count; ++i) {
        const Rect& rect = rects[i];
        if (!lent) {
            // The core kept its own pels: they are copied in.
            for (LONG y = rect.bottom; y < rect.top; ++y) {
                uint32_t* to = b.drawRow(y);
                for (LONG x = rect.left; x < rect.right; ++x) to[x] = fb.rgbAt(x, y);
            }
        }
        if (!byWrittenPels) setOpaque(b.drawTop(), b.rowPels(), height, rect);
        const Rect down = rect.flipped(height);
        // Before version 4 only surface coordinates, the same at scale 1.
        if (connection_.globals().compositorVersion >= 4) {
            wl_surface_damage_buffer(surface_, down.left, down.bottom, down.width(), down.height());
        } else {
            wl_surface_damage(surface_, down.left, down.bottom, down.width(), down.height());
        }
    }
    if (committedScale_ != 1) {
        wl_surface_set_buffer_scale(surface_, 1);
        committedScale_ = 1;
    }
    const WrittenPels* written = byWrittenPels ? &fb.written : nullptr;
    if (written != nullptr) {
        setOpaquePels(b.drawTop(), b.rowPels(), height, fb.written.entries(), fb.written.size());
    }
    wl_surface_attach(surface_, b.commitDraw(rects, count, written), 0, 0);
    wl_surface_commit(surface_);
    scaledShown_ = false;
    connection_.flush();
}

void WaylandDisplay::presentScaled(const Framebuffer& fb, const Rect* rects, size_t count) {
    const int32_t s = scale_;
    const LONG width = buffers_[current_].width();
    const LONG height = buffers_[current_].height();
    if (!scaled_.exists() || scaled_.width() != width * s || scaled_.height() != height * s) {
        std::string reason;
        if (!scaled_.create(connection_.globals().shm, width * s, height * s, reason)) {
            keepFailure(reason);
            return;
        }
        owedWhole_ = true;
    }
    const Rect whole = Rect::ofSize(width, height);
    if (owedWhole_) {
        rects = &whole;
        count = 1;
        owedWhole_ = false;
    }
    // What changed, in the buffer's pixels, for the buffers not drawn now;
    // beyond what is kept, the whole buffer.
    Rect changed[MissedRects::CAPACITY];
    size_t changedCount = 0;
    bool all = false;
    for (size_t i = 0; i < count; ++i) {
        const Rect& rect = rects[i];
        copyScaledUp(fb, rect, s, scaled_.drawTop(), scaled_.rowPels(), scaled_.height());
        const Rect big{rect.left * s, rect.bottom * s, rect.right * s, rect.top * s};
        if (connection_.globals().compositorVersion >= 4) {
            const Rect down = big.flipped(scaled_.height());
            wl_surface_damage_buffer(surface_, down.left, down.bottom, down.width(), down.height());
        } else {
            const Rect down = rect.flipped(height);
            wl_surface_damage(surface_, down.left, down.bottom, down.width(), down.height());
        }
        if (changedCount < MissedRects::CAPACITY) {
            changed[changedCount++] = big;
        } else {
            all = true;
        }
    }
    const Rect bigWhole = Rect::ofSize(scaled_.width(), scaled_.height());
    if (committedScale_ != s) {
        wl_surface_set_buffer_scale(surface_, s);
        committedScale_ = s;
    }
    wl_surface_attach(surface_,
                      all ? scaled_.commitDraw(&bigWhole, 1, nullptr)
                          : scaled_.commitDraw(changed, changedCount, nullptr),
                      0, 0);
    wl_surface_commit(surface_);
    scaledShown_ = true;
    connection_.flush();
}

void WaylandDisplay::surfaceEnter(void* data, wl_surface*, wl_output* output) {
    static_cast<WaylandDisplay*>(data)->connection_.setEntered(output, true);
}

void WaylandDisplay::surfaceLeave(void* data, wl_surface*, wl_output* output) {
    static_cast<WaylandDisplay*>(data)->connection_.setEntered(output, false);
}

bool WaylandDisplay::takeScale() {
    // A buffer scale needs wl_surface version 3.
    if (surface_ == nullptr || connection_.globals().compositorVersion < 3) return false;
    const int32_t scale = std::clamp(connection_.surfaceScale(), 1, MAX_SCALE);
    if (scale == scale_) return false;
    scale_ = scale;
    if (scale_ == 1) scaled_.destroy();
    owedWhole_ = true;
    return true;
}

void WaylandDisplay::followScale() {
    if (!takeScale()) return;
    // Every pel again, at the new scale: the core repaints the whole client.
    InputEvent expose{InputEvent::Kind::Expose};
    expose.rect = Rect::ofSize(clientSize_.cx, clientSize_.cy);
    arrived_.push_back(expose);
}

void WaylandDisplay::readEvents(int64_t deadlineNs) {
    wl_display* display = connection_.display();
    while (wl_display_prepare_read(display) != 0) {
        if (!connection_.dispatchPending()) return;
    }
    connection_.flush();
    pollfd connection{wl_display_get_fd(display), POLLIN, 0};
    const int ready = waitReady(&connection, 1, deadlineNs, CloseSignals::Wake);
    if (ready < 0) {
        wl_display_cancel_read(display);
        keepFailure(std::string("cannot wait for the Wayland compositor: ") + std::strerror(errno));
        return;
    }
    if (ready > 0 && (connection.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        if (wl_display_read_events(display) < 0 || (connection.revents & POLLIN) == 0) {
            connection_.fail(faultOf(display));
            return;
        }
    } else {
        wl_display_cancel_read(display);
    }
    if (takeCloseSignal()) closeSignalled_ = true;
    connection_.dispatchPending();
    followScale();
}

void WaylandDisplay::collect(std::vector<InputEvent>& out) {
    out.insert(out.end(), arrived_.begin(), arrived_.end());
    arrived_.clear();
    const SIZEL resize = toplevel_.takeResize();
    if (resize.cx > 0 && resize.cy > 0) {
        clientSize_ = resize;
        toplevel_.setClientSize(resize);
        pointer_.setClientSize(resize);
        InputEvent event{InputEvent::Kind::Resize};
        event.x = resize.cx;
        event.y = resize.cy;
        out.push_back(event);
    }
    if (toplevel_.takeClose() || closeSignalled_) {
        closeSignalled_ = false;
        out.push_back(InputEvent{InputEvent::Kind::Close});
    }
}

bool WaylandDisplay::waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) {
    if (surface_ == nullptr) {
        // No window: only the clock and the signals.
        if (!connection_.isOpen()) {
            waitReady(nullptr, 0, deadlineNs, CloseSignals::Wake);
            if (takeCloseSignal()) closeSignalled_ = true;
            if (closeSignalled_) out.push_back(InputEvent{InputEvent::Kind::Close});
            closeSignalled_ = false;
            return true;
        }
    }
    // Events only the display wants (buffer releases, pings, the
    // decorations' own) do not end the wait.
    auto arrived = [&] { return !arrived_.empty() || closeSignalled_ || toplevel_.pending(); };
    if (broken()) return false;
    readEvents(arrived() ? 0 : deadlineNs);
    while (!broken() && !arrived() && monotonicNs() < deadlineNs) readEvents(deadlineNs);
    if (broken()) return false;
    SwapChain& b = scaledShown_ ? scaled_ : buffers_[current_];
    if (b.swapOwed()) {
        // The core draws next: in a buffer the compositor does not hold.
        // The one shown before comes back once the compositor has the
        // latest; only if it is late, a third is made. A compositor that
        // holds them all (stopped, busy, a suspended session) holds the
        // frames back with them, for as long as the connection lives; a
        // close, or a new size (new buffers), ends the wait.
        const int64_t grow = monotonicNs() + GROW_AFTER_NS;
        std::string reason;
        while (!b.swapToFree(monotonicNs() >= grow, reason)) {
            if (!reason.empty()) keepFailure(reason);
            if (failed()) return false;
            if (closeSignalled_ || toplevel_.pending()) break;
            readEvents(monotonicNs() < grow ? grow : NO_DEADLINE);
            if (broken()) return false;
        }
    }
    collect(out);
    return !broken();
}

}  // namespace platform::wayland
