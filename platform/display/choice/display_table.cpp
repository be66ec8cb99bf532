// SPDX-License-Identifier: MIT
// The table of the programs' displays and its walk. Which displays a build
// holds is given by QUORVEL_WITH_X11, QUORVEL_WITH_WAYLAND and
// QUORVEL_WITH_WEB (CMakeLists.txt); a display built for one system alone
// is one entry under its own QUORVEL_WITH_ name.
//
// The programs prefer X11 when the server DISPLAY names answers, else
// Wayland, so that a user in a Wayland session whose X server (XWayland)
// answers asks for the native Wayland window by leaving DISPLAY unset or
// empty: `env -u DISPLAY quorvel-dots`.
#include "platform/display/choice/display_table.h"

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#if QUORVEL_WITH_X11 || QUORVEL_WITH_WAYLAND
#include "platform/display/posix/ready_wait.h"
#endif
#if QUORVEL_WITH_X11
#include "platform/display/x11/x11_connection.h"
#include "platform/display/x11/x11_display.h"
#endif
#if QUORVEL_WITH_WAYLAND
#include "platform/display/wayland/wayland_connection.h"
#include "platform/display/wayland/wayland_display.h"
#endif
#if QUORVEL_WITH_WEB
#include "platform/display/web/web_display.h"
#endif

namespace platform {

namespace {

// Stands for the display that none could be: its frame never opens.
class NoDisplay : public Display {
public:
    explicit NoDisplay(std::string reason) : reason_(std::move(reason)) {}

    bool openFrame(const char*, ULONG, const AppIdentity&, std::string& reason) override {
        reason = reason_;
        return false;
    }
    void closeFrame() override {}
    SIZEL placeFrame(LONG, LONG, LONG, LONG, bool) override { return SIZEL{0, 0}; }
    SIZEL visibleClientSize(SIZEL) override { return SIZEL{0, 0}; }
    void present(const Framebuffer&, const Rect*, size_t) override {}
    bool waitInput(int64_t, std::vector<InputEvent>&) override { return false; }

private:
    std::string reason_;
};

void append(std::string& reasons, const std::string& reason) {
    if (!reasons.empty()) reasons += "; ";
    reasons += reason;
}

[[maybe_unused]] bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

template <typename D>
std::unique_ptr<Display> make() {
    return std::make_unique<D>();
}

[[maybe_unused]] Availability always(std::string&) {
    return Availability::Serves;
}

#if QUORVEL_WITH_X11
Availability x11Answers(std::string& whyNot) {
    if (!named("DISPLAY")) {
        whyNot = std::string("no X display (DISPLAY is ") +
                 (std::getenv("DISPLAY") == nullptr ? "not set)" : "empty)");
        return Availability::Unnamed;
    }
#if QUORVEL_WITH_WAYLAND
    const bool compositorNamed = named("WAYLAND_DISPLAY") || std::getenv("WAYLAND_SOCKET");
#else
    const bool compositorNamed = false;
#endif
    // With no other window system to choose, the display's own connection
    // asks, within the set-up's bound, and tells why if it fails.
    if (!compositorNamed) return Availability::Serves;
    // A close signal while the server is asked waits for the compositor's
    // connection, whose set-up it ends.
    return x11::askServer(x11::SERVER_ANSWER_NS, CloseSignals::Hold, whyNot) ==
                   x11::ServerAnswer::Yes
               ? Availability::Serves
               : Availability::Cannot;
}
#endif

#if QUORVEL_WITH_WAYLAND
Availability waylandListens(std::string& whyNot) {
    // A connection handed down by the compositor that started the program:
    // libwayland takes it before any socket.
    if (std::getenv("WAYLAND_SOCKET") != nullptr) return Availability::Serves;
    if (!named("WAYLAND_DISPLAY")) {
        whyNot = "no Wayland compositor (WAYLAND_DISPLAY is not set)";
        return Availability::Unnamed;
    }
    return wayland::compositorListens(whyNot) ? Availability::Serves : Availability::Cannot;
}
#endif

const DisplayEntry DISPLAYS[] = {
#if QUORVEL_WITH_X11
    {"x11", x11Answers, make<x11::X11Display>},
#endif
#if QUORVEL_WITH_WAYLAND
    {"wayland", waylandListens, make<wayland::WaylandDisplay>},
#endif
#if QUORVEL_WITH_WEB
    {"web", always, make<web::WebDisplay>},
#endif
};

}  // namespace

// Entries are asked in table order and the first that serves ends the walk, so a display is
// constructed only after its own check has passed.
std::unique_ptr<Display> chooseDisplay(const DisplayEntry* table, size_t count) {
    std::string cannot;
    std::string unnamed;
    for (size_t i = 0; i < count; ++i) {
        std::string whyNot;
        switch (table[i].availability(whyNot)) {
            case Availability::Serves:
                return table[i].create();
            case Availability::Cannot:
                append(cannot, whyNot);
                break;
            case Availability::Unnamed:
                append(unnamed, whyNot);
                break;
        }
    }
    // Never null: an empty table gives a NoDisplay with an empty reason.
    return std::make_unique<NoDisplay>(cannot.empty() ? unnamed : cannot);
}

std::unique_ptr<Display> pickDisplay() {
#if QUORVEL_WITH_X11 || QUORVEL_WITH_WAYLAND
    // Before the first call into a window system.
    catchCloseSignals();
#endif
    return chooseDisplay(DISPLAYS, std::size(DISPLAYS));
}

}  // namespace platform
