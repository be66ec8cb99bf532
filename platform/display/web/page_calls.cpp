// SPDX-License-Identifier: MIT
// The page's side of each call, in JavaScript.
#include "platform/display/web/page_calls.h"

#include <emscripten.h>

// clang-format off
EM_JS(double, quorvel_page_fixed_clock, (), {
    return Module.quorvelPage ? Module.quorvelPage.fixedClock() : -1;
});

// With no page object the zone falls back to UTC0; stringToUTF8 cuts the text to size bytes, its
// NUL included.
EM_JS(void, quorvel_page_time_zone, (char* out, int size), {
    stringToUTF8(Module.quorvelPage ? Module.quorvelPage.timeZone() : "UTC0", out, size);
});

// A missing page object gives 0, just as a page that refuses does; the frame calls below do not
// test for it again.
EM_JS(int, quorvel_page_open_frame, (const char* title, uint32_t frameFlags), {
    return Module.quorvelPage && Module.quorvelPage.openFrame(UTF8ToString(title), frameFlags) ? 1 : 0;
});

EM_JS(void, quorvel_page_close_frame, (), {
    Module.quorvelPage.closeFrame();
});

EM_JS(void, quorvel_page_place_frame, (int32_t x, int32_t y, int32_t cx, int32_t cy,
                                       int32_t clientCx, int32_t clientCy, int32_t show), {
    Module.quorvelPage.placeFrame(x, y, cx, cy, clientCx, clientCy, show !== 0);
});

// The heap views are indexed by element, so the byte address of rects is divided by 4: two
// rectangles at 4096 are words 1024 to 1031. The subarray is a view of program memory, not a copy.
EM_JS(void, quorvel_page_present, (const uint8_t* rgba, int32_t width, int32_t height,
                                   const platform::Rect* rects, int32_t count), {
    Module.quorvelPage.present(HEAPU8, rgba, width, height, HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * count));
});

// The C++ caller resumes only once the page calls wakeUp.
EM_JS(void, quorvel_page_wait, (double timeoutMs), {
    Asyncify.handleSleep(function(wakeUp) { Module.quorvelPage.wait(timeoutMs, wakeUp); });
});

EM_JS(int32_t, quorvel_page_take_input, (int32_t* out, int32_t max), {
    return Module.quorvelPage.takeInput(HEAP32, out >> 2, max);
});

EM_JS(void, quorvel_page_report_exit, (int32_t status), {
    if (Module.quorvelPage) Module.quorvelPage.ended(status);
});
// clang-format on
