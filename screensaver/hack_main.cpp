// SPDX-License-Identifier: MIT
// The entry of the screensaver hacks: the window to draw into comes from the
// command line or the daemon's XSCREENSAVER_WINDOW (hack_command.h); without
// one the hack opens the programs' own frame.
#include <errno.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/core/start_up.h"
#include "platform/display/choice/display_table.h"
#include "platform/display/posix/ready_wait.h"
#include "platform/text/printable.h"
#include "screensaver/hack_command.h"
#include "screensaver/hack_display.h"
#include "screensaver/hack_window.h"
#include "shell/failure_line.h"
#include "shell/process_start.h"
#include "shell/shell.h"

namespace {

constexpr int BAD_COMMAND_STATUS = 2;
constexpr int RUN_STATUS = 1;
constexpr size_t SUBJECT_BYTES = 200;  // of the user's text quoted, before escaping

const char* markerUsage() {
    return VARIANT_NS::hackHasMarkers() ? VARIANT_NS::HACK_MARKER_USAGE : "";
}

// The usage line on standard output. A reader that has gone, or a full
// disk, is a failure with its line.
int printUsage() {
    std::printf(VARIANT_NS::HACK_USAGE, program_invocation_short_name, markerUsage());
    std::putchar('\n');
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    VARIANT_NS::sayFailure(nullptr, "cannot write the usage line");
    return BAD_COMMAND_STATUS;
}

// One line: what is wrong, with the usage when it helps.
void sayBadCommand(const VARIANT_NS::HackCommand& command) {
    char usage[256] = "";
    if (command.withUsage) {
        std::snprintf(usage, sizeof usage, VARIANT_NS::HACK_USAGE, program_invocation_short_name,
                      markerUsage());
    }
    // The text is the user's: at most a part of it, escaped as every line
    // that quotes the user's text escapes it.
    std::string subject;
    if (command.subject != nullptr) {
        subject = platform::printable(std::string_view(command.subject).substr(0, SUBJECT_BYTES));
    }
    char line[1280];
    std::snprintf(line, sizeof line, "%s%s%s%s%s", command.problem,
                  command.subject != nullptr ? ": " : "", subject.c_str(),
                  usage[0] != '\0' ? "; " : "", usage);
    VARIANT_NS::sayFailure(nullptr, line);
}

}  // namespace

int main(int argc, char** argv) {
    shell::StandardStreams closed;
    shell::startProcess(closed);
    // SIGTERM and SIGINT close the hack's window; afterwards the hack ends
    // by the signal itself, as a screensaver daemon expects of its hacks,
    // and so does the grace when the window system hangs.
    platform::catchCloseSignals();
    platform::setCloseEnding(platform::CloseEnding::BySignal);
    using VARIANT_NS::HackCommand;
    const HackCommand command = VARIANT_NS::readHackCommand(
        argc, argv, getenv("XSCREENSAVER_WINDOW"), VARIANT_NS::hackHasMarkers());
    switch (command.outcome) {
        case HackCommand::Outcome::Help:
            return printUsage();
        case HackCommand::Outcome::Bad:
            sayBadCommand(command);
            return BAD_COMMAND_STATUS;
        case HackCommand::Outcome::Run:
            break;
    }
    if (command.target == VARIANT_NS::HackWindow::OwnFrame) {
        // Without a window given, the programs' own frame on their own display.
        platform::installDisplay(platform::pickDisplay(), platform::programIdentity());
    } else {
        platform::installDisplay(VARIANT_NS::givenWindowDisplay(command.target, command.window),
                                 platform::programIdentity());
    }
    VARIANT_NS::setHackCommand(command);
    const int status = VARIANT_NS::runShell(VARIANT_NS::HackWindowProc);
    // A normal run ends with WinTerminate's TRUE, the programs' status 1; a
    // screensaver daemon takes any status but 0 from a hack it ended for a
    // fault of the hack's. Ended by a close signal, after the clean-up,
    // the hack ends by that signal.
    const int closedBy = platform::closeSignalThatCame();
    if (status == RUN_STATUS && closedBy != 0) platform::endByCloseSignal(closedBy);
    return status == RUN_STATUS ? 0 : status;
}
