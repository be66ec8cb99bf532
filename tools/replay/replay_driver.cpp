// SPDX-License-Identifier: MIT
// Driving a program through the virtual display's idle handler.
#include "tools/replay/replay_driver.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/core/introspection.h"
#include "platform/core/start_up.h"
#include "platform/display/virtual/virtual_display.h"
#include "platform/trace/trace.h"
#include "tools/replay/png_writer.h"
#include "tools/replay/variants.h"

namespace replay {

namespace {

const char NO_WINDOW_REASON[] = "--no-window was given";

// What the idle handler works through. Each call of onIdle is one time the
// program's queue has gone idle.
class ScriptFeeder {
public:
    ScriptFeeder(const std::vector<Action>& actions, const ReplayOutputs& outputs,
                 ReplayResult& result)
        : actions_(actions), outputs_(outputs), result_(result) {}

    bool onIdle(platform::VirtualDisplay& display) {
        if (closed_) return false;  // the program has been told to end
        if (outputs_.gif != nullptr) {
            // The pictures are the tool's: memory that runs out for them is
            // the tool's failure, reported as such, not the program's.
            try {
                addGifFrame();
            } catch (const std::bad_alloc&) {
                fail("--gif", "out of memory");
            }
        }
        if (outputFailed()) {
            // The run cannot succeed any more: end it now, not after the
            // rest of a script that may be long.
            display.requestClose();
            closed_ = true;
            return true;
        }
        if (ticksLeft_ > 0) {
            --ticksLeft_;
            display.advanceClock(TIMER_PERIOD_NS);
            return true;
        }
        while (next_ < actions_.size()) {
            const Action& action = actions_[next_++];
            if (startAction(display, action)) return true;
        }
        // The script has ended without a close: end it with one.
        close(display);
        return true;
    }

private:
    // Starts the action; false when it does nothing (tick 0).
    bool startAction(platform::VirtualDisplay& display, const Action& action) {
        const uint32_t* a = action.args;
        auto at = [](uint32_t v) { return static_cast<LONG>(v); };
        switch (action.kind) {
            case Action::Kind::Tick:
                if (a[0] == 0) return false;
                ticksLeft_ = a[0] - 1;
                display.advanceClock(TIMER_PERIOD_NS);
                return true;
            case Action::Kind::Click1:
                display.pressButton1(at(a[0]), at(a[1]));
                return true;
            case Action::Kind::Click2:
                display.pressButton2(at(a[0]), at(a[1]));
                return true;
            case Action::Kind::Size:
                display.resizeClient(at(a[0]), at(a[1]));
                return true;
            case Action::Kind::Paint:
                display.expose(RECTL{at(a[0]), at(a[1]), at(a[2]), at(a[3])});
                return true;
            case Action::Kind::Close:
                close(display);
                return true;
        }
        return false;
    }

    void fail(const char* option, const char* why) {
        if (!result_.failure.empty()) return;  // the first one counts
        result_.failedOption = option;
        result_.failure = why;
    }

    // The picture is taken as the client stands after the last action.
    void close(platform::VirtualDisplay& display) {
        const platform::Framebuffer* client = platform::clientFramebuffer();
        if (outputs_.png != nullptr && client != nullptr && result_.failure.empty()) {
            SIZEL size = platform::clientWindowSize();
            std::string error;
            try {
                // The script leaves the client at least 1 x 1 when a picture
                // is taken: a client without pels is one whose pels could not
                // be had.
                if ((client->width <= 0 || client->height <= 0) && size.cx > 0 && size.cy > 0) {
                    fail("--png", "out of memory");
                } else if (writePng(outputs_.png, *client, error)) {
                    result_.pngWritten = true;
                } else {
                    fail("--png", error.c_str());
                }
            } catch (const std::bad_alloc&) {
                fail("--png", "out of memory");
            }
        }
        display.requestClose();
        closed_ = true;
    }

    bool outputFailed() const {
        return !result_.failure.empty() ||
               (outputs_.trace != nullptr && std::ferror(outputs_.trace) != 0);
    }

    void addGifFrame() {
        const platform::Framebuffer* client = platform::clientFramebuffer();
        if (client == nullptr) return;
        std::string error;
        if (!outputs_.gif->addFrame(*client, error)) fail("--gif", error.c_str());
    }

    const std::vector<Action>& actions_;
    const ReplayOutputs& outputs_;
    ReplayResult& result_;
    size_t next_ = 0;
    uint32_t ticksLeft_ = 0;
    bool closed_ = false;
};

}  // namespace

ReplayResult runReplay(const Options& options, const std::vector<Action>& actions,
                       const ReplayOutputs& outputs) {
    ReplayResult result;
    ScriptFeeder feeder(actions, outputs, result);

    auto display = std::make_unique<platform::VirtualDisplay>();
    display->setCalendar(static_cast<int64_t>(options.seed), 0);
    if (options.noWindow) display->failOpenFrame(NO_WINDOW_REASON);
    display->setIdleHandler([&feeder](platform::VirtualDisplay& d) { return feeder.onIdle(d); });
    platform::installDisplay(std::move(display));

    if (outputs.trace != nullptr) platform::setTraceSink(outputs.trace);
    result.exitStatus = options.variant == Variant::Labels ? labels::runShell() : dots::runShell();
    platform::setTraceSink(nullptr);
    // The reason the platform gives stays after the program has ended.
    const char* reason = WinQueryErrorText();
    if (reason[0] != '\0' && !(options.noWindow && std::strcmp(reason, NO_WINDOW_REASON) == 0)) {
        result.coreFailure = reason;
    }
    return result;
}

}  // namespace replay
