// SPDX-License-Identifier: MIT
// frame_decorations.h: the frame that a display draws itself around the
// client, for the displays with no window manager of their own (the virtual
// display and the page).
//
// A sizing border of BORDER pels on every side and, when the creation flags
// ask for one (FCF_TITLEBAR), a title bar of TITLE_BAR pels above the
// client: a 500 x 400 frame with a title bar has a 492 x 372 client. The
// client's lower-left corner lies BORDER pels right of and above the
// frame's. The page draws the same sizes (quorvel-page.js).
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/pm.h"

namespace platform {

struct FrameDecorations {
    static constexpr LONG BORDER = 4;
    static constexpr LONG TITLE_BAR = 20;

    LONG titleBar = TITLE_BAR;

    static constexpr FrameDecorations forFlags(ULONG frameFlags) {
        return FrameDecorations{(frameFlags & FCF_TITLEBAR) != 0 ? TITLE_BAR : 0};
    }

    // What the decorations add to a client's width and height.
    constexpr LONG extraWidth() const { return 2 * BORDER; }
    constexpr LONG extraHeight() const { return 2 * BORDER + titleBar; }

    // The client of a frame cx x cy: what the decorations leave, nothing
    // when they take it all. Any frame size gives a representable client.
    constexpr SIZEL clientIn(LONG cx, LONG cy) const {
        return SIZEL{static_cast<LONG>(std::max<int64_t>(int64_t{cx} - extraWidth(), 0)),
                     static_cast<LONG>(std::max<int64_t>(int64_t{cy} - extraHeight(), 0))};
    }
};

}  // namespace platform
