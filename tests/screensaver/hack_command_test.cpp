// SPDX-License-Identifier: MIT
// The screensaver entry's command line and XSCREENSAVER_WINDOW: which window,
// or why none.
#include "screensaver/hack_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using VARIANT_NS::HackCommand;
using VARIANT_NS::HackWindow;
using Outcome = HackCommand::Outcome;

struct Case {
    const char* name;
    std::vector<const char*> args;  // after the program's name
    const char* screensaverWindow;  // nullptr: unset
    Outcome outcome;
    HackWindow target;
    uint32_t window;
    const char* subject;  // for Bad: the text complained about (nullptr: none)
};

HackCommand read(const Case& c) {
    std::vector<const char*> argv{"quorveldots"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    return VARIANT_NS::readHackCommand(static_cast<int>(argv.size()), argv.data(),
                                       c.screensaverWindow);
}

TEST(HackCommand, ChoosesTheWindowOrSaysWhyNot) {
    const Case cases[] = {
        {"nothing: the own frame", {}, nullptr, Outcome::Run, HackWindow::OwnFrame, 0, nullptr},
        {"-root", {"-root"}, nullptr, Outcome::Run, HackWindow::Root, 0, nullptr},
        {"--root", {"--root"}, nullptr, Outcome::Run, HackWindow::Root, 0, nullptr},
        {"hex id",
         {"-window-id", "0x1a00003"},
         nullptr,
         Outcome::Run,
         HackWindow::Given,
         0x1a00003,
         nullptr},
        {"upper-case hex",
         {"--window-id", "0X2B"},
         nullptr,
         Outcome::Run,
         HackWindow::Given,
         0x2b,
         nullptr},
        {"decimal id",
         {"-window-id", "4194307"},
         nullptr,
         Outcome::Run,
         HackWindow::Given,
         4194307,
         nullptr},
        {"decimal with leading zeros",
         {"-window-id", "0012"},
         nullptr,
         Outcome::Run,
         HackWindow::Given,
         12,
         nullptr},
        {"the largest id",
         {"-window-id", "0x1FFFFFFF"},
         nullptr,
         Outcome::Run,
         HackWindow::Given,
         0x1FFFFFFF,
         nullptr},
        {"the daemon's window", {}, "0x600002", Outcome::Run, HackWindow::Given, 0x600002, nullptr},
        {"the daemon's window goes ahead of -root",
         {"-root"},
         "6291458",
         Outcome::Run,
         HackWindow::Given,
         6291458,
         nullptr},
        {"-window-id goes ahead of the daemon's window",
         {"-window-id", "0x42"},
         "0x600002",
         Outcome::Run,
         HackWindow::Given,
         0x42,
         nullptr},
        {"the last -window-id",
         {"-window-id", "0x41", "-window-id", "0x42"},
         nullptr,
         Outcome::Run,
         HackWindow::Given,
         0x42,
         nullptr},
        {"--help", {"--help"}, nullptr, Outcome::Help, HackWindow::OwnFrame, 0, nullptr},
        {"-help after others",
         {"-root", "-help"},
         "bad",
         Outcome::Help,
         HackWindow::OwnFrame,
         0,
         nullptr},
        {"unknown option",
         {"-delay", "10"},
         nullptr,
         Outcome::Bad,
         HackWindow::OwnFrame,
         0,
         "-delay"},
        {"a bare word", {"root"}, nullptr, Outcome::Bad, HackWindow::OwnFrame, 0, "root"},
        {"three dashes", {"---root"}, nullptr, Outcome::Bad, HackWindow::OwnFrame, 0, "---root"},
        {"-window-id without its id",
         {"-window-id"},
         nullptr,
         Outcome::Bad,
         HackWindow::OwnFrame,
         0,
         nullptr},
        {"-window-id abc",
         {"-window-id", "abc"},
         nullptr,
         Outcome::Bad,
         HackWindow::OwnFrame,
         0,
         "abc"},
        {"a bad -window-id is not passed over for the daemon's",
         {"-window-id", "abc"},
         "0x600002",
         Outcome::Bad,
         HackWindow::OwnFrame,
         0,
         "abc"},
        {"a bad daemon window", {"-root"}, "abc", Outcome::Bad, HackWindow::OwnFrame, 0, "abc"},
        {"an empty daemon window", {}, "", Outcome::Bad, HackWindow::OwnFrame, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HackCommand got = read(c);
        EXPECT_EQ(got.outcome, c.outcome);
        if (c.outcome == Outcome::Run) {
            EXPECT_EQ(got.target, c.target);
            EXPECT_EQ(got.window, c.window);
        }
        if (c.outcome == Outcome::Bad) {
            ASSERT_NE(got.problem, nullptr);
            if (c.subject == nullptr) {
                EXPECT_EQ(got.subject, nullptr);
            } else {
                ASSERT_NE(got.subject, nullptr);
                EXPECT_STREQ(got.subject, c.subject);
            }
        }
    }
}

TEST(HackCommand, UsageGoesWithTheOptionsThatNeedIt) {
    const Case unknown{"", {"-fps"}, nullptr, Outcome::Bad, HackWindow::OwnFrame, 0, nullptr};
    const Case missing{"", {"-window-id"}, nullptr, Outcome::Bad, HackWindow::OwnFrame, 0, nullptr};
    const Case badId{"",     {"-window-id", "x"}, nullptr, Outcome::Bad, HackWindow::OwnFrame, 0,
                     nullptr};
    EXPECT_TRUE(read(unknown).withUsage);
    EXPECT_TRUE(read(missing).withUsage);
    EXPECT_FALSE(read(badId).withUsage);
}

TEST(WindowId, RefusesWhatIsNoWindow) {
    const char* refused[] = {
        "",
        "0",
        "0x0",
        "00",
        "0x",
        "0X",
        "x12",
        "-1",
        "+1",
        " 12",
        "12 ",
        "1e3",
        "0x1g",
        "0o7",
        "0x20000000",         // the top three bits of an X id are clear
        "536870912",          // the same in decimal
        "4294967296",         // past 32 bits
        "0x100000000000001",  // far past, and would wrap to 1
        "99999999999999999999",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        uint32_t id = 77;
        EXPECT_FALSE(VARIANT_NS::parseWindowId(text, id));
        EXPECT_EQ(id, 77U);
    }
}

}  // namespace
