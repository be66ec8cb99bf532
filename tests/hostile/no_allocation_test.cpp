// SPDX-License-Identifier: MIT
// Once the window has started, no message that reaches the window procedure makes
// it allocate, nor anything it calls: every kind of message, many times over,
// in both modes, before and after a close. The checked procedure counts the
// allocations of each outermost call.
#include <gtest/gtest.h>

#include "tests/hostile/program_session.h"

namespace VARIANT_NS {
namespace {

using NoAllocation = ProgramSession;

// Many rounds, so that storage that grows only now and then (a list that
// creeps forward as handles are reused, say) shows up too.
constexpr int ROUNDS = 300;

TEST_F(NoAllocation, ActionsOfTheUser) {
    for (int i = 0; i < ROUNDS; ++i) {
        tick(1);
        click1(i * 7 % 600, i * 5 % 450);
        tick(1);
        click2(i, i);
        expose(RECTL{i % 100, i % 80, i % 100 + 50, i % 80 + 40});
        resize(300 + i % 200, 200 + i % 150);
    }
    EXPECT_EQ(allocationFaultCount, 0) << firstAllocationFault;
    EXPECT_EQ(faultCount, 0) << firstFault;
}

// Handled identifiers with and without high bits, with any parameters, and
// identifiers the procedure leaves to the default.
TEST_F(NoAllocation, PostedMessagesWithAnyParameters) {
    const ULONG handled[] = {WM_SIZE,        WM_PAINT,       WM_TIMER, UM_ERASE,
                             WM_BUTTON1DOWN, WM_BUTTON2DOWN, UM_DRAW};
    for (int i = 0; i < ROUNDS; ++i) {
        for (ULONG msg : handled) {
            ULONG high = static_cast<ULONG>(i % 3) << 16 | (i % 2 != 0 ? 0x80000000u : 0);
            post(msg | high, static_cast<MPARAM>(i) * 0x9E3779B9u, static_cast<MPARAM>(i) << 8);
        }
        post(0x0123, 1, 2);
        post(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    }
    EXPECT_EQ(allocationFaultCount, 0) << firstAllocationFault;
    EXPECT_EQ(faultCount, 0) << firstFault;
}

// After WM_CLOSE the presentation space is gone; messages that still arrive
// are handled without it.
TEST_F(NoAllocation, MessagesAfterTheClose) {
    tick(2);
    close();
    for (int i = 0; i < ROUNDS; ++i) {
        tick(1);
        click1(i, i);
        click2(0, 0);
        expose(RECTL{0, 0, 100, 100});
        post(WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(allocationFaultCount, 0) << firstAllocationFault;
    EXPECT_EQ(faultCount, 0) << firstFault;
}

}  // namespace
}  // namespace VARIANT_NS
