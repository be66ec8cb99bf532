// SPDX-License-Identifier: MIT
// command_line.h: the options of quorvel-replay.
#pragma once

#include <cstdint>
#include <string>

namespace replay {

enum class Variant { None, Labels, Dots };

struct Options {
    Variant variant = Variant::None;
    uint32_t seed = 0;
    std::string script = "-";  // "-": standard input
    std::string trace;         // empty: no trace; "-": standard output
    std::string gif;           // empty: no animation
    std::string png;           // empty: no picture
    bool noWindow = false;     // make the frame window fail to open
    bool help = false;
    bool version = false;
};

// Reads argv[1 ...]. On a fault returns false with one line that names the
// option. --help wins over everything else that is valid, then --version.
bool parseCommandLine(int argc, const char* const* argv, Options& options, std::string& error);

// The text that --help prints.
const char* usageText();

// The line that --version prints: the program's name and the project's version.
const char* versionText();

}  // namespace replay
