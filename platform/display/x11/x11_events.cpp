// SPDX-License-Identifier: MIT
// Events and the wait for them.
#include <errno.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

#include "platform/display/posix/ready_wait.h"
#include "platform/display/press.h"
#include "platform/display/x11/x11_connection.h"
#include "platform/display/x11/x11_display.h"

namespace platform::x11 {

namespace {

// Events handled in one wait at most, and reads of the connection for them:
// enough to find a close request behind a flood of clicks in a few waits.
constexpr int MAX_EVENTS_PER_WAIT = 1 << 16;
constexpr int MAX_READS_PER_WAIT = 16;
constexpr int EVENTS_PER_FULL_READ = 100;

}  // namespace

void X11Display::handleClientMessage(const xcb_client_message_event_t& message) {
    // A given window's protocols are its owner's.
    if (given() || message.window != window_ || message.type != atoms_[WM_PROTOCOLS] ||
        message.format != 32)
        return;
    const xcb_atom_t protocol = message.data.data32[0];
    if (protocol == atoms_[WM_DELETE_WINDOW]) {
        closeArrived_ = true;
    } else if (protocol == atoms_[NET_WM_PING]) {
        // Answered at once: the program is alive.
        xcb_client_message_event_t pong = message;
        pong.response_type = XCB_CLIENT_MESSAGE;
        pong.window = screen_->root;
        xcb_send_event(connection_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&pong));
    }
}

void X11Display::handle(const xcb_generic_event_t& generic) {
    const xcb_generic_event_t* event = &generic;
    const uint8_t type = event->response_type & 0x7F;
    switch (type) {
        case 0:
            if (!windowGone_)
                keepFailure(describeError(*reinterpret_cast<const xcb_generic_error_t*>(event)));
            break;
        case XCB_BUTTON_PRESS: {
            const auto& press = *reinterpret_cast<const xcb_button_press_event_t*>(event);
            InputEvent::Kind kind;
            if (press.event != window_ || (press.detail != 1 && press.detail != 3)) break;
            kind =
                press.detail == 1 ? InputEvent::Kind::Button1Down : InputEvent::Kind::Button2Down;
            // The user's first action ends the placement.
            placingUntilNs_ = 0;
            if (presses_.size() >= MAX_PRESSES) break;
            if (auto onClient = pressOnClient(kind, press.event_x, press.event_y, windowSize_))
                presses_.push_back(*onClient);
            break;
        }
        case XCB_EXPOSE: {
            const auto& expose = *reinterpret_cast<const xcb_expose_event_t*>(event);
            if (expose.window != window_) break;
            // The window's rows count from the top.
            const Rect shown{expose.x, expose.y, expose.x + expose.width, expose.y + expose.height};
            if (!resized_) presenter_.repair(shown, windowSize_.cy);
            const Rect area = shown.flipped(windowSize_.cy);
            exposed_ = exposeArrived_ ? exposed_.united(area) : area;
            exposeArrived_ = true;
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& configure = *reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (configure.window == screen_->root) {
                // The screen changed size (RandR): how much of the client is
                // visible may change with it.
                if (configure.width != screenWidth_ || configure.height != screenHeight_) {
                    screenWidth_ = configure.width;
                    screenHeight_ = configure.height;
                    screenResized_ = true;
                }
                // Drawn into the root itself, the client is the screen.
                if (window_ != screen_->root) break;
            }
            // The size is the server's latest word, whoever chose it.
            if (configure.window != window_) break;
            if (configure.width != windowSize_.cx || configure.height != windowSize_.cy) {
                windowSize_ = SIZEL{configure.width, configure.height};
                resized_ = true;
            }
            break;
        }
        case XCB_CLIENT_MESSAGE:
            handleClientMessage(*reinterpret_cast<const xcb_client_message_event_t*>(event));
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto& property = *reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (property.window == window_ && property.atom == atoms_[NET_FRAME_EXTENTS] &&
                placing())
                askExtents();
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto& destroyed = *reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (destroyed.window != window_ || closing_) break;
            if (given() && closeSignalThatCame() != 0) {
                // A screensaver daemon ends its hack and then its window:
                // the end asked for, not a fault.
                windowGone_ = true;
                closeArrived_ = true;
                break;
            }
            keepFailure("the window was destroyed by another client");
            break;
        }
        default:
            break;
    }
}

void X11Display::takeQueued() {
    for (int i = 0; i < MAX_EVENTS_PER_WAIT; ++i) {
        const MallocOwned<xcb_generic_event_t> event{xcb_poll_for_queued_event(connection_)};
        if (event == nullptr) return;
        handle(*event);
    }
}

void X11Display::finishBatch(std::vector<InputEvent>& out) {
    if (closeArrived_) {
        // Nothing else matters any more.
        out.push_back(InputEvent{InputEvent::Kind::Close});
    } else {
        // After a new screen size the core asks again what is visible.
        if (windowSize_.cx != reportedSize_.cx || windowSize_.cy != reportedSize_.cy ||
            (screenResized_ && window_ != 0)) {
            reportedSize_ = windowSize_;
            out.push_back(InputEvent{InputEvent::Kind::Resize, windowSize_.cx, windowSize_.cy});
        }
        out.insert(out.end(), presses_.begin(), presses_.end());
        if (exposeArrived_) out.push_back(InputEvent{InputEvent::Kind::Expose, 0, 0, exposed_});
    }
    presses_.clear();
    closeArrived_ = false;
    exposeArrived_ = false;
    screenResized_ = false;
}

bool X11Display::waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) {
    if (connection_ == nullptr) return true;
    takeQueued();
    takeExtents();
    if (failed()) return false;
    const bool arrived = closeArrived_ || exposeArrived_ || !presses_.empty() || screenResized_ ||
                         windowSize_.cx != reportedSize_.cx || windowSize_.cy != reportedSize_.cy;
    const int64_t now = monotonicNs();
    flush();
    if (!arrived && deadlineNs <= now && !closeSignalPending()) {
        // A look without a wait finds nothing new without a system call.
        return true;
    }
    // One wait: to the deadline, or at once when there is input already.
    pollfd connection{fd_, POLLIN, 0};
    const int ready = waitReady(&connection, 1, arrived ? 0 : deadlineNs, CloseSignals::Wake);
    if (ready < 0) {
        keepFailure("cannot wait for the X server: " + std::string(std::strerror(errno)));
        return false;
    }
    if (ready > 0) {
        // Read what has arrived: one read, and more while reads come full.
        for (int reads = 0; reads < MAX_READS_PER_WAIT; ++reads) {
            const MallocOwned<xcb_generic_event_t> event{xcb_poll_for_event(connection_)};
            if (event == nullptr) break;
            handle(*event);
            int taken = 1;
            while (taken < EVENTS_PER_FULL_READ) {
                const MallocOwned<xcb_generic_event_t> queued{
                    xcb_poll_for_queued_event(connection_)};
                if (queued == nullptr) break;
                handle(*queued);
                ++taken;
            }
            if (taken < EVENTS_PER_FULL_READ) break;
            takeQueued();
        }
        takeQueued();
        takeExtents();
        checkConnection();
        flush();
    }
    if (takeCloseSignal()) closeArrived_ = true;
    finishBatch(out);
    return !failed();
}

}  // namespace platform::x11
