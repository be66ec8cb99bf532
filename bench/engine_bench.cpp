// SPDX-License-Identifier: MIT
// One timer tick of the dots program, end to end on the virtual display: the
// loop fetches WM_TIMER (the virtual clock jumps to the deadline, presenting
// the last frame first), and the window procedure erases 50 streaks,
// advances the field and draws 50 streaks in fresh colours.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/random_source.h"
#include "engine/star_field.h"
#include "engine/star_window.h"
#include "platform/core/start_up.h"
#include "platform/display/virtual/virtual_display.h"
#include "platform/pm.h"
#include "shell/frame.h"

namespace {

using namespace VARIANT_NS;

// The window as the shell makes it, with the messages of start-up handled.
struct DotsWindow {
    HMQ hmq = NULLHANDLE;
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;

    DotsWindow() {
        setenv("TZ", "UTC0", 1);
        auto display = std::make_unique<platform::VirtualDisplay>();
        display->setCalendar(1700000000, 0);
        platform::installDisplay(std::move(display));
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        frame = createFrame(hab, StarWindowProc, &client);
        placeFrame(frame);
        QMSG qmsg{};
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0) && qmsg.msg != WM_TIMER) {
            WinDispatchMsg(hab, &qmsg);
        }
        WinDispatchMsg(hab, &qmsg);
    }

    ~DotsWindow() {
        WinDestroyWindow(frame);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        unsetenv("TZ");
    }
};

// The whole road of a tick: WinGetMsg, the present of the previous frame,
// WinDispatchMsg and the frame protocol.
void BM_DotsTimerTickThroughTheLoop(benchmark::State& state) {
    DotsWindow window;
    QMSG qmsg{};
    for (auto _ : state) {
        WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0);
        if (qmsg.msg != WM_TIMER) {
            state.SkipWithError("the loop fetched something other than WM_TIMER");
            break;
        }
        WinDispatchMsg(hab, &qmsg);
    }
}
BENCHMARK(BM_DotsTimerTickThroughTheLoop);

// The window procedure's share alone: erase, advance, draw.
void BM_DotsTimerTickSent(benchmark::State& state) {
    DotsWindow window;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WinSendMsg(window.client, WM_TIMER, 0, 0));
    }
}
BENCHMARK(BM_DotsTimerTickSent);

// The engine's own work in a tick, without the platform: the field's step
// and the 50 colour draws. What is left of a tick is the platform's drawing.
void BM_DotsFieldStepAndColourDraws(benchmark::State& state) {
    seedRandom(1700000000u);
    initField();
    resizeField(492, 372);
    for (auto _ : state) {
        advanceField();
        LONG colours = 0;
        for (LONG k = 0; k < STAR_COUNT; ++k) {
            colours += starPalette[nextRandom() % 8];
        }
        benchmark::DoNotOptimize(colours);
        benchmark::DoNotOptimize(starField);
    }
}
BENCHMARK(BM_DotsFieldStepAndColourDraws);

}  // namespace
