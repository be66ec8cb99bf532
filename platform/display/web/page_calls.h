// SPDX-License-Identifier: MIT
// page_calls.h: the calls from the display into its page.
//
// The page (quorvel-page.js) puts an object Module.quorvelPage in place
// before the program starts; each call here is one of its methods. Without
// it there is no frame to open.
#pragma once

#include <cstdint>

#include "platform/display/web/canvas_pels.h"

extern "C" {

// The calendar second at which the page fixes the clock, or -1 when the
// clock runs free.
double quorvel_page_fixed_clock();
// Writes the browser's current offset from UTC as a POSIX TZ string, NUL
// ended, into out (size bytes).
void quorvel_page_time_zone(char* out, int size);

// Makes the frame element with the title and the controls of the creation
// flags (FCF_*), hidden; 0 when the page cannot show one.
int quorvel_page_open_frame(const char* title, uint32_t frameFlags);
void quorvel_page_close_frame();
// Places the frame's outer rectangle (lower-left corner from the lower-left
// of the page's desktop, y upward, CSS pixels) with a client of the given
// size, and shows it when asked.
void quorvel_page_place_frame(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t clientCx,
                              int32_t clientCy, int32_t show);
// Puts the given rectangles of the canvas pels (bytes R, G, B, A, rows top
// first, width x height) on the canvas.
void quorvel_page_present(const uint8_t* rgba, int32_t width, int32_t height,
                          const platform::Rect* rects, int32_t count);

// Gives the browser control until timeoutMs have passed (negative: no
// limit) or the page has input, whichever comes first. The one call that
// unwinds the program's stack (ASYNCIFY_IMPORTS).
void quorvel_page_wait(double timeoutMs);
// Moves up to max queued events (PAGE_EVENT_WORDS words each) to out;
// returns how many.
int32_t quorvel_page_take_input(int32_t* out, int32_t max);

// The program has ended with this status.
void quorvel_page_report_exit(int32_t status);
}
