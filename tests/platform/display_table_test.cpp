// SPDX-License-Identifier: MIT
// The walk of the display table: the first that serves, else one line that
// says why each cannot.
#include "platform/display/choice/display_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/display/virtual/virtual_display.h"

namespace platform {
namespace {

// Each fake display answers from these, and its frame's title says which
// one was made.
const char* made = nullptr;

// The name is a template argument so that each instantiation is a function of its own, callable
// without arguments, that still leaves its own mark in made.
template <const char* Name>
std::unique_ptr<Display> makeNamed() {
    made = Name;
    return std::make_unique<VirtualDisplay>();
}

const AppIdentity IDENTITY{"table-test", "io.github.quorvel.TableTest", nullptr, 0};

// Arrays with static storage, since a string literal itself cannot be a template argument.
constexpr char FIRST[] = "first";
constexpr char SECOND[] = "second";

Availability firstCannot(std::string& whyNot) {
    whyNot = "no server at :9";
    return Availability::Cannot;
}
Availability secondCannot(std::string& whyNot) {
    whyNot = "no socket wayland-9";
    return Availability::Cannot;
}
Availability firstUnnamed(std::string& whyNot) {
    whyNot = "DISPLAY is not set";
    return Availability::Unnamed;
}
Availability secondUnnamed(std::string& whyNot) {
    whyNot = "WAYLAND_DISPLAY is not set";
    return Availability::Unnamed;
}
Availability serves(std::string&) {
    return Availability::Serves;
}

TEST(DisplayTable, TakesTheFirstThatServesElseSaysWhyEachCannot) {
    using Answer = Availability (*)(std::string&);
    struct Case {
        const char* name;
        Answer first;
        Answer second;
        const char* made;    // nullptr: none serves
        const char* reason;  // the frame's, when none serves
    };
    // A reason from a display that was named and cannot serve hides one that merely says a
    // variable is not set; reasons of equal standing are joined with a semicolon in table order.
    const Case cases[] = {
        {"the first serves", serves, serves, FIRST, nullptr},
        {"the first cannot, the second serves", firstCannot, serves, SECOND, nullptr},
        {"the first unnamed, the second serves", firstUnnamed, serves, SECOND, nullptr},
        {"both named, neither can", firstCannot, secondCannot, nullptr,
         "no server at :9; no socket wayland-9"},
        {"one named and cannot, the other unnamed", firstCannot, secondUnnamed, nullptr,
         "no server at :9"},
        {"the other way round", firstUnnamed, secondCannot, nullptr, "no socket wayland-9"},
        {"nothing named", firstUnnamed, secondUnnamed, nullptr,
         "DISPLAY is not set; WAYLAND_DISPLAY is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayEntry table[] = {{"first", c.first, makeNamed<FIRST>},
                                      {"second", c.second, makeNamed<SECOND>}};
        // Cleared for each case, or the rows in which none serves would find the maker of an
        // earlier row.
        made = nullptr;
        std::unique_ptr<Display> display = chooseDisplay(table, 2);
        // Not null even when none serves: the caller then gets a display that carries the reasons
        // and hands them out from openFrame.
        ASSERT_NE(display, nullptr);
        if (c.made != nullptr) {
            EXPECT_STREQ(made, c.made);
            continue;
        }
        EXPECT_EQ(made, nullptr);
        std::string reason;
        EXPECT_FALSE(display->openFrame("title", 0, IDENTITY, reason));
        EXPECT_EQ(reason, c.reason);
        // With nothing to wait for, a wait must answer false, or a message loop on this display
        // would not end.
        std::vector<InputEvent> out;
        EXPECT_FALSE(display->waitInput(0, out));
    }
}

}  // namespace
}  // namespace platform
