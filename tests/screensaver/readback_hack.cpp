// SPDX-License-Identifier: MIT
// readback_hack: quorveldots or quorvellabels drawing into the window it is
// given, on an X11 display that reads the window back after each
// presentation and compares it with the framebuffer (readback_display.h).
//
//     readback_hack [--clock SECONDS] [--stop-after N] {auto|shm|core}
//                   -root | -window-id ID [the hack's options]
//
// or with the window in XSCREENSAVER_WINDOW, as the hack takes them.
// --clock fixes the calendar time the seed is made of (seconds since 1970),
// so that two runs can be compared; --stop-after stops the process
// (SIGSTOP) right after its Nth presentation, for a picture of that frame.
#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include <cstdio>
#include <memory>

#include "platform/core/start_up.h"
#include "platform/display/posix/ready_wait.h"
#include "screensaver/hack_command.h"
#include "screensaver/hack_window.h"
#include "shell/process_start.h"
#include "shell/shell.h"
#include "tests/x11/readback_display.h"

namespace {

class StoppingDisplay : public readback::CheckedDisplay {
public:
    StoppingDisplay(readback::PresentPath path, readback::ShownWindow shown, long clock,
                    long stopAfter)
        : CheckedDisplay(path, shown), clock_(clock), stopAfter_(stopAfter) {}

    void present(const platform::Framebuffer& fb, const platform::Rect* rects,
                 size_t count) override {
        CheckedDisplay::present(fb, rects, count);
        if (++presents_ == stopAfter_) raise(SIGSTOP);
    }

    void utcNow(int64_t& seconds, int32_t& hundredths) override {
        if (clock_ < 0) return CheckedDisplay::utcNow(seconds, hundredths);
        seconds = clock_;
        hundredths = 0;
    }

private:
    long clock_;
    long stopAfter_;
    long presents_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    long clock = -1;
    long stopAfter = 0;
    int first = 1;
    while (first + 1 < argc && argv[first][0] == '-' && argv[first][1] == '-') {
        if (strcmp(argv[first], "--clock") == 0) {
            clock = strtol(argv[first + 1], nullptr, 10);
        } else if (strcmp(argv[first], "--stop-after") == 0) {
            stopAfter = strtol(argv[first + 1], nullptr, 10);
        } else {
            break;
        }
        first += 2;
    }
    readback::PresentPath path = readback::PresentPath::Automatic;
    const VARIANT_NS::HackCommand command =
        argc > first
            ? VARIANT_NS::readHackCommand(argc - first, argv + first, getenv("XSCREENSAVER_WINDOW"),
                                          VARIANT_NS::hackHasMarkers())
            : VARIANT_NS::HackCommand{};
    if (argc <= first || !readback::pathNamed(argv[first], path) ||
        command.outcome != VARIANT_NS::HackCommand::Outcome::Run ||
        command.target == VARIANT_NS::HackWindow::OwnFrame) {
        std::fprintf(stderr,
                     "usage: %s [--clock SECONDS] [--stop-after N] {auto|shm|core} -root | "
                     "-window-id ID\n",
                     argv[0]);
        return 2;
    }
    readback::takeCheckSignals();
    shell::StandardStreams closed;
    shell::startProcess(closed);
    platform::catchCloseSignals();
    platform::setCloseEnding(platform::CloseEnding::BySignal);
    using platform::x11::ShownWindow;
    const ShownWindow shown{command.target == VARIANT_NS::HackWindow::Root
                                ? ShownWindow::Kind::Root
                                : ShownWindow::Kind::ById,
                            command.window};
    platform::installDisplay(std::make_unique<StoppingDisplay>(path, shown, clock, stopAfter));
    VARIANT_NS::setHackCommand(command);
    // A normal run ends with status 0, or by the close signal that ended
    // it, as the hack's does.
    const int status = VARIANT_NS::runShell(VARIANT_NS::HackWindowProc);
    std::fflush(stdout);
    if (status == 1 && platform::closeSignalThatCame() != 0)
        platform::endByCloseSignal(platform::closeSignalThatCame());
    return status == 1 ? 0 : status;
}
