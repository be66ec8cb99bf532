// script.h: the user's actions that quorvel-replay feeds to a program.
//
// One action a line; blank lines and lines whose first non-blank character
// is '#' are skipped; fields are separated by blanks; numbers are decimal
// digits only (no sign, no base prefix).
//
//   tick [N]             N timer periods, default 1, N at most 1000000
//   click1 X Y           mouse button 1 pressed at client pel (X, Y), y upward
//   click2 X Y           mouse button 2 pressed at (X, Y)
//   size CX CY           the client becomes CX x CY
//   paint XL YB XR YT    that part of the client must be repainted
//                        (right and top exclusive)
//   close                the user closes the window
//
// Coordinates and sizes are 0 ... 65535. Nothing may follow close, since the
// program has ended by then. The whole script is checked before anything
// runs, and the first fault is reported with its line number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

constexpr uint32_t MAX_TICKS = 1000000;
constexpr uint32_t MAX_COORDINATE = 65535;

struct Action {
    enum class Kind { Tick, Click1, Click2, Size, Paint, Close };
    Kind kind = Kind::Tick;
    // tick: args[0] is the number of periods; click: x, y; size: cx, cy;
    // paint: xLeft, yBottom, xRight, yTop.
    uint32_t args[4] = {0, 0, 0, 0};
    int line = 0;  // 1-based line of the script
};

struct ScriptError {
    int line = 0;
    std::string message;  // one line, printable ASCII only
};

// Reads the whole script. On success fills actions (replacing what was
// there); on the first bad line returns false with its number and why.
bool parseScript(std::string_view text, std::vector<Action>& actions, ScriptError& error);

}  // namespace replay
