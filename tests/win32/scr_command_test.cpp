// SPDX-License-Identifier: MIT
// The screen savers' command line as Windows gives it: every form of each
// request, and what is refused.
#include "screensaver/win32/scr_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace dots {
namespace {

using Mode = ScrCommand::Mode;

// One command line and what must come of it. The mode decides which other fields are compared:
// window for Preview and Settings, problem and subject for Bad. In FullScreen and Nothing rows
// only the mode counts, so the rest is filler.
struct ScrCase {
    std::vector<const char*> args;  // after the program's name
    Mode mode;
    // Zero in a Settings row means no window was named. A Preview row can't hold zero, because "/p
    // 0" is refused.
    uintptr_t window;     // Preview, Settings
    const char* problem;  // Bad
    // Null when the complaint is about something absent, as with "/p" alone.
    const char* subject;  // Bad, or nullptr
};

// The letter may be in either case, and the window may follow as its own argument or after a
// colon, in decimal or hex: 0x4D2 is 4*256 + 13*16 + 2 = 1234. Handles end at 32 bits even where
// uintptr_t is wider, so 4294967295 passes and 4294967296 doesn't. The 23-digit row exceeds 64
// bits too, which catches a conversion that wraps.
const ScrCase SCR_CASES[] = {
    {{}, Mode::Settings, 0, nullptr, nullptr},
    {{"/s"}, Mode::FullScreen, 0, nullptr, nullptr},
    {{"/S"}, Mode::FullScreen, 0, nullptr, nullptr},
    {{"-s"}, Mode::FullScreen, 0, nullptr, nullptr},
    {{"/p", "1234"}, Mode::Preview, 1234, nullptr, nullptr},
    {{"/P", "0x4D2"}, Mode::Preview, 1234, nullptr, nullptr},
    {{"/p:1234"}, Mode::Preview, 1234, nullptr, nullptr},
    {{"/p", "4294967295"}, Mode::Preview, 4294967295u, nullptr, nullptr},
    {{"/c"}, Mode::Settings, 0, nullptr, nullptr},
    {{"/c:1234"}, Mode::Settings, 1234, nullptr, nullptr},
    {{"/C", "1234"}, Mode::Settings, 1234, nullptr, nullptr},
    {{"/a", "1234"}, Mode::Nothing, 0, nullptr, nullptr},
    {{"/x"}, Mode::Bad, 0, "unknown option", "/x"},
    {{"/sx"}, Mode::Bad, 0, "unknown option", "/sx"},
    {{"s"}, Mode::Bad, 0, "unknown option", "s"},
    {{"/"}, Mode::Bad, 0, "unknown option", "/"},
    {{"/s", "extra"}, Mode::Bad, 0, "/s takes nothing more", "extra"},
    {{"/s:1"}, Mode::Bad, 0, "/s takes nothing more", "/s:1"},
    {{"/p"}, Mode::Bad, 0, "/p needs the preview's window", nullptr},
    {{"/p:"}, Mode::Bad, 0, "not a window handle", ""},
    {{"/p", "0"}, Mode::Bad, 0, "not a window handle", "0"},
    {{"/p", "-5"}, Mode::Bad, 0, "not a window handle", "-5"},
    {{"/p", "12a"}, Mode::Bad, 0, "not a window handle", "12a"},
    {{"/p", "0x"}, Mode::Bad, 0, "not a window handle", "0x"},
    {{"/p", "4294967296"}, Mode::Bad, 0, "not a window handle", "4294967296"},
    {{"/p", "99999999999999999999999"},
     Mode::Bad,
     0,
     "not a window handle",
     "99999999999999999999999"},
    {{"/p", "1234", "more"}, Mode::Bad, 0, "unknown argument", "more"},
    {{"/c:1234", "more"}, Mode::Bad, 0, "unknown argument", "more"},
};

TEST(ScrCommand, ReadsWhatWindowsAsks) {
    for (const ScrCase& c : SCR_CASES) {
        // The program's name takes the first place, as in main, so the row with no arguments still
        // passes a count of 1.
        std::vector<const char*> argv{"quorveldots.scr"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string line;
        for (const char* a : c.args) line += std::string(" ") + a;
        SCOPED_TRACE(line);
        const ScrCommand got = readScrCommand(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(got.mode, c.mode);
        if (c.mode == Mode::Preview || c.mode == Mode::Settings) {
            EXPECT_EQ(got.window, c.window);
        }
        if (c.mode == Mode::Bad) {
            // A null here leaves the whole test, so the remaining rows don't run.
            ASSERT_NE(got.problem, nullptr);
            // Compared as text, since EXPECT_EQ on two char pointers would compare addresses.
            EXPECT_STREQ(got.problem, c.problem);
            if (c.subject == nullptr) {
                EXPECT_EQ(got.subject, nullptr);
            } else {
                ASSERT_NE(got.subject, nullptr);
                EXPECT_STREQ(got.subject, c.subject);
            }
        }
    }
}

}  // namespace
}  // namespace dots
