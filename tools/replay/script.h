// SPDX-License-Identifier: MIT
// script.h: the user's actions that quorvel-replay feeds to a program.
//
// One action a line, each ended by a newline (a carriage return before it is
// a blank, but one alone ends no line and is refused); a UTF-8 byte-order
// mark at the start is skipped. '#' anywhere starts a comment that runs to
// the end of the line, and lines left blank are skipped; fields are
// separated by blanks; numbers are decimal digits only (no sign, no base
// prefix), but for "-0", which is zero.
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
// program has ended by then. When a picture is taken at the end, the last
// size may not leave the client without width or height. The whole script
// is checked before anything runs, and the first fault is reported with its
// line number.
//
// Limits keep a careless or hostile script from running for days or filling
// the disk: a line is at most MAX_LINE_BYTES long and a script at most
// MAX_SCRIPT_BYTES; a run is at most MAX_RUN_TICKS timer periods in all,
// and, when a GIF is written, takes at most MAX_GIF_FRAMES frames (one when
// the program has started, one each timer period and one each other action
// but the close); when a trace is written, its frames times the variant's
// trace bytes a frame may not pass MAX_OUTPUT_BYTES. The line that passes
// a limit is the one reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

constexpr uint32_t MAX_TICKS = 1000000;
constexpr uint32_t MAX_COORDINATE = 65535;
constexpr size_t MAX_LINE_BYTES = 4096;
constexpr size_t MAX_SCRIPT_BYTES = 16 * 1024 * 1024;
constexpr uint64_t MAX_RUN_TICKS = 100'000'000;
constexpr uint64_t MAX_GIF_FRAMES = 100'000;
// The most any output file may take; the trace is the one a script could
// make larger (a few KiB a timer period).
constexpr uint64_t MAX_OUTPUT_BYTES = uint64_t{1} << 30;

struct Action {
    enum class Kind { Tick, Click1, Click2, Size, Paint, Close };
    Kind kind = Kind::Tick;
    // tick: args[0] is the number of periods; click: x, y; size: cx, cy;
    // paint: xLeft, yBottom, xRight, yTop.
    uint32_t args[4] = {0, 0, 0, 0};
    int line = 0;  // 1-based line of the script
};

struct ScriptError {
    int line = 0;         // 0: the fault is the whole script's (size, reading)
    std::string message;  // one line, printable ASCII only
};

struct ScriptLimits {
    bool countFrames = false;  // a GIF is written: MAX_GIF_FRAMES holds
    bool picture = false;      // a PNG of the last client is written
    // A trace is written, of about this many bytes a frame (a timer period
    // or another action): their product may not pass MAX_OUTPUT_BYTES.
    uint64_t traceBytesPerFrame = 0;
};

// Reads a script a line at a time, as the lines come.
class ScriptParser {
public:
    explicit ScriptParser(const ScriptLimits& limits) : limits_(limits) {}
    // The next line, without its newline. False, with its number and why,
    // when it is bad; the parser takes no more lines then.
    bool addLine(std::string_view line, ScriptError& error);
    // After the last line: what only the whole script shows.
    bool finish(ScriptError& error);
    // The actions read so far; the parser is empty afterwards.
    std::vector<Action> takeActions() { return std::move(actions_); }

private:
    ScriptLimits limits_;
    std::vector<Action> actions_;
    int lineNumber_ = 0;
    int closeLine_ = 0;
    int emptySizeLine_ = 0;  // the last size, when it leaves no pels
    uint32_t emptySize_[2] = {0, 0};
    uint64_t ticks_ = 0;
    uint64_t frames_ = 1;  // the one when the program has started
};

// Reads the whole script. On success fills actions (replacing what was
// there); on the first bad line returns false with its number and why.
bool parseScript(std::string_view text, std::vector<Action>& actions, ScriptError& error,
                 const ScriptLimits& limits = {});

// Reads the script from the stream to its end, holding no more than a line
// of it at a time beside the actions; refuses one longer than
// MAX_SCRIPT_BYTES (line 0) as soon as it is. A read error is line 0 too.
bool readScript(std::FILE* in, std::vector<Action>& actions, ScriptError& error,
                const ScriptLimits& limits = {});

}  // namespace replay
