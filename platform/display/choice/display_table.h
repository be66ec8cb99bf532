// SPDX-License-Identifier: MIT
// display_table.h: the displays a program can show its frame on, in the
// order it prefers them, and the walk that picks one. A program's main
// picks its display here and installs it (platform/core/start_up.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/display/display.h"

namespace platform {

enum class Availability {
    Serves,   // the display can show the frame here
    Cannot,   // the environment names it, but it cannot
    Unnamed,  // the environment does not name it (its variable is not set)
};

struct DisplayEntry {
    const char* name;
    // Whether the display can serve here; if not, why (one line).
    Availability (*availability)(std::string& whyNot);
    std::unique_ptr<Display> (*create)();
};

// The first display of the table that serves. When none does, a display
// whose frame cannot open, and says why: the reasons of the displays the
// environment names, or of all of them when it names none, joined by "; ".
std::unique_ptr<Display> chooseDisplay(const DisplayEntry* table, size_t count);

// The program's display: the walk over the table of the displays this build
// holds (X11, then Wayland, for the desktop; the page in a browser).
std::unique_ptr<Display> pickDisplay();

}  // namespace platform
