// SPDX-License-Identifier: MIT
// replay_driver.h: runs one program on the virtual display, driven by a script.
//
// The program runs its real start-up, loop and teardown. Each time its queue
// goes idle, the virtual display's idle handler gives it the next thing to
// do: one timer period (the virtual clock moves on 50 ms, so exactly one
// WM_TIMER falls due), a click, a size, a paint or the close. A script that
// ends without a close is ended by one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/replay/command_line.h"
#include "tools/replay/gif_writer.h"
#include "tools/replay/script.h"

namespace replay {

constexpr int64_t TIMER_PERIOD_NS = 50'000'000;

struct ReplayOutputs {
    std::FILE* trace = nullptr;  // the call trace, or nullptr
    GifWriter* gif = nullptr;    // a frame at every idle, or nullptr
    std::FILE* png = nullptr;    // the client before the close, or nullptr
};

struct ReplayResult {
    int exitStatus = 0;  // the program's own
    bool pngWritten = false;
    // Why a picture could not be made or written ("--gif" or "--png", and
    // the reason); empty when nothing failed.
    std::string failedOption;
    std::string failure;
    // The failure that ended the program's loop (memory that ran out inside
    // the platform, as the program reports it); empty when it ended as it
    // should, or when --no-window did what it says.
    std::string coreFailure;
};

// Runs the chosen program once; a process can do this only once.
ReplayResult runReplay(const Options& options, const std::vector<Action>& actions,
                       const ReplayOutputs& outputs);

}  // namespace replay
