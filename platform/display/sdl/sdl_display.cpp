#include "platform/display/sdl/sdl_display.h"

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>

#include "platform/display/sdl/surface_blit.h"
#include "platform/display/sdl/x11_frame.h"
#include "platform/graphics/dirty_region.h"

namespace platform::sdl {

namespace {

// How long placeFrame waits for a window manager to report its decorations.
constexpr int64_t BORDER_WAIT_NS = 1'000'000'000;
constexpr Uint32 BORDER_POLL_MS = 2;

// Events the frame never uses: dropped by SDL before they reach the queue,
// so that typing or moving the mouse over the window costs no wake-up of ours.
constexpr Uint32 IGNORED_EVENTS[] = {
    SDL_KEYDOWN,
    SDL_KEYUP,
    SDL_TEXTEDITING,
    SDL_TEXTINPUT,
    SDL_KEYMAPCHANGED,
    SDL_MOUSEMOTION,
    SDL_MOUSEBUTTONUP,
    SDL_MOUSEWHEEL,
    SDL_FINGERDOWN,
    SDL_FINGERUP,
    SDL_FINGERMOTION,
    SDL_DROPFILE,
    SDL_DROPTEXT,
    SDL_DROPBEGIN,
    SDL_DROPCOMPLETE,
    SDL_CLIPBOARDUPDATE,
    SDL_MULTIGESTURE,
    SDL_DOLLARGESTURE,
    SDL_DOLLARRECORD,
    SDL_DISPLAYEVENT,
    SDL_RENDER_TARGETS_RESET,
    SDL_RENDER_DEVICE_RESET,
};

std::string oneLine(const char* text) {
    std::string line = (text != nullptr && *text != '\0') ? text : "unknown error";
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

int64_t clockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Only a window system gives a window: SDL would otherwise fall back to its
// offscreen driver and run the program invisibly. X11 first, then Wayland when
// a compositor is announced (libwayland complains on stderr otherwise).
bool startWindowSystem(std::string& reason) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    reason = whyNoX11Display();
    if (std::getenv("WAYLAND_DISPLAY") == nullptr) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    reason += ", and no Wayland display: " + oneLine(SDL_GetError());
    return false;
}

}  // namespace

SdlDisplay::SdlDisplay() {
    // Room for a dirty region's every rectangle, so that no frame allocates.
    updated_.resize(DirtyRegion::MAX_RECTS);
}

SdlDisplay::~SdlDisplay() {
    closeFrame();
    // SIGINT and SIGTERM stay held back: the display ends with the program,
    // and SDL_Quit gives them back their default action, which would kill
    // the program with a close request that came while it was ending.
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

bool SdlDisplay::startVideo(std::string& reason) {
    if (videoStarted_) return true;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A window manager's close is a close request for the frame, not a quit
    // of the whole program: SDL_QUIT then comes only from SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A star field is no reason to keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) {
        // The user chose a driver (SDL_VIDEODRIVER): SDL says why it fails.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            reason = oneLine(SDL_GetError());
            return false;
        }
    } else if (!startWindowSystem(reason)) {
        return false;
    }
    videoStarted_ = true;
    exitOnLostConnection();
    // SDL's handlers turn SIGINT and SIGTERM into SDL_QUIT at the next pump;
    // they are held back except while waiting (see waitInput).
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quitSignals, &waitMask_);
    for (Uint32 type : IGNORED_EVENTS) SDL_EventState(type, SDL_IGNORE);
    SDL_StopTextInput();
    return true;
}

bool SdlDisplay::openFrame(const char* title, ULONG frameFlags, std::string& reason) {
    if (window_ != nullptr) return true;
    if (!startVideo(reason)) return false;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (frameFlags & FCF_SIZEBORDER) flags |= SDL_WINDOW_RESIZABLE;
    // Until it is placed the frame has no size; SDL needs one all the same.
    window_ =
        SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1, flags);
    if (window_ == nullptr) {
        reason = oneLine(SDL_GetError());
        return false;
    }
    // The surface first, then the hints: making the surface may replace the
    // X window, and the hints must be on the window that gets shown.
    SDL_GetWindowSurface(window_);
    applyMotifHints(window_, frameFlags);
    translator_.setWindow(SDL_GetWindowID(window_));
    connection_ = connectionOf(window_);
    if (connection_.fd >= 0) shared_.open(window_);
    translator_.setClientSize(SIZEL{0, 0});
    shown_ = false;
    borders_ = Borders{};
    return true;
}

void SdlDisplay::closeFrame() {
    if (window_ == nullptr) return;
    shared_.close();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    connection_ = X11Connection{};
    lendingFailed_ = false;
    surface_ = nullptr;
    shown_ = false;
}

SDL_Rect SdlDisplay::desktopBounds() const {
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(0, &bounds) != 0) bounds = SDL_Rect{0, 0, 0, 0};
    return bounds;
}

void SdlDisplay::moveClient(LONG x, LONG y, LONG cx, LONG cy) {
    const SDL_Rect client = clientRectForFrame(x, y, cx, cy, borders_, desktopBounds());
    SDL_SetWindowSize(window_, client.w, client.h);
    SDL_SetWindowPosition(window_, client.x, client.y);
}

bool SdlDisplay::readBorders() {
    // Without a window manager there are no decorations to wait for.
    if (!windowManagerRunning(window_)) return false;
    const int64_t giveUp = monotonicNs() + BORDER_WAIT_NS;
    for (;;) {
        SDL_PumpEvents();
        Borders found;
        if (SDL_GetWindowBordersSize(window_, &found.top, &found.left, &found.bottom,
                                     &found.right) == 0 &&
            (found.top | found.left | found.bottom | found.right) != 0) {
            borders_ = found;
            return true;
        }
        if (monotonicNs() >= giveUp) return false;
        SDL_Delay(BORDER_POLL_MS);
    }
}

SIZEL SdlDisplay::placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) {
    if (window_ == nullptr) return SIZEL{0, 0};
    moveClient(x, y, cx, cy);
    if (show && !shown_) {
        SDL_ShowWindow(window_);
        shown_ = true;
        // Decorations are known only once the window manager has framed the
        // window; then the client is fitted again to the outer rectangle.
        if (readBorders()) moveClient(x, y, cx, cy);
        SDL_RaiseWindow(window_);
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const SIZEL size{width, height};
    translator_.setClientSize(size);
    return size;
}

SIZEL SdlDisplay::visibleClientSize(SIZEL clientSize) {
    return visiblePart(clientSize, desktopBounds());
}

Display::LentPels SdlDisplay::lendPels(SIZEL visible) {
    if (!shared_.isOpen() || lendingFailed_) return LentPels{};
    ptrdiff_t rowPels = 0;
    uint32_t* top = shared_.makeImage(visible.cx, visible.cy, rowPels);
    if (top == nullptr) {
        // The server would not share the memory: SDL's surface from now on.
        // The pels lent before must outlive the core's copy from them.
        lendingFailed_ = visible.cx > 0 && visible.cy > 0;
        return LentPels{};
    }
    // The image's rows run top row first: row y (upward) is image row
    // height - 1 - y.
    return LentPels{top + (visible.cy - 1) * rowPels, -rowPels};
}

void SdlDisplay::present(const Framebuffer& fb, const RECTL* rects, size_t count) {
    if (window_ == nullptr) return;
    if (updated_.size() < count) updated_.resize(count);
    if (fb.lentOrigin != nullptr) {
        presentLent(fb, rects, count);
        return;
    }
    // Since the server refused, the core keeps its own pels: the images
    // lent before are no longer drawn in.
    if (lendingFailed_ && shared_.isOpen()) shared_.close();
    if (count == 0) return;
    // Cheap while the surface is valid; after a resize SDL makes a new one.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    const bool fresh =
        surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_;
    if (fresh) {
        // Pels beyond the framebuffer, if any, show black.
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        surface_ = surface;
        surfaceWidth_ = surface->w;
        surfaceHeight_ = surface->h;
    }
    const size_t changed = blitToSurface(fb, rects, count, surface, updated_.data());
    if (fresh) {
        SDL_UpdateWindowSurface(window_);
    } else if (changed > 0) {
        SDL_UpdateWindowSurfaceRects(window_, updated_.data(), static_cast<int>(changed));
    }
}

void SdlDisplay::presentLent(const Framebuffer& fb, const RECTL* rects, size_t count) {
    // The core has copied what it kept from the image before.
    shared_.dropPrevious();
    // As on the surface, the framebuffer sits at the window's lower-left
    // corner: a client taller than the desktop has its top rows off it.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    size_t changed = 0;
    for (size_t i = 0; i < count; ++i) {
        const LONG left = std::max<LONG>(rects[i].xLeft, 0);
        const LONG right = std::min(rects[i].xRight, fb.width);
        const LONG bottom = std::max<LONG>(rects[i].yBottom, 0);
        const LONG top = std::min(rects[i].yTop, fb.height);
        if (left >= right || bottom >= top) continue;
        updated_[changed++] = SDL_Rect{left, fb.height - top, right - left, top - bottom};
    }
    shared_.put(updated_.data(), changed, height - fb.height);
}

bool SdlDisplay::collectInput(std::vector<InputEvent>& out) {
    SDL_PumpEvents();
    SDL_Event events[16];
    bool any = false;
    int n = 0;
    while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        any = true;
        for (int i = 0; i < n; ++i) translator_.translate(events[i], out);
    }
    return any;
}

bool SdlDisplay::waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) {
    translator_.beginBatch();
    if (connection_.fd >= 0) {
        // On X11 the wait is ours, on the connection. Events may already
        // wait, in SDL's queue or read by Xlib along with a reply; only then
        // is SDL's pump worth its cost, which is several system calls.
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || eventsArrived(connection_)) {
            collectInput(out);
            return true;
        }
        const int64_t now = monotonicNs();
        if (deadlineNs <= now) return true;
        // To the nanosecond, with SIGINT and SIGTERM let through only here,
        // so a signal that comes at any other time is not lost but ends this
        // wait at once.
        pollfd connection{connection_.fd, POLLIN, 0};
        timespec timeout{};
        const timespec* timeoutPtr = nullptr;
        if (deadlineNs != NO_DEADLINE) {
            timeout = timespec{static_cast<time_t>((deadlineNs - now) / 1'000'000'000),
                               static_cast<long>((deadlineNs - now) % 1'000'000'000)};
            timeoutPtr = &timeout;
        }
        const int ready = ppoll(&connection, 1, timeoutPtr, &waitMask_);
        // A timeout has nothing to collect; input or a signal has.
        if (ready != 0) collectInput(out);
        return true;
    }
    if (collectInput(out)) return true;
    const int64_t now = monotonicNs();
    if (deadlineNs <= now) return true;
    // Elsewhere SDL's own wait, which cannot end before the deadline.
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, waitTimeoutMs(deadlineNs, now)) == 0) return true;
    translator_.translate(event, out);
    collectInput(out);
    return true;
}

int64_t SdlDisplay::monotonicNs() {
    return clockNs(CLOCK_MONOTONIC);
}

void SdlDisplay::utcNow(int64_t& seconds, int32_t& hundredths) {
    const int64_t now = clockNs(CLOCK_REALTIME);
    seconds = now / 1'000'000'000;
    hundredths = static_cast<int32_t>((now % 1'000'000'000) / 10'000'000);
}

}  // namespace platform::sdl
