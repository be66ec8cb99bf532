// SPDX-License-Identifier: MIT
// Memory that runs out: at start and mid-run, the program ends with status 2
// and one line ("... out of memory"), or goes on; never an uncaught
// std::bad_alloc (SIGABRT). A framebuffer that cannot grow keeps the old one;
// where there are no old pels to keep, the program ends.
// Each run is a child process of its own, with operator new failing from a
// chosen allocation on, or for any allocation of a chosen size.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <new>
#include <regex>
#include <string>

#include "platform/core/introspection.h"
#include "platform/core/start_up.h"
#include "platform/display/virtual/virtual_display.h"
#include "shell/shell.h"
#include "tests/hostile/child_process.h"
#include "tests/support/test_allocator.h"

namespace {

using hostile::ChildEnd;
using hostile::runInChild;

constexpr int64_t PERIOD_NS = 50'000'000;

// The framebuffer and the client size just after the resize.
platform::Framebuffer framebufferAfterResize;
SIZEL clientAfterResize{};

// A display that runs out of memory in its third present, as the X11
// display's shadow may.
class PresentRunsOut : public platform::VirtualDisplay {
public:
    void present(const platform::Framebuffer& fb, const platform::Rect* rects,
                 size_t count) override {
        if (++presents_ == 3) throw std::bad_alloc();
        VirtualDisplay::present(fb, rects, count);
    }

private:
    int presents_ = 0;
};

// The program's whole run on the virtual display: ticks, a click, a resize
// to resizeTo, more ticks, the close. Allocation failures begin once the
// display is installed (arm is called then).
int runProgram(const std::function<void()>& arm, SIZEL resizeTo = {300, 200}, bool lendPels = false,
               bool presentRunsOut = false) {
    setenv("TZ", "UTC0", 1);
    std::unique_ptr<platform::VirtualDisplay> display =
        presentRunsOut ? std::make_unique<PresentRunsOut>()
                       : std::make_unique<platform::VirtualDisplay>();
    display->setCalendar(1700000000, 0);
    if (lendPels) display->lendPelsTopRowFirst();
    int step = 0;
    display->setIdleHandler([&step, resizeTo](platform::VirtualDisplay& d) {
        ++step;
        if (step == 5) {
            d.pressButton1(100, 100);
        } else if (step == 8) {
            d.resizeClient(resizeTo.cx, resizeTo.cy);
        } else if (step == 9) {
            if (const platform::Framebuffer* fb = platform::clientFramebuffer()) {
                framebufferAfterResize.width = fb->width;
                framebufferAfterResize.height = fb->height;
            }
            clientAfterResize = platform::clientWindowSize();
            d.advanceClock(PERIOD_NS);
        } else if (step == 20) {
            d.requestClose();
        } else if (step > 20) {
            return false;
        } else {
            d.advanceClock(PERIOD_NS);
        }
        return true;
    });
    platform::installDisplay(std::move(display));
    arm();
    return dots::runShell();
}

// Status 2 and one line saying that memory ran out, or a normal run.
void expectOneLineOrNormalEnd(const ChildEnd& end) {
    ASSERT_EQ(end.signal, 0) << end.err;
    if (end.status == 1) {
        EXPECT_EQ(end.err, "");
        return;
    }
    EXPECT_EQ(end.status, 2);
    ASSERT_EQ(end.errLines().size(), 1u) << end.err;
    EXPECT_TRUE(std::regex_match(end.errLines()[0],
                                 std::regex("[^:]+: (cannot open a window: )?out of memory")))
        << end.err;
}

// Memory runs out at every point of a run in turn, from the first
// allocation on to past the last.
TEST(OutOfMemory, FromAnyAllocationOnTheProgramEndsWithOneLineOrRunsOn) {
    // How many allocations a whole run makes, written on standard error.
    ChildEnd counting = runInChild([] {
        int status = runProgram([] { test_allocator::failAllocationsFrom(-1); });
        std::fprintf(stderr, "%lld\n",
                     static_cast<long long>(test_allocator::allocationsCounted()));
        return status;
    });
    ASSERT_EQ(counting.status, 1) << counting.err;
    const int64_t total = std::stoll(counting.err);
    std::printf("a run makes %lld allocations\n", static_cast<long long>(total));
    ASSERT_GT(total, 0);
    int endedEarly = 0;
    for (int64_t n = 0; n <= total; ++n) {
        SCOPED_TRACE(testing::Message() << "allocations fail from number " << n << " on");
        ChildEnd end =
            runInChild([n] { return runProgram([n] { test_allocator::failAllocationsFrom(n); }); });
        expectOneLineOrNormalEnd(end);
        endedEarly += end.status == 2 ? 1 : 0;
    }
    // Failing from the first allocation on stops the program at start.
    EXPECT_GT(endedEarly, 0);
}

// A resize whose framebuffer cannot be had: the client keeps its new size,
// the old framebuffer stays (the client beyond it has no pels), and the
// program runs on to a normal end.
TEST(OutOfMemory, AFramebufferThatCannotGrowKeepsTheOldOneAndTheProgramRunsOn) {
    ChildEnd end = runInChild([] {
        // Far more than the old framebuffer (492 x 372 pels, a byte each:
        // 183 KB), far less than the new one (the desktop's 1020 x 764, 779 KB).
        int status = runProgram([] { test_allocator::failAllocationsOfAtLeast(500'000); },
                                SIZEL{5000, 5000});
        test_allocator::stopFailing();
        std::fprintf(stderr, "%d x %d pels, client %d x %d\n",
                     static_cast<int>(framebufferAfterResize.width),
                     static_cast<int>(framebufferAfterResize.height),
                     static_cast<int>(clientAfterResize.cx),
                     static_cast<int>(clientAfterResize.cy));
        return status;
    });
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.status, 1) << end.err;
    EXPECT_EQ(end.err, "492 x 372 pels, client 5000 x 5000\n");
}

// Memory that runs out where no old pels can stay ends the program with
// status 2 and one line: lent pels that cannot grow, a first framebuffer
// that cannot be had (nothing would ever show), a display that runs out.
TEST(OutOfMemory, WithNoOldPelsToKeepTheProgramEndsWithOneLine) {
    struct Case {
        const char* name;
        size_t failFrom;  // bytes
        SIZEL resizeTo;
        bool lendPels;
        bool presentRunsOut;
    };
    const Case cases[] = {
        {"lent pels that cannot grow", 2'000'000, {5000, 5000}, true, false},
        {"the first framebuffer", 100'000, {300, 200}, false, false},
        {"the first lent pels", 500'000, {300, 200}, true, false},
        {"a display's present", SIZE_MAX, {300, 200}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildEnd end = runInChild([&c] {
            return runProgram([&c] { test_allocator::failAllocationsOfAtLeast(c.failFrom); },
                              c.resizeTo, c.lendPels, c.presentRunsOut);
        });
        EXPECT_EQ(end.signal, 0);
        EXPECT_EQ(end.status, 2);
        ASSERT_EQ(end.errLines().size(), 1u) << end.err;
        EXPECT_TRUE(std::regex_match(end.errLines()[0],
                                     std::regex("[^:]+: (cannot open a window: )?out of memory")))
            << end.err;
    }
}

}  // namespace
