// SPDX-License-Identifier: MIT
// The browser display: the page's frame, canvas, input, wait and clocks.
#include "platform/display/web/web_display.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <stdlib.h>

#include "platform/display/web/page_calls.h"
#include "platform/display/web/page_input.h"

namespace platform::web {

namespace {

constexpr int32_t EVENTS_PER_TAKE = 16;
constexpr int64_t NS_PER_MS = 1'000'000;

}  // namespace

WebDisplay::WebDisplay() {
    const double fixedSeconds = quorvel_page_fixed_clock();
    // A negative value leaves the browser's clocks in use. 0 is still a fixed clock, one whose
    // calendar starts at second 0.
    if (fixedSeconds >= 0) {
        fixedClock_ = true;
        fixedCalendarSeconds_ = static_cast<int64_t>(fixedSeconds);
    }
    if (getenv("TZ") == nullptr) {
        char zone[64] = "";
        quorvel_page_time_zone(zone, sizeof zone);
        setenv("TZ", zone, 1);
    }
}

bool WebDisplay::openFrame(const char* title, ULONG frameFlags, const AppIdentity&,
                           std::string& reason) {
    if (open_) return true;
    if (quorvel_page_open_frame(title, frameFlags) == 0) {
        reason = "the page has no place for a frame";
        return false;
    }
    open_ = true;
    decorations_ = FrameDecorations::forFlags(frameFlags);
    // Starting again from 0 x 0 makes the first placeFrame() with a real client size resize the
    // canvas.
    canvas_.resize(0, 0);
    return true;
}

void WebDisplay::closeFrame() {
    if (!open_) return;
    quorvel_page_close_frame();
    open_ = false;
}

SIZEL WebDisplay::placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) {
    if (!open_) return SIZEL{0, 0};
    const SIZEL client = decorations_.clientIn(cx, cy);
    if (client.cx != canvas_.width() || client.cy != canvas_.height()) {
        canvas_.resize(client.cx, client.cy);
    }
    // The outer size is built again from the client and the decorations, so that the two sizes the
    // page gets differ by exactly the decorations.
    quorvel_page_place_frame(x, y, client.cx + decorations_.extraWidth(),
                             client.cy + decorations_.extraHeight(), client.cx, client.cy,
                             show ? 1 : 0);
    return client;
}

SIZEL WebDisplay::visibleClientSize(SIZEL clientSize) {
    // The canvas holds the whole client, also where it lies off the viewport.
    return clientSize;
}

void WebDisplay::present(const Framebuffer& fb, const Rect* rects, size_t count) {
    if (!open_) return;
    changed_.clear();
    canvas_.copy(fb, rects, count, changed_);
    // When the copy finds nothing changed, the page is not called.
    if (changed_.empty()) return;
    quorvel_page_present(canvas_.bytes(), canvas_.width(), canvas_.height(), changed_.data(),
                         static_cast<int32_t>(changed_.size()));
}

bool WebDisplay::collect(std::vector<InputEvent>& out) {
    int32_t words[EVENTS_PER_TAKE * PAGE_EVENT_WORDS];
    bool any = false;
    int32_t taken = 0;
    // Takes batches until the page has nothing left. A batch holds up to 16 events in 48 words,
    // and event 2 starts at word 6.
    while ((taken = quorvel_page_take_input(words, EVENTS_PER_TAKE)) > 0) {
        any = true;
        for (int32_t i = 0; i < taken; ++i) {
            const PageEvent event = decodePageEvent(&words[i * PAGE_EVENT_WORDS]);
            if (event.meaning == PageEvent::Meaning::Tick) {
                // A tick puts nothing in out but still counts as taken, so waitInput() returns and
                // its caller can read the moved clock.
                if (fixedClock_) fixedNowNs_ += TICK_NS;
                continue;
            }
            if (event.meaning != PageEvent::Meaning::Input) continue;
            if (event.input.kind == InputEvent::Kind::Resize) {
                // The canvas takes the new size before the caller hears of it, so a placeFrame()
                // that comes to the same client does not resize it again.
                canvas_.resize(event.input.x, event.input.y);
            }
            out.push_back(event.input);
        }
    }
    return any;
}

bool WebDisplay::waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) {
    // Input already queued, or a deadline already past, returns without giving control to the
    // browser.
    if (collect(out)) return true;
    const int64_t now = monotonicNs();
    if (deadlineNs <= now) return true;
    // A fixed clock moves only by the page's ticks, so only input ends the
    // wait.
    const bool timeout = deadlineNs != NO_DEADLINE && !fixedClock_;
    // The page counts in milliseconds with a fraction: 2'500'000 ns left is 2.5. Here -1 stands
    // for a wait without a time limit.
    quorvel_page_wait(timeout ? static_cast<double>(deadlineNs - now) / NS_PER_MS : -1.0);
    collect(out);
    return true;
}

int64_t WebDisplay::monotonicNs() {
    if (fixedClock_) return fixedNowNs_;
    // Multiplied before the cast, so that the fraction of a millisecond is kept.
    return static_cast<int64_t>(emscripten_get_now() * NS_PER_MS);
}

void WebDisplay::utcNow(int64_t& seconds, int32_t& hundredths) {
    if (fixedClock_) {
        // Counted in hundredths, 10'000'000 ns each. From second 100, 30 ticks are 1.5 s: 10'000 +
        // 150 gives second 101 and 50 hundredths.
        const int64_t total = fixedCalendarSeconds_ * 100 + fixedNowNs_ / 10'000'000;
        seconds = total / 100;
        hundredths = static_cast<int32_t>(total % 100);
        return;
    }
    const int64_t ms = static_cast<int64_t>(emscripten_date_now());
    seconds = ms / 1000;
    // Cut, not rounded: 1234 ms is second 1 and 23 hundredths.
    hundredths = static_cast<int32_t>(ms % 1000 / 10);
}

}  // namespace platform::web
