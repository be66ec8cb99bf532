// SPDX-License-Identifier: MIT
// The headless display: a fixed desktop, fixed frame decorations, a clock
// that moves only when told and input queued by code.
#include "platform/display/virtual/virtual_display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/display/frame_decorations.h"
#include "platform/graphics/rect.h"
#include "platform/time/time_zone.h"

namespace platform {

namespace {

constexpr int64_t NS_PER_HUNDREDTH = 10'000'000;
// What the screen shows where nothing was presented: no framebuffer pel
// (0x00RRGGBB) has high bits set.
constexpr uint32_t NEVER_PRESENTED = 0xDEADBEEF;

// Frame edges far off the desktop stay representable.
LONG saturate(int64_t value) {
    return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

struct VirtualDisplay::State {
    IdleHandler idle;
    PresentHandler presented;
    bool failOpen = false;
    std::string failReason;

    std::vector<InputEvent> input;

    int64_t nowNs = 0;
    // The calendar reads calendarHundredths at calendarSetNs and moves on
    // with the monotonic clock.
    int64_t calendarHundredths = 0;
    int64_t calendarSetNs = 0;

    bool open = false;
    bool shown = false;
    FrameDecorations decorations;
    Rect frame{};  // desktop pels, y upward
    SIZEL client{};
    size_t presents = 0;

    bool lends = false;
    std::vector<uint32_t> lent;        // the pels lent last, top row first
    std::vector<uint32_t> lentBefore;  // kept until the core has copied from them
    SIZEL lentSize{};

    // The screen mode's own picture of the client, top row first.
    bool checksScreen = false;
    std::vector<uint32_t> screen;
    SIZEL screenSize{};

    // Copies the rectangles of fb onto the screen, or only its written pels
    // when their list is complete; false when a rectangle is not inside the
    // framebuffer, or a written pel that changed lies in none of them.
    bool copyToScreen(const Framebuffer& fb, const Rect* rects, size_t count);
    // The screen's row y (upward); the screen keeps its rows top first, as a
    // window system does.
    uint32_t* screenRow(LONG y) {
        return screen.data() + static_cast<ptrdiff_t>(rowFromTop(y, screenSize.cy)) * screenSize.cx;
    }
    const uint32_t* screenRow(LONG y) const {
        return screen.data() + static_cast<ptrdiff_t>(rowFromTop(y, screenSize.cy)) * screenSize.cx;
    }
    // The first pel (x, y upward) where the screen and fb differ; false if none.
    bool firstDifference(const Framebuffer& fb, LONG& x, LONG& y) const;
    // Ends the process with one line on standard error: the test failed.
    [[noreturn]] void screenFault(const char* what, LONG x, LONG y) const;
};

bool VirtualDisplay::State::copyToScreen(const Framebuffer& fb, const Rect* rects, size_t count) {
    if (fb.width != screenSize.cx || fb.height != screenSize.cy) {
        // A new size: the window system's picture is lost, as a real one's
        // may be; only what is presented from now on shows.
        screenSize = {fb.width, fb.height};
        screen.assign(static_cast<size_t>(fb.width) * static_cast<size_t>(fb.height),
                      NEVER_PRESENTED);
    }
    for (size_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        if (r.empty() || !Rect::ofSize(fb.width, fb.height).contains(r)) return false;
    }
    if (fb.writtenComplete()) {
        // As a display that compares pel by pel does: only the written pels
        // are looked at, and then every pel that changed must be among them
        // (the check after the copy) and inside the rectangles, which the
        // other displays go by.
        for (size_t i = 0; i < fb.written.size(); ++i) {
            const LONG x = WrittenPels::xOf(fb.written.entry(i));
            const LONG y = WrittenPels::yOf(fb.written.entry(i));
            if (!fb.contains(x, y)) return false;
            uint32_t& shown = screenRow(y)[x];
            if (shown == fb.rgbAt(x, y)) continue;
            const bool covered = std::any_of(rects, rects + count, [&](const Rect& r) {
                return r.contains(Rect{x, y, x + 1, y + 1});
            });
            if (!covered) return false;
            shown = fb.rgbAt(x, y);
        }
        return true;
    }
    for (size_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        for (LONG y = r.bottom; y < r.top; ++y) {
            uint32_t* shown = screenRow(y);
            for (LONG x = r.left; x < r.right; ++x) shown[x] = fb.rgbAt(x, y);
        }
    }
    return true;
}

bool VirtualDisplay::State::firstDifference(const Framebuffer& fb, LONG& x, LONG& y) const {
    if (fb.width != screenSize.cx || fb.height != screenSize.cy) {
        x = y = 0;
        return fb.width > 0 && fb.height > 0;
    }
    for (y = 0; y < fb.height; ++y) {
        const uint32_t* shown = screenRow(y);
        for (x = 0; x < fb.width; ++x) {
            if (shown[x] != fb.rgbAt(x, y)) return true;
        }
    }
    return false;
}

void VirtualDisplay::State::screenFault(const char* what, LONG x, LONG y) const {
    std::fprintf(stderr, "virtual display: after present %zu, %s (pel %d, %d)\n", presents, what,
                 static_cast<int>(x), static_cast<int>(y));
    std::abort();
}

VirtualDisplay::VirtualDisplay() : state_(std::make_unique<State>()) {
    const char* check = std::getenv("QUORVEL_CHECK_SCREEN");
    if (check != nullptr && check[0] != '\0' && check[0] != '0') checkScreen();
}

void VirtualDisplay::checkScreen() {
    state_->checksScreen = true;
    state_->lends = true;
}
VirtualDisplay::~VirtualDisplay() = default;

void VirtualDisplay::setIdleHandler(IdleHandler handler) {
    state_->idle = std::move(handler);
}

void VirtualDisplay::setPresentHandler(PresentHandler handler) {
    state_->presented = std::move(handler);
}

void VirtualDisplay::failOpenFrame(std::string reason) {
    state_->failOpen = true;
    state_->failReason = std::move(reason);
}

void VirtualDisplay::pressButton1(LONG x, LONG y) {
    InputEvent event{InputEvent::Kind::Button1Down};
    event.x = x;
    event.y = y;
    state_->input.push_back(event);
}

void VirtualDisplay::pressButton2(LONG x, LONG y) {
    InputEvent event{InputEvent::Kind::Button2Down};
    event.x = x;
    event.y = y;
    state_->input.push_back(event);
}

void VirtualDisplay::resizeClient(LONG cx, LONG cy) {
    cx = std::max<LONG>(cx, 0);
    cy = std::max<LONG>(cy, 0);
    // The frame keeps its lower-left corner and grows around the new client.
    State& s = *state_;
    s.client = {cx, cy};
    s.frame.right = saturate(int64_t{s.frame.left} + cx + s.decorations.extraWidth());
    s.frame.top = saturate(int64_t{s.frame.bottom} + cy + s.decorations.extraHeight());
    InputEvent event{InputEvent::Kind::Resize};
    event.x = cx;
    event.y = cy;
    s.input.push_back(event);
}

void VirtualDisplay::expose(const Rect& rect) {
    InputEvent event{InputEvent::Kind::Expose};
    event.rect = rect;
    state_->input.push_back(event);
}

void VirtualDisplay::requestClose() {
    state_->input.push_back(InputEvent{InputEvent::Kind::Close});
}

void VirtualDisplay::advanceClock(int64_t ns) {
    // The clock never reaches NO_DEADLINE, which means "never".
    if (ns > 0) state_->nowNs += std::min(ns, NO_DEADLINE - 1 - state_->nowNs);
}

void VirtualDisplay::setCalendar(int64_t utcSeconds, int32_t hundredths) {
    state_->calendarHundredths = utcSeconds * 100 + hundredths;
    state_->calendarSetNs = state_->nowNs;
}

bool VirtualDisplay::frameOpen() const {
    return state_->open;
}
bool VirtualDisplay::frameShown() const {
    return state_->shown;
}
Rect VirtualDisplay::frameRect() const {
    return state_->frame;
}
SIZEL VirtualDisplay::clientSize() const {
    return state_->client;
}
size_t VirtualDisplay::presentCount() const {
    return state_->presents;
}

bool VirtualDisplay::openFrame(const char*, ULONG frameFlags, const AppIdentity&,
                               std::string& reason) {
    if (state_->failOpen) {
        reason = state_->failReason;
        return false;
    }
    state_->open = true;
    state_->shown = false;
    state_->decorations = FrameDecorations::forFlags(frameFlags);
    state_->frame = {};
    state_->client = {};
    return true;
}

void VirtualDisplay::lendPelsTopRowFirst(bool lend) {
    state_->lends = lend;
}

Display::LentPels VirtualDisplay::lendPels(SIZEL visible) {
    State& s = *state_;
    if (!s.lends || visible.cx <= 0 || visible.cy <= 0) return LentPels{};
    s.lentBefore = std::move(s.lent);
    s.lent.assign(static_cast<size_t>(visible.cx) * static_cast<size_t>(visible.cy), 0);
    s.lentSize = visible;
    // Stored top row first, as a window system's pels are.
    return LentPels{s.lent.data() + static_cast<ptrdiff_t>(rowFromTop(0, visible.cy)) * visible.cx,
                    -static_cast<ptrdiff_t>(visible.cx)};
}

void VirtualDisplay::closeFrame() {
    state_->open = false;
    state_->shown = false;
}

SIZEL VirtualDisplay::placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) {
    State& s = *state_;
    s.frame = {x, y, saturate(int64_t{x} + cx), saturate(int64_t{y} + cy)};
    s.client = s.decorations.clientIn(cx, cy);
    if (show) s.shown = true;
    return s.client;
}

SIZEL VirtualDisplay::visibleClientSize(SIZEL clientSize) {
    // The client's lower-left corner on the desktop; what lies left of or
    // below the desktop is not cut off, since pels are counted from the
    // client's own corner.
    constexpr LONG BORDER = FrameDecorations::BORDER;
    int64_t left = std::max<int64_t>(int64_t{state_->frame.left} + BORDER, 0);
    int64_t bottom = std::max<int64_t>(int64_t{state_->frame.bottom} + BORDER, 0);
    int64_t cx = std::clamp<int64_t>(DESKTOP_CX - left, 0, std::max<LONG>(clientSize.cx, 0));
    int64_t cy = std::clamp<int64_t>(DESKTOP_CY - bottom, 0, std::max<LONG>(clientSize.cy, 0));
    return {static_cast<LONG>(cx), static_cast<LONG>(cy)};
}

void VirtualDisplay::present(const Framebuffer& fb, const Rect* rects, size_t count) {
    std::vector<uint32_t>().swap(state_->lentBefore);
    ++state_->presents;
    if (state_->checksScreen) {
        LONG x = 0, y = 0;
        if (!state_->copyToScreen(fb, rects, count)) {
            state_->screenFault(fb.writtenComplete()
                                    ? "a changed pel lies outside the changed rectangles"
                                    : "a rectangle lies outside the framebuffer",
                                x, y);
        }
        if (state_->firstDifference(fb, x, y)) {
            state_->screenFault("the screen differs from the framebuffer", x, y);
        }
    }
    if (state_->presented) state_->presented(fb);
}

bool VirtualDisplay::presentsChangedRects() const {
    return state_->checksScreen;
}

size_t VirtualDisplay::writtenPelsWanted() const {
    return state_->checksScreen ? SCREEN_WRITTEN_PELS : 0;
}

bool VirtualDisplay::waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) {
    State& s = *state_;
    bool wouldBlock = s.input.empty() && deadlineNs > s.nowNs;
    if (wouldBlock && s.checksScreen && s.open && !s.lent.empty()) {
        // The core waits only once it has presented what changed: the
        // screen shows the pels it lent.
        Framebuffer lent;
        lent.width = s.lentSize.cx;
        lent.height = s.lentSize.cy;
        lent.lentOrigin =
            s.lent.data() + static_cast<ptrdiff_t>(rowFromTop(0, lent.height)) * lent.width;
        lent.lentStride = -static_cast<ptrdiff_t>(lent.width);
        LONG x = 0, y = 0;
        if (s.firstDifference(lent, x, y)) {
            s.screenFault("the core went idle with changes it did not present", x, y);
        }
    }
    if (wouldBlock) {
        if (s.idle && s.idle(*this)) {
            // The handler may have queued input or moved the clock; the core
            // looks again at what is due.
        } else if (deadlineNs == NO_DEADLINE) {
            return false;
        } else {
            s.nowNs = deadlineNs;
        }
    }
    out.insert(out.end(), s.input.begin(), s.input.end());
    s.input.clear();
    return true;
}

int64_t VirtualDisplay::monotonicNs() {
    return state_->nowNs;
}

void VirtualDisplay::utcNow(int64_t& seconds, int32_t& hundredths) {
    State& s = *state_;
    int64_t total = s.calendarHundredths + floorDiv(s.nowNs - s.calendarSetNs, NS_PER_HUNDREDTH);
    seconds = floorDiv(total, 100);
    hundredths = static_cast<int32_t>(total - seconds * 100);
}

}  // namespace platform
