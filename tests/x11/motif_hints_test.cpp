// The frame's controls as the window manager is told them: the programs'
// frame has a maximise button and no minimise button.
#include <gtest/gtest.h>

#include "platform/display/sdl/x11_frame.h"

namespace platform::sdl {
namespace {

// The window manager's bits, as the hints property defines them.
constexpr unsigned long RESIZE = 2, MOVE = 4, MINIMIZE = 8, MAXIMIZE = 16, CLOSE = 32;
constexpr unsigned long BORDER = 2, RESIZE_HANDLES = 4, TITLE = 8, MENU = 16, MIN_BUTTON = 32,
                        MAX_BUTTON = 64;

TEST(MotifHints, FollowTheFrameFlags) {
    struct Case {
        const char* name;
        ULONG flags;
        unsigned long functions;
        unsigned long decorations;
    };
    const Case cases[] = {
        {"ProgramsFrame",
         FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MAXBUTTON | FCF_TASKLIST,
         RESIZE | MOVE | MAXIMIZE | CLOSE, BORDER | RESIZE_HANDLES | TITLE | MENU | MAX_BUTTON},
        {"WithMinimise", FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX,
         MOVE | MINIMIZE | MAXIMIZE | CLOSE, BORDER | TITLE | MENU | MIN_BUTTON | MAX_BUTTON},
        {"TitleOnly", FCF_TITLEBAR, MOVE, BORDER | TITLE},
        {"Bare", 0, MOVE, BORDER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MotifHints hints = motifHintsFor(c.flags);
        // Both words are given, and neither uses the "all except" bit 0.
        EXPECT_EQ(hints.flags, 3u);
        EXPECT_EQ(hints.functions, c.functions);
        EXPECT_EQ(hints.decorations, c.decorations);
    }
}

}  // namespace
}  // namespace platform::sdl
