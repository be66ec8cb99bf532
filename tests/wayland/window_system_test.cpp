// SPDX-License-Identifier: MIT
// Which window system the programs choose from DISPLAY, WAYLAND_DISPLAY and
// whether the X server answers.
#include "platform/display/native/window_system.h"

#include <gtest/gtest.h>

namespace {

using platform::native::chooseWindowSystem;
using platform::native::WindowSystem;

// Set by the probes, read by the test loop: it tells whether the X server was contacted at all,
// which the returned choice alone cannot show. The probes are plain function pointers without
// state of their own, so the flag lives here.
bool asked = false;
bool answers() {
    asked = true;
    return true;
}
bool silent() {
    asked = true;
    return false;
}

struct Case {
    const char* name;
    const char* display;
    const char* wayland;
    bool (*xReachable)();
    WindowSystem expected;
    // True just in the rows where both names are set and not empty. With one of them missing the
    // answer could not change the choice, so the probe must not run.
    bool xAsked;
};

TEST(WindowSystemTest, X11WhenReachableElseWaylandWhenAnnouncedElseX11) {
    const Case cases[] = {
        {"X server answers, no compositor", ":0", nullptr, answers, WindowSystem::X11, false},
        {"X server answers, compositor too (XWayland)", ":0", "wayland-0", answers,
         WindowSystem::X11, true},
        {"X server silent, compositor", ":0", "wayland-0", silent, WindowSystem::Wayland, true},
        {"DISPLAY unset: the user asks for Wayland", nullptr, "wayland-0", answers,
         WindowSystem::Wayland, false},
        {"DISPLAY empty: the user asks for Wayland", "", "wayland-0", answers,
         WindowSystem::Wayland, false},
        {"nothing set: X11 says why not", nullptr, nullptr, answers, WindowSystem::X11, false},
        {"X server silent, WAYLAND_DISPLAY empty", ":0", "", silent, WindowSystem::X11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The probes only ever set the flag. Without this reset the true left by the silent server
        // row would fail the next one, where DISPLAY is unset.
        asked = false;
        EXPECT_EQ(chooseWindowSystem(c.display, c.wayland, c.xReachable), c.expected);
        EXPECT_EQ(asked, c.xAsked);
    }
}

}  // namespace
