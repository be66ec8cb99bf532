// SPDX-License-Identifier: MIT
// Reading a screen saver's command line.
#include "screensaver/win32/scr_command.h"

namespace VARIANT_NS {

namespace {

// A window handle: decimal, or hex after 0x; never 0, and within 32 bits, as
// Windows' handles are across processes.
bool readHandle(const char* text, uintptr_t& handle) {
    uint64_t base = 10;
    const char* digits = text;
    // A bare "0x" leaves digits at the terminator, so the emptiness test below refuses it just as
    // it refuses an empty argument.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digits = text + 2;
    }
    if (*digits == '\0') return false;
    uint64_t value = 0;
    for (const char* p = digits; *p != '\0'; ++p) {
        uint64_t digit = 0;
        if (*p >= '0' && *p <= '9') {
            digit = static_cast<uint64_t>(*p - '0');
        } else if (base == 16 && *p >= 'a' && *p <= 'f') {
            digit = static_cast<uint64_t>(*p - 'a' + 10);
        } else if (base == 16 && *p >= 'A' && *p <= 'F') {
            digit = static_cast<uint64_t>(*p - 'A' + 10);
        } else {
            return false;
        }
        value = value * base + digit;
        // Tested after each digit, so value is below 2^32 before the next multiplication by at
        // most 16 and the 64-bit sum cannot wrap, however long the text.
        if (value > 0xFFFFFFFFu) return false;
    }
    if (value == 0) return false;
    handle = static_cast<uintptr_t>(value);
    return true;
}

ScrCommand bad(const char* problem, const char* subject) {
    // Starts from a new command, so a mode or window already set by the caller is dropped. The
    // subject is kept as a pointer into argv, not copied.
    ScrCommand command;
    command.mode = ScrCommand::Mode::Bad;
    command.problem = problem;
    command.subject = subject;
    return command;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

ScrCommand readScrCommand(int argc, const char* const* argv) {
    ScrCommand command;
    if (argc < 2) return command;
    const char* arg = argv[1];
    const char letter = (arg[0] == '/' || arg[0] == '-') ? lower(arg[1]) : '\0';
    const bool known = letter == 's' || letter == 'p' || letter == 'c' || letter == 'a';
    // The order matters: arg[2] is read only once arg[1] is a known letter, so a lone "/" or an
    // empty argument is never read past its end.
    if (!known || (arg[2] != '\0' && arg[2] != ':')) return bad("unknown option", arg);
    // The handle after a colon, else in the next argument.
    const char* handle = arg[2] == ':' ? arg + 3 : (argc > 2 ? argv[2] : nullptr);
    // Index of the first argument not consumed: 2 for "/p:1234" or a lone "/c", 3 for "/p 1234".
    const int used = arg[2] == ':' ? 2 : (handle != nullptr ? 3 : 2);
    switch (letter) {
        case 's':
            if (arg[2] == ':' || argc > 2) return bad("/s takes nothing more", argv[argc - 1]);
            command.mode = ScrCommand::Mode::FullScreen;
            return command;
        // Returns before the handle is read, so whatever follows /a is ignored.
        case 'a':
            command.mode = ScrCommand::Mode::Nothing;
            return command;
        case 'p':
            if (handle == nullptr) return bad("/p needs the preview's window", nullptr);
            command.mode = ScrCommand::Mode::Preview;
            break;
        default:
            command.mode = ScrCommand::Mode::Settings;
            if (handle == nullptr) return command;
            break;
    }
    // "/p:" and "/c:" arrive here with empty text and are refused.
    if (!readHandle(handle, command.window)) return bad("not a window handle", handle);
    if (argc > used) return bad("unknown argument", argv[used]);
    return command;
}

}  // namespace VARIANT_NS
