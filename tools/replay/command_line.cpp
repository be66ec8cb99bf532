// SPDX-License-Identifier: MIT
// Reading the options of quorvel-replay.
#include "tools/replay/command_line.h"

#include <iterator>
#include <string_view>

namespace replay {

namespace {

// Turns the argument vector into an Options record in one pass from left to right.
// parseCommandLine handles the flags without a value itself, looks up every other argument in the
// VALUED table and hands its name and value to takeValue, which checks the value and stores it.
// The pass fills a local record that reaches the caller only after the last check, so a failed
// parse changes nothing but the error text. Nothing is printed here: help and version are only
// noted for the caller.
const char USAGE[] =
    "Usage: quorvel-replay --variant labels|dots [--seed N] [--script FILE]\n"
    "                      [--trace FILE] [--gif FILE] [--png FILE] [--no-window]\n"
    "\n"
    "Runs the real code of quorvel-labels or quorvel-dots on a virtual display\n"
    "with a virtual clock, feeding it the user's actions from a script.\n"
    "\n"
    "  --variant labels|dots  which program to run (required)\n"
    "  --seed N               the program reads the calendar clock as exactly N\n"
    "                         seconds after 1970-01-01 00:00:00 UTC, so its random\n"
    "                         source is seeded with N (0..4294967295, default 0);\n"
    "                         TZ is set to UTC0 for the run, whatever it was\n"
    "  --script FILE          the actions, one a line; - or no option: standard input\n"
    "  --trace FILE           each message the window procedure receives and each\n"
    "                         call it makes, one a line; - is standard output\n"
    "  --gif FILE             an animated GIF of the client area: one frame each\n"
    "                         time the program has gone idle (after start-up, after\n"
    "                         each timer period and each other action), 50 ms a frame\n"
    "  --png FILE             a PNG of the client area after the last action,\n"
    "                         before the close\n"
    "  --no-window            the frame window cannot be opened (the program's\n"
    "                         error path)\n"
    "  --help                 this text\n"
    "  --version              the version of quorvel-replay\n"
    "\n"
    "Script lines (# starts a comment, blank lines are skipped; numbers are\n"
    "decimal; coordinates are client pels, y upward, 0..65535):\n"
    "  tick [N]             N timer periods of 50 ms (default 1, at most 1000000)\n"
    "  click1 X Y           mouse button 1 pressed at (X, Y)\n"
    "  click2 X Y           mouse button 2 pressed at (X, Y)\n"
    "  size CX CY           the frame is sized so that the client is CX x CY\n"
    "  paint XL YB XR YT    that part of the client is uncovered (right and top\n"
    "                       exclusive)\n"
    "  close                the user closes the window; nothing may follow\n"
    "A script that ends without close is ended by one. After each action the\n"
    "program runs until its queue is idle. Limits: a script of 16 MiB, a line of\n"
    "4096 bytes, 100000000 timer periods in a run, 100000 frames in a GIF, 1 GiB\n"
    "for any output (a script whose trace would pass it is refused).\n"
    "\n"
    "A file output is written beside its file and put in its place only when the\n"
    "whole run has succeeded; a failed run leaves every file as it was.\n"
    "\n"
    "Exit status: the program's own (1 after a normal run, 2 when no window could\n"
    "be made); 2 for bad usage, a bad script or an output that cannot be written,\n"
    "after one line on standard error.\n";

// Any number of leading zeros; the value must fit in 32 bits.
bool readSeed(std::string_view text, uint32_t& seed) {
    // An empty value, as --seed= gives, would otherwise skip the loop and be read as 0.
    if (text.empty()) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit, so v enters the next step below 2^32 and the multiplication
        // cannot overflow 64 bits, however long the text is. 4294967296 fails at its last digit.
        if (v > UINT32_MAX) return false;
    }
    seed = static_cast<uint32_t>(v);
    return true;
}

enum class Valued { Variant, Seed, Script, Trace, Gif, Png };

// The name includes its dashes, so that it compares directly with the argument's text before any
// '='.
struct ValuedOption {
    std::string_view name;
    Valued which;
};

// An entry's position is also its index in the parser's seen array. The order is free, but a name
// may stand here only once, as the search stops at the first match.
constexpr ValuedOption VALUED[] = {
    {"--variant", Valued::Variant}, {"--seed", Valued::Seed}, {"--script", Valued::Script},
    {"--trace", Valued::Trace},     {"--gif", Valued::Gif},   {"--png", Valued::Png},
};

// Stores one option's value; false with why when it is not one.
bool takeValue(Valued which, std::string_view name, std::string_view value, Options& options,
               std::string& error) {
    switch (which) {
        case Valued::Variant:
            if (value == "labels") {
                options.variant = Variant::Labels;
            } else if (value == "dots") {
                options.variant = Variant::Dots;
            } else {
                error = "--variant must be labels or dots";
                return false;
            }
            return true;
        case Valued::Seed:
            if (!readSeed(value, options.seed)) {
                error = "--seed must be a decimal number 0..4294967295";
                return false;
            }
            return true;
        case Valued::Script:
        case Valued::Trace:
        case Valued::Gif:
        case Valued::Png:
            // The four file options share the checks below; variant and seed have returned by now.
            break;
    }
    // For the three outputs an empty path in Options means that none was asked for, so accepting
    // one here would drop the output without a word.
    if (value.empty()) {
        error = std::string(name) + " needs a file name";
        return false;
    }
    // Only text may go to standard output.
    if (value == "-" && (which == Valued::Gif || which == Valued::Png)) {
        error = std::string(name) + " writes to a file, not to standard output";
        return false;
    }
    // The last arm takes whatever the others do not: a further file option without an arm of its
    // own would be stored as the PNG path.
    std::string& path = which == Valued::Script  ? options.script
                        : which == Valued::Trace ? options.trace
                        : which == Valued::Gif   ? options.gif
                                                 : options.png;
    path = std::string(value);
    return true;
}

}  // namespace

const char* usageText() {
    return USAGE;
}

const char* versionText() {
    // The literals are joined at compile time, so QUORVEL_VERSION must be a macro that expands to
    // a string literal.
    return "quorvel-replay " QUORVEL_VERSION "\n";
}

// Each return of false sets error; success leaves it as it was, so only the result tells whether
// it is fresh.
bool parseCommandLine(int argc, const char* const* argv, Options& options, std::string& error) {
    // Starts from the defaults, not from what the caller's options hold, so no earlier setting
    // survives a successful parse.
    Options read;
    bool seen[std::size(VALUED)] = {};
    bool noWindowSeen = false;

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The pass goes on after --help, so a later fault still counts: --help --bogus returns
        // false. Giving --help or --version twice is allowed.
        if (arg == "--help") {
            read.help = true;
            continue;
        }
        if (arg == "--version") {
            read.version = true;
            continue;
        }
        // Flags are compared whole. --no-window=1 does not match here and ends below as an unknown
        // option.
        if (arg == "--no-window") {
            if (noWindowSeen) {
                error = "--no-window is given twice";
                return false;
            }
            noWindowSeen = true;
            read.noWindow = true;
            continue;
        }

        // --name VALUE or --name=VALUE
        std::string_view name = arg;
        std::string_view value;
        // Kept apart from value.empty(): --png= has a value, though an empty one, and must not
        // take the next argument as its file.
        bool haveValue = false;
        // Only the first '=' splits, so --gif=a=b.gif names the file a=b.gif. An argument without
        // leading dashes stays whole, for the message below.
        if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            haveValue = true;
        }
        size_t k = 0;
        while (k < std::size(VALUED) && VALUED[k].name != name) ++k;
        // A lone - in an option's place is reported as an unknown option; as the value of --script
        // or --trace it has been consumed before it could come here.
        if (k == std::size(VALUED)) {
            error = arg.starts_with("-") ? "unknown option " + std::string(name)
                                         : "unexpected argument " + std::string(arg);
            return false;
        }
        if (!haveValue) {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return false;
            }
            // Takes the next argument whatever it looks like and steps over it: --trace --gif
            // writes the trace to a file named --gif.
            value = argv[++i];
        }
        // Both spellings share the index k, so --seed 1 --seed=2 is a repeat. The value is fetched
        // first: a second --seed at the very end is reported as lacking its value.
        if (seen[k]) {
            error = std::string(name) + " is given twice";
            return false;
        }
        seen[k] = true;
        if (!takeValue(VALUED[k].which, name, value, read, error)) return false;
    }

    // Must wait for the whole pass, since --variant may come last. None can only mean that the
    // option was absent, as takeValue refuses other words.
    if (!read.help && !read.version && read.variant == Variant::None) {
        error = "--variant is required (labels or dots)";
        return false;
    }
    options = read;
    return true;
}

}  // namespace replay
