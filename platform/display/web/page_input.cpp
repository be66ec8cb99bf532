// SPDX-License-Identifier: MIT
// The page's event words to the core's input.
#include "platform/display/web/page_input.h"

#include <algorithm>

namespace platform::web {

namespace {

// The upper bound equals INT16_MAX, so a cut value also fits a signed 16-bit field.
constexpr int32_t LARGEST = 32767;

LONG cut(int32_t value) {
    return std::clamp(value, 0, LARGEST);
}

// Both coordinates pass through cut: a press at x = -3 arrives as 0, a width of 40000 as 32767.
PageEvent input(InputEvent::Kind kind, const int32_t* words) {
    PageEvent event;
    event.meaning = PageEvent::Meaning::Input;
    event.input = InputEvent{kind, cut(words[1]), cut(words[2])};
    return event;
}

}  // namespace

// The enum has a fixed underlying type, so the cast is defined for every word; one that matches no
// case leaves the switch and returns an event whose meaning is still Unknown.
PageEvent decodePageEvent(const int32_t* words) {
    switch (static_cast<PageEventKind>(words[0])) {
        case PageEventKind::Button1Down:
            return input(InputEvent::Kind::Button1Down, words);
        case PageEventKind::Button2Down:
            return input(InputEvent::Kind::Button2Down, words);
        case PageEventKind::Resize:
            return input(InputEvent::Kind::Resize, words);
        case PageEventKind::Close: {
            // Words 1 and 2 are not read for a close.
            PageEvent event;
            event.meaning = PageEvent::Meaning::Input;
            event.input = InputEvent{InputEvent::Kind::Close};
            return event;
        }
        case PageEventKind::Tick: {
            PageEvent event;
            event.meaning = PageEvent::Meaning::Tick;
            return event;
        }
    }
    return PageEvent{};
}

}  // namespace platform::web
