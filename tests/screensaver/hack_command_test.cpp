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

// Feeds tables of arguments and window texts to the command reader and checks what it decides.
// This helper puts a program name in front, as main would get it, and passes the daemon's window
// as a plain argument, so the tests leave the process environment alone. The argument texts are
// string literals that outlive the copied vector, so a subject pointing at one can still be read
// after the call. Window ids that must be refused go straight to the parser.
HackCommand read(std::vector<const char*> args, const char* screensaverWindow,
                 bool markers = false) {
    args.insert(args.begin(), "quorveldots");
    // The vector has no null pointer after its last argument, unlike the argv of main, so the
    // reader has to go by the count.
    return VARIANT_NS::readHackCommand(static_cast<int>(args.size()), args.data(),
                                       screensaverWindow, markers);
}

// (name, arguments after the program's name, XSCREENSAVER_WINDOW or nullptr,
// the window chosen, its id)
struct Chosen {
    const char* name;
    std::vector<const char*> args;
    // nullptr stands for a variable that is not set; an empty string is one that is set, and is
    // refused in SaysWhyNot.
    const char* env;
    HackWindow target;
    // 0 unless the target is Given.
    uint32_t window;
};

TEST(HackCommand, ChoosesTheWindow) {
    // The cases fix the order of precedence: -window-id, then the daemon's window, then -root,
    // then the own frame. Leading zeros do not mean octal: "0012" is 12, not 10.
    const Chosen cases[] = {
        {"nothing: the own frame", {}, nullptr, HackWindow::OwnFrame, 0},
        {"-root", {"-root"}, nullptr, HackWindow::Root, 0},
        {"--root", {"--root"}, nullptr, HackWindow::Root, 0},
        {"hex id", {"-window-id", "0x1a00003"}, nullptr, HackWindow::Given, 0x1a00003},
        {"upper-case hex", {"--window-id", "0X2B"}, nullptr, HackWindow::Given, 0x2b},
        {"decimal id", {"-window-id", "4194307"}, nullptr, HackWindow::Given, 4194307},
        {"leading zeros", {"-window-id", "0012"}, nullptr, HackWindow::Given, 12},
        {"the largest id", {"-window-id", "0x1FFFFFFF"}, nullptr, HackWindow::Given, 0x1FFFFFFF},
        {"the daemon's window", {}, "0x600002", HackWindow::Given, 0x600002},
        {"the daemon's goes ahead of -root", {"-root"}, "6291458", HackWindow::Given, 6291458},
        {"-window-id goes ahead of the daemon's",
         {"-window-id", "0x42"},
         "0x600002",
         HackWindow::Given,
         0x42},
        {"the last -window-id",
         {"-window-id", "0x41", "-window-id", "0x42"},
         nullptr,
         HackWindow::Given,
         0x42},
    };
    for (const Chosen& c : cases) {
        SCOPED_TRACE(c.name);
        const HackCommand got = read(c.args, c.env);
        // A failed ASSERT leaves the whole test, so the cases after it are not run; the trace
        // names the one that failed.
        ASSERT_EQ(got.outcome, Outcome::Run);
        EXPECT_EQ(got.target, c.target);
        EXPECT_EQ(got.window, c.window);
    }
}

// (name, arguments, whether the variant has markers, -alternate, -crosses)
struct Options {
    const char* name;
    std::vector<const char*> args;
    // An input to the reader, while the two fields below are the results expected.
    bool markers;
    bool alternate;
    bool crosses;
};

TEST(HackCommand, TakesTheSettingsOptions) {
    const Options cases[] = {
        {"none", {"-root"}, true, false, false},
        {"-alternate", {"-root", "-alternate"}, false, true, false},
        {"--alternate before the window",
         {"--alternate", "-window-id", "0x42"},
         false,
         true,
         false},
        {"-crosses with markers", {"-crosses", "-root"}, true, false, true},
        {"both", {"-alternate", "--crosses", "-root"}, true, true, true},
    };
    for (const Options& c : cases) {
        SCOPED_TRACE(c.name);
        const HackCommand got = read(c.args, nullptr, c.markers);
        ASSERT_EQ(got.outcome, Outcome::Run);
        EXPECT_EQ(got.alternate, c.alternate);
        EXPECT_EQ(got.crosses, c.crosses);
    }
    // A variant without markers does not take -crosses.
    const HackCommand refused = read({"-root", "-crosses"}, nullptr, false);
    ASSERT_EQ(refused.outcome, Outcome::Bad);
    EXPECT_STREQ(refused.subject, "-crosses");
}

TEST(HackCommand, HelpGoesAheadOfEverything) {
    EXPECT_EQ(read({"--help"}, nullptr).outcome, Outcome::Help);
    // An unknown option and a window text that is no number are each refused without the help
    // option, so this shows that help is not held up by errors on either side of it.
    EXPECT_EQ(read({"-root", "-help", "-bogus"}, "bad").outcome, Outcome::Help);
}

// (name, arguments, XSCREENSAVER_WINDOW or nullptr, the text complained
// about or nullptr, whether the usage goes with the line)
struct Refused {
    const char* name;
    std::vector<const char*> args;
    const char* env;
    // nullptr means there is no text to quote, as when the id is missing; an empty string means
    // the text itself was empty.
    const char* subject;
    // True where the form of the command line is wrong, false where only the value of a window id
    // is.
    bool withUsage;
};

TEST(HackCommand, SaysWhyNot) {
    // The case with "0x6" has a usable daemon window, yet the bad -window-id is still reported:
    // the reader must not fall back to the next source.
    const Refused cases[] = {
        {"unknown option", {"-delay", "10"}, nullptr, "-delay", true},
        {"a bare word", {"root"}, nullptr, "root", true},
        {"three dashes", {"---root"}, nullptr, "---root", true},
        {"-window-id without its id", {"-window-id"}, nullptr, nullptr, true},
        {"-window-id abc", {"-window-id", "abc"}, nullptr, "abc", false},
        {"a bad -window-id, not passed over", {"-window-id", "abc"}, "0x6", "abc", false},
        {"a bad daemon window", {"-root"}, "abc", "abc", false},
        {"an empty daemon window", {}, "", "", false},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const HackCommand got = read(c.args, c.env);
        ASSERT_EQ(got.outcome, Outcome::Bad);
        ASSERT_NE(got.problem, nullptr);
        EXPECT_EQ(got.withUsage, c.withUsage);
        if (c.subject == nullptr) {
            EXPECT_EQ(got.subject, nullptr);
        } else {
            ASSERT_NE(got.subject, nullptr);
            EXPECT_STREQ(got.subject, c.subject);
        }
    }
}

TEST(WindowId, RefusesWhatIsNoWindow) {
    // Besides malformed texts the list holds zero in several spellings and the first value past
    // the largest id: 0x1FFFFFFF is taken, 0x20000000 is not.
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
        // 77 is a value that none of the texts would give, so a parser that stores a partial
        // result before refusing, such as 12 for "12 ", is caught.
        uint32_t id = 77;
        EXPECT_FALSE(VARIANT_NS::parseWindowId(text, id));
        EXPECT_EQ(id, 77U);
    }
}

}  // namespace
