// SPDX-License-Identifier: MIT
// The entry of the screen savers for Windows (quorvellabels.scr,
// quorveldots.scr): full screen, in the settings' preview, or the settings
// (scr_command.h). The field flies out of the middle, as the Linux hacks'
// does (hack_window.h), with the same options, kept by the settings
// (scr_settings.h); a normal end is status 0, as Windows expects of a screen
// saver.
#include <cstdio>
#include <memory>

#include "platform/core/start_up.h"
#include "platform/display/win32/win32_display.h"
#include "screensaver/hack_window.h"
#include "screensaver/win32/scr_command.h"
#include "screensaver/win32/scr_settings.h"
#include "shell/failure_line.h"
#include "shell/shell.h"

namespace {

constexpr int BAD_COMMAND_STATUS = 2;
constexpr int RUN_STATUS = 1;

int runIn(platform::win32::ShownWindow shown) {
    // As a Linux hack in a window it is given: the field reshaped to the
    // middle of each size, with the options the settings keep.
    const VARIANT_NS::ScrOptions options = VARIANT_NS::readScrOptions(QUORVEL_SCR_PROGRAM);
    VARIANT_NS::HackCommand command;
    command.target = VARIANT_NS::HackWindow::Root;
    command.alternate = options.alternate;
    command.crosses = options.crosses && VARIANT_NS::hackHasMarkers();
    VARIANT_NS::setHackCommand(command);
    platform::installDisplay(std::make_unique<platform::win32::Win32Display>(shown),
                             platform::programIdentity());
    const int status = VARIANT_NS::runShell(VARIANT_NS::HackWindowProc);
    return status == RUN_STATUS ? 0 : status;
}

}  // namespace

int main(int argc, char** argv) {
    using platform::win32::ShownWindow;
    using VARIANT_NS::ScrCommand;
    const ScrCommand command = VARIANT_NS::readScrCommand(argc, argv);
    switch (command.mode) {
        case ScrCommand::Mode::FullScreen:
            return runIn(ShownWindow{ShownWindow::Kind::FullScreen, 0});
        case ScrCommand::Mode::Preview:
            return runIn(ShownWindow{ShownWindow::Kind::Preview, command.window});
        case ScrCommand::Mode::Settings:
            if (VARIANT_NS::showScrSettings(
                    QUORVEL_SCR_PROGRAM, QUORVEL_SCR_LABEL, QUORVEL_SCR_ALTERNATE,
                    VARIANT_NS::hackHasMarkers() ? "Crosses in place of small circles" : nullptr,
                    command.window)) {
                return 0;
            }
            VARIANT_NS::sayFailure(nullptr, "cannot show the settings");
            return BAD_COMMAND_STATUS;
        case ScrCommand::Mode::Nothing:
            return 0;
        case ScrCommand::Mode::Bad:
            break;
    }
    char line[512];
    std::snprintf(line, sizeof line, "%s%s%.200s", command.problem,
                  command.subject != nullptr ? ": " : "",
                  command.subject != nullptr ? command.subject : "");
    VARIANT_NS::sayFailure(nullptr, line);
    return BAD_COMMAND_STATUS;
}
