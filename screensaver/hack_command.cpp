// SPDX-License-Identifier: MIT
// Reading the screensaver entry's command line.
#include "screensaver/hack_command.h"

#include <string.h>

namespace VARIANT_NS {

const char HACK_USAGE[] = "usage: %s [-root | -window-id ID] [-alternate]%s";
const char HACK_MARKER_USAGE[] = " [-crosses]";

namespace {

constexpr uint32_t LARGEST_WINDOW_ID = 0x1FFFFFFF;

// "-name" or "--name".
bool isOption(const char* arg, const char* name) {
    // Skips one or two dashes and compares the rest whole: "--root" matches "root", while
    // "---root" leaves "-root" and does not.
    if (arg[0] != '-') return false;
    const char* rest = arg[1] == '-' ? arg + 2 : arg + 1;
    return strcmp(rest, name) == 0;
}

// Keeps the pointers without copying, so subject, which comes from argv or the environment value,
// must outlive the result.
HackCommand bad(const char* problem, const char* subject) {
    HackCommand command;
    command.outcome = HackCommand::Outcome::Bad;
    command.problem = problem;
    command.subject = subject;
    return command;
}

}  // namespace

bool parseWindowId(const char* text, uint32_t& id) {
    uint32_t base = 10;
    const char* digits = text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digits = text + 2;
    }
    // Catches "0x" with nothing after it as well as empty text; the loop below would run zero
    // times for either.
    if (digits[0] == '\0') return false;
    uint32_t value = 0;
    for (const char* p = digits; *p != '\0'; ++p) {
        uint32_t digit = 0;
        if (*p >= '0' && *p <= '9') {
            digit = static_cast<uint32_t>(*p - '0');
        } else if (base == 16 && *p >= 'a' && *p <= 'f') {
            digit = static_cast<uint32_t>(*p - 'a' + 10);
        } else if (base == 16 && *p >= 'A' && *p <= 'F') {
            digit = static_cast<uint32_t>(*p - 'A' + 10);
        } else {
            return false;
        }
        // Checked before it is added, so that no value wraps.
        if (value > (LARGEST_WINDOW_ID - digit) / base) return false;
        // The test above keeps value at or below 536870911. In decimal, 53687091 followed by 1
        // passes, as 536870910 / 10 is 53687091; followed by 2 the quotient is 53687090 and the
        // text is refused.
        value = value * base + digit;
    }
    // Zero can be spelt "0", "000" or "0x0", so the value is tested, not the text. id is written
    // only on success.
    if (value == 0) return false;
    id = value;
    return true;
}

HackCommand readHackCommand(int argc, const char* const* argv, const char* screensaverWindow,
                            bool markers) {
    bool root = false;
    bool alternate = false;
    bool crosses = false;
    const char* windowArg = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Help returns at once, ahead of anything later on the line, but an unknown option before
        // it has already ended the loop.
        if (isOption(arg, "help")) {
            HackCommand help;
            help.outcome = HackCommand::Outcome::Help;
            return help;
        }
        if (isOption(arg, "root")) {
            root = true;
        } else if (isOption(arg, "window-id")) {
            if (i + 1 >= argc) {
                HackCommand missing = bad("-window-id needs a window id", nullptr);
                missing.withUsage = true;
                return missing;
            }
            // Takes the next argument whatever it looks like, even "-root", and steps over it. Its
            // check waits until after the loop, so when the option is repeated only the last id
            // counts.
            windowArg = argv[++i];
        } else if (isOption(arg, "alternate")) {
            alternate = true;
        } else if (markers && isOption(arg, "crosses")) {
            crosses = true;
        } else {
            HackCommand unknown = bad("unknown option", arg);
            unknown.withUsage = true;
            return unknown;
        }
    }

    HackCommand command;
    command.alternate = alternate;
    command.crosses = crosses;
    // A malformed id is an error even with -root present; it does not fall back to another source
    // or to a frame.
    const char* idText = windowArg != nullptr ? windowArg : screensaverWindow;
    if (idText != nullptr) {
        if (!parseWindowId(idText, command.window)) {
            return bad(windowArg != nullptr ? "-window-id: not a window id"
                                            : "XSCREENSAVER_WINDOW: not a window id",
                       idText);
        }
        command.target = HackWindow::Given;
    } else if (root) {
        command.target = HackWindow::Root;
    }
    return command;
}

}  // namespace VARIANT_NS
