// SPDX-License-Identifier: MIT
// page_input.h: what the page hands the display, decoded.
//
// The page queues each event as PAGE_EVENT_WORDS 32-bit words: the kind, then
// x and y. Presses carry the client pel (y upward), a resize the client's new
// width and height. A tick exists only on a page whose clock is fixed (see
// web_display.h): it moves that clock on by one timer period.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/display/display.h"

namespace platform::web {

constexpr size_t PAGE_EVENT_WORDS = 3;

enum class PageEventKind : int32_t {
    Button1Down = 1,
    Button2Down = 2,
    Resize = 3,
    Close = 4,
    Tick = 5,
};

struct PageEvent {
    enum class Meaning { Input, Tick, Unknown };
    Meaning meaning = Meaning::Unknown;
    InputEvent input{InputEvent::Kind::Close};
};

// Decodes one event. Coordinates and sizes are cut to 0 ... 32767, what the
// messages can carry; an unknown kind means nothing.
PageEvent decodePageEvent(const int32_t* words);

}  // namespace platform::web
