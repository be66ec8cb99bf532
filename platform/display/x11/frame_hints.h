// SPDX-License-Identifier: MIT
// frame_hints.h: what the window manager is told about the frame, and where
// the client goes inside the frame's outer rectangle.
//
// The frame's controls follow its creation flags through the Motif window
// manager hints, which window managers such as IceWM honour: a sizing border,
// a title bar, a system menu and a maximise button when asked for, and no
// minimise button unless FCF_MINBUTTON is given.
//
// The platform places a frame by its outer rectangle, decorations included,
// in desktop pels from the screen's lower-left corner with y upward; X places
// the client window, in root pels with y downward. The window manager's
// decorations (_NET_FRAME_EXTENTS) make the difference. The client's
// position is given with static gravity: it is the client's own, and the
// window manager puts its decorations around it.
#pragma once

#include <cstdint>

#include "platform/pm.h"

namespace platform::x11 {

// The _MOTIF_WM_HINTS words: flags, functions, decorations.
struct MotifHints {
    uint32_t flags = 0;
    uint32_t functions = 0;
    uint32_t decorations = 0;
};
MotifHints motifHintsFor(ULONG frameFlags);

// The decorations' sizes in pels.
struct Extents {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

// A client window's place on the root window, as X takes it: 16-bit
// positions, sizes from 1 to 32767.
struct ClientPlace {
    int16_t x = 0;
    int16_t y = 0;
    uint16_t width = 1;
    uint16_t height = 1;
};

// The client that gives a frame of outer size cx x cy with its lower-left
// corner at (x, y) on a screen screenHeight pels high. A frame whose top
// would lie above the screen is lowered to the screen's top.
ClientPlace clientForFrame(LONG x, LONG y, LONG cx, LONG cy, const Extents& extents,
                           int32_t screenHeight);

// The part of a client that can have pels: no more than the screen shows.
SIZEL visiblePart(SIZEL client, int32_t screenWidth, int32_t screenHeight);

// The WM_SIZE_HINTS words (18 of them) for a client at place: position and
// size given by the program, static gravity, and for a frame without a
// sizing border, the size as its minimum and maximum.
void normalHintsFor(const ClientPlace& place, ULONG frameFlags, uint32_t words[18]);

}  // namespace platform::x11
