// SPDX-License-Identifier: MIT
// press.h: a button press on the client as the core takes it, from a window
// system that counts rows downward from the top. The page's script turns a
// press on its canvas into a client pel by the same rule (clientPoint in
// web/quorvel-page.js).
#pragma once

#include <algorithm>
#include <optional>

#include "platform/display/display.h"
#include "platform/graphics/rect.h"

namespace platform {

// The press at column x and row yDown (from the top) of a client of the
// given size: on a client pel, y upward. The clamp only guards against a
// size that changed before the press reached the display. None for a
// client without pels.
inline std::optional<InputEvent> pressOnClient(InputEvent::Kind kind, LONG x, LONG yDown,
                                               SIZEL client) {
    if (client.cx <= 0 || client.cy <= 0) return std::nullopt;
    InputEvent press{kind};
    press.x = std::clamp<LONG>(x, 0, client.cx - 1);
    press.y = rowFromTop(std::clamp<LONG>(yDown, 0, client.cy - 1), client.cy);
    return press;
}

}  // namespace platform
