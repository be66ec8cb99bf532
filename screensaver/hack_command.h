// SPDX-License-Identifier: MIT
// hack_command.h: what the screensaver entry is asked to draw into.
//
// A screensaver daemon starts its hacks with the window to draw into in
// XSCREENSAVER_WINDOW; a user can name one with -window-id or ask for the
// root window with -root. A window id is hex (0x...) or decimal. The window
// given on the command line goes ahead of the daemon's variable, and either
// goes ahead of -root; with none of them the hack opens a frame of its own,
// as the programs do. -alternate starts the field in the alternate mode
// (labels' numbers, dots' single pels) and, for a variant with markers,
// -crosses draws crosses in place of small circles: the settings tool's
// options, since no press reaches a hack. Each option may also be spelt with
// two dashes, as the daemon's own hacks take them. Nothing else of the
// command line or the environment is read.
#pragma once

#include <stdint.h>

namespace VARIANT_NS {

enum class HackWindow {
    OwnFrame,  // no window given: a frame window like the programs'
    Root,      // the screen's root window
    Given,     // the window with the id in HackCommand::window
};

struct HackCommand {
    enum class Outcome {
        Run,   // draw into `target`
        Help,  // print the usage line on standard output, status 0
        Bad,   // print `problem` (and `subject`, when set), status 2
    };
    Outcome outcome = Outcome::Run;
    HackWindow target = HackWindow::OwnFrame;
    uint32_t window = 0;
    // For Bad: what is wrong, and the text it is wrong about (or nullptr).
    const char* problem = nullptr;
    const char* subject = nullptr;
    // For Bad: the usage line goes on the same line (an unknown option).
    bool withUsage = false;
    bool alternate = false;  // -alternate
    bool crosses = false;    // -crosses
};

// The usage line, without a newline: the first %s is the program's name,
// the second HACK_MARKER_USAGE for a variant with markers, else "".
extern const char HACK_USAGE[];
extern const char HACK_MARKER_USAGE[];

// Reads argv[1 .. argc - 1] and the value of XSCREENSAVER_WINDOW
// (screensaverWindow, nullptr when unset). markers: the variant has markers,
// so -crosses is an option of its.
HackCommand readHackCommand(int argc, const char* const* argv, const char* screensaverWindow,
                            bool markers);

// A window id: decimal, or hex after 0x or 0X, in 1 .. 0x1FFFFFFF (an X
// resource id has its top three bits clear, and 0 is no window). Anything
// else, signs, spaces and empty text included, is refused.
bool parseWindowId(const char* text, uint32_t& id);

}  // namespace VARIANT_NS
