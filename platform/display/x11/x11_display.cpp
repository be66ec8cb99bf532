// SPDX-License-Identifier: MIT
#include "platform/display/x11/x11_display.h"

#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/display/app_identity.h"
#include "platform/display/system_clock.h"
#include "platform/display/x11/x11_connection.h"

namespace platform::x11 {

namespace {

// How long placeFrame waits for the window manager to decorate and size the
// window.
constexpr int64_t PLACEMENT_WAIT_NS = 1'000'000'000;
// Events handled in one wait at most, and reads of the connection for them:
// enough to find a close request behind a flood of clicks in a few waits.
constexpr int MAX_EVENTS_PER_WAIT = 1 << 16;
constexpr int MAX_READS_PER_WAIT = 16;
constexpr int EVENTS_PER_FULL_READ = 100;

const char* const ATOM_NAMES[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_PING",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_MOTIF_WM_HINTS",
    "_NET_FRAME_EXTENTS",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_ICON",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_ACTIVE_WINDOW",
};

volatile sig_atomic_t closeSignalled = 0;

extern "C" void noteCloseSignal(int) {
    closeSignalled = 1;
}

timespec timeoutUntil(int64_t deadlineNs, int64_t nowNs) {
    const int64_t left = std::max<int64_t>(deadlineNs - nowNs, 0);
    return timespec{static_cast<time_t>(left / 1'000'000'000),
                    static_cast<long>(left % 1'000'000'000)};
}

}  // namespace

X11Display::X11Display(PresentPath path) : path_(path) {
    presses_.reserve(MAX_PRESSES);
}

X11Display::~X11Display() {
    closeFrame();
    presenter_.close();
    if (connection_ != nullptr) xcb_disconnect(connection_);
    // SIGINT and SIGTERM stay held back: the display ends with the program,
    // and a close request that comes while it ends must not kill it.
}

void X11Display::fail(const std::string& reason) {
    endProgram(reason, fd_);
}

void X11Display::checkConnection() {
    const int fault = xcb_connection_has_error(connection_);
    if (fault != 0) fail(connectionFault(fault));
}

template <typename Reply>
Reply* X11Display::checked(Reply* reply, xcb_generic_error_t* error) {
    if (error != nullptr) fail(describeError(*error));
    if (reply == nullptr) {
        checkConnection();
        fail("lost the connection to the X server");
    }
    return reply;
}

void X11Display::flush() {
    if (xcb_flush(connection_) <= 0) checkConnection();
}

bool X11Display::connect(std::string& reason) {
    if (connection_ != nullptr) return true;
    int screenNumber = 0;
    connection_ = connectToServer(screenNumber, reason);
    if (connection_ == nullptr) return false;
    fd_ = xcb_get_file_descriptor(connection_);

    // SIGINT and SIGTERM become a close request, taken in the wait.
    struct sigaction action {};
    action.sa_handler = noteCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quitSignals, &waitMask_);
    sigdelset(&waitMask_, SIGINT);
    sigdelset(&waitMask_, SIGTERM);
    signalsHeld_ = true;

    const xcb_setup_t* setup = xcb_get_setup(connection_);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
        reason = "the X server has no screen " + std::to_string(screenNumber);
        return false;
    }
    screen_ = screens.data;

    // Everything asked at once, one round trip for all the answers.
    xcb_prefetch_extension_data(connection_, &xcb_shm_id);
    xcb_prefetch_maximum_request_length(connection_);
    xcb_intern_atom_cookie_t cookies[ATOM_COUNT];
    for (int i = 0; i < ATOM_COUNT; ++i) {
        cookies[i] = xcb_intern_atom(
            connection_, 0, static_cast<uint16_t>(std::strlen(ATOM_NAMES[i])), ATOM_NAMES[i]);
    }
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
    xcb_shm_query_version_cookie_t shmVersion{};
    const bool shmPresent = shm != nullptr && shm->present;
    if (shmPresent) shmVersion = xcb_shm_query_version(connection_);
    for (int i = 0; i < ATOM_COUNT; ++i) {
        xcb_generic_error_t* error = nullptr;
        xcb_intern_atom_reply_t* reply =
            checked(xcb_intern_atom_reply(connection_, cookies[i], &error), error);
        atoms_[i] = reply->atom;
        std::free(reply);
    }
    if (shmPresent) {
        xcb_generic_error_t* error = nullptr;
        xcb_shm_query_version_reply_t* reply =
            checked(xcb_shm_query_version_reply(connection_, shmVersion, &error), error);
        sharedMemory_ = true;
        std::free(reply);
    }
    maxRequestBytes_ = static_cast<size_t>(xcb_get_maximum_request_length(connection_)) * 4;
    checkConnection();

    // A window manager announces itself on the root window (EWMH).
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* check =
        checked(xcb_get_property_reply(
                    connection_,
                    xcb_get_property(connection_, 0, screen_->root, atoms_[NET_SUPPORTING_WM_CHECK],
                                     XCB_ATOM_WINDOW, 0, 1),
                    &error),
                error);
    windowManager_ = check->type == XCB_ATOM_WINDOW && check->format == 32 &&
                     xcb_get_property_value_length(check) == 4;
    std::free(check);
    return chooseVisual(reason);
}

bool X11Display::chooseVisual(std::string& reason) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_visualtype_t* visual = nullptr;
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen_); depths.rem > 0;
         xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(depths.data); v.rem > 0;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen_->root_visual) {
                visual = v.data;
                depth_ = depths.data->depth;
            }
        }
    }
    if (visual == nullptr) {
        reason = "the X server's screen has no visual";
        return false;
    }
    int bitsPerPixel = 0;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0;
         xcb_format_next(&f)) {
        if (f.data->depth == depth_) {
            bitsPerPixel = f.data->bits_per_pixel;
            scanlinePad_ = f.data->scanline_pad;
        }
    }
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32) {
        reason = "the X server's pels of depth " + std::to_string(depth_) + " take " +
                 std::to_string(bitsPerPixel) + " bits, which the window cannot draw";
        return false;
    }
    const bool hostLittle = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    const bool serverLittle = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const bool swap = hostLittle != serverLittle;
    visual_ = visual->visual_id;
    colormap_ = screen_->default_colormap;
    if (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
        format_ = PixelFormat::trueColor(visual->red_mask, visual->green_mask, visual->blue_mask,
                                         bitsPerPixel, swap);
        return true;
    }
    if (visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) {
        reason = "the X server's screen has a DirectColor visual, which the window cannot use";
        return false;
    }
    // A colour map: a cell for each colour a program can draw, shared with
    // other clients that ask for the same colour.
    size_t count = 0;
    const uint32_t* colours = PixelFormat::colours(count);
    count = std::min(count, PixelFormat::MAX_MAPPED);
    xcb_alloc_color_cookie_t cookies[PixelFormat::MAX_MAPPED];
    for (size_t i = 0; i < count; ++i) {
        const uint32_t rgb = colours[i];
        cookies[i] = xcb_alloc_color(connection_, colormap_,
                                     static_cast<uint16_t>(((rgb >> 16) & 0xFF) * 0x101),
                                     static_cast<uint16_t>(((rgb >> 8) & 0xFF) * 0x101),
                                     static_cast<uint16_t>((rgb & 0xFF) * 0x101));
    }
    uint32_t pixels[PixelFormat::MAX_MAPPED];
    bool allocated = true;
    uint32_t missing = 0;
    for (size_t i = 0; i < count; ++i) {
        xcb_generic_error_t* error = nullptr;
        xcb_alloc_color_reply_t* reply = xcb_alloc_color_reply(connection_, cookies[i], &error);
        if (reply == nullptr) {
            if (error == nullptr) fail("lost the connection to the X server");
            std::free(error);
            if (allocated) missing = colours[i];
            allocated = false;
            continue;
        }
        pixels[i] = reply->pixel;
        std::free(reply);
    }
    if (!allocated) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "cannot allocate the colour #%06X in the X server's colour map", missing);
        reason = line;
        return false;
    }
    format_ = PixelFormat::mapped(colours, pixels, count, bitsPerPixel, swap);
    return true;
}

void X11Display::setProperty(xcb_atom_t property, xcb_atom_t type, uint8_t format, const void* data,
                             size_t count) {
    // In pieces that fit a request: an icon can be larger than one.
    const size_t unit = format / 8;
    const size_t room = maxRequestBytes_ > 64 ? (maxRequestBytes_ - 32) / unit : 1;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint8_t mode = XCB_PROP_MODE_REPLACE;
    size_t done = 0;
    do {
        const size_t piece = std::min(room, count - done);
        xcb_change_property(connection_, mode, window_, property, type, format,
                            static_cast<uint32_t>(piece), bytes + done * unit);
        mode = XCB_PROP_MODE_APPEND;
        done += piece;
    } while (done < count);
}

void X11Display::setProperties(const char* title, ULONG frameFlags) {
    const size_t titleLength = std::strlen(title);
    setProperty(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title, titleLength);
    setProperty(atoms_[NET_WM_NAME], atoms_[UTF8_STRING], 8, title, titleLength);
    const AppIdentity& identity = appIdentity();
    std::string wmClass = std::string(identity.programName) + '\0' + identity.appId + '\0';
    setProperty(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass.data(), wmClass.size());
    const xcb_atom_t protocols[] = {atoms_[WM_DELETE_WINDOW], atoms_[NET_WM_PING]};
    setProperty(atoms_[WM_PROTOCOLS], XCB_ATOM_ATOM, 32, protocols, 2);
    const uint32_t pid = static_cast<uint32_t>(getpid());
    setProperty(atoms_[NET_WM_PID], XCB_ATOM_CARDINAL, 32, &pid, 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        setProperty(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, host, std::strlen(host));
    }
    const MotifHints motif = motifHintsFor(frameFlags);
    const uint32_t motifWords[5] = {motif.flags, motif.functions, motif.decorations, 0, 0};
    setProperty(atoms_[MOTIF_WM_HINTS], atoms_[MOTIF_WM_HINTS], 32, motifWords, 5);
    // WM_HINTS: input and initial state, the window is shown normally.
    const uint32_t wmHints[9] = {1U | 2U, 1, 1, 0, 0, 0, 0, 0, 0};
    setProperty(XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, wmHints, 9);
    setProperty(atoms_[NET_WM_WINDOW_TYPE], XCB_ATOM_ATOM, 32, &atoms_[NET_WM_WINDOW_TYPE_NORMAL],
                1);
    if (identity.icon != nullptr && identity.iconLength > 0) {
        setProperty(atoms_[NET_WM_ICON], XCB_ATOM_CARDINAL, 32, identity.icon, identity.iconLength);
    }
}

bool X11Display::openFrame(const char* title, ULONG frameFlags, std::string& reason) {
    if (window_ != 0) return true;
    if (!connect(reason)) return false;
    frameFlags_ = frameFlags;
    window_ = xcb_generate_id(connection_);
    const uint32_t black = format_.pixelOf(0);
    uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY |
                    XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
    const uint32_t values[] = {
        black, black, XCB_GRAVITY_BIT_FORGET,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_PRESS,
        colormap_};
    // Until it is placed the frame has no size; X needs one all the same.
    xcb_create_window(connection_, depth_, window_, screen_->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_, mask, values);
    setProperties(title, frameFlags);
    presenter_.open(connection_, window_, depth_, format_, scanlinePad_, sharedMemory_, path_,
                    maxRequestBytes_);
    windowSize_ = reportedSize_ = SIZEL{1, 1};
    shown_ = false;
    closing_ = false;
    extents_ = Extents{};
    flush();
    return true;
}

void X11Display::closeFrame() {
    if (window_ == 0) return;
    closing_ = true;
    presenter_.close();
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
    window_ = 0;
    shown_ = false;
}

void X11Display::configure(const ClientPlace& place) {
    uint32_t hints[18];
    normalHintsFor(place, frameFlags_, hints);
    setProperty(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, hints, 18);
    const uint32_t values[] = {static_cast<uint32_t>(static_cast<int32_t>(place.x)),
                               static_cast<uint32_t>(static_cast<int32_t>(place.y)), place.width,
                               place.height};
    xcb_configure_window(connection_, window_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
}

xcb_generic_event_t* X11Display::nextEvent(int64_t deadlineNs) {
    for (;;) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection_);
        if (event != nullptr) return event;
        checkConnection();
        flush();
        const int64_t now = monotonicNs();
        if (now >= deadlineNs) return nullptr;
        pollfd connection{fd_, POLLIN, 0};
        const timespec timeout = timeoutUntil(deadlineNs, now);
        // Signals stay held back: a close request waits for the loop.
        if (ppoll(&connection, 1, &timeout, nullptr) < 0 && errno != EINTR) {
            fail("cannot wait for the X server: " + std::string(std::strerror(errno)));
        }
    }
}

bool X11Display::readExtents(int64_t deadlineNs) {
    // Asked for before the window is shown; set by the window manager as it
    // decorates the window, which then gets a PropertyNotify.
    for (;;) {
        xcb_generic_error_t* error = nullptr;
        xcb_get_property_reply_t* reply =
            checked(xcb_get_property_reply(
                        connection_,
                        xcb_get_property(connection_, 0, window_, atoms_[NET_FRAME_EXTENTS],
                                         XCB_ATOM_CARDINAL, 0, 4),
                        &error),
                    error);
        const bool found = reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
                           xcb_get_property_value_length(reply) == 16;
        if (found) {
            const uint32_t* words = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            auto side = [](uint32_t v) {
                return static_cast<int32_t>(std::min<uint32_t>(v, 4096));
            };
            extents_ = Extents{side(words[0]), side(words[1]), side(words[2]), side(words[3])};
        }
        std::free(reply);
        if (found) return true;
        // Until the property changes, or the time is up.
        for (;;) {
            xcb_generic_event_t* event = nextEvent(deadlineNs);
            if (event == nullptr) return false;
            const bool changed = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                                 reinterpret_cast<xcb_property_notify_event_t*>(event)->atom ==
                                     atoms_[NET_FRAME_EXTENTS];
            handle(event);
            if (changed) break;
        }
    }
}

void X11Display::waitForSize(const ClientPlace& place, int64_t deadlineNs) {
    // Until the server reports the size asked for: the ConfigureNotify
    // events of earlier sizes are then behind us.
    while (windowSize_.cx != place.width || windowSize_.cy != place.height) {
        xcb_generic_event_t* event = nextEvent(deadlineNs);
        if (event == nullptr) return;
        handle(event);
    }
}

SIZEL X11Display::placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) {
    if (window_ == 0) return SIZEL{0, 0};
    const int64_t deadline = monotonicNs() + PLACEMENT_WAIT_NS;
    ClientPlace place = clientForFrame(x, y, cx, cy, extents_, screen_->height_in_pixels);
    configure(place);
    if (show && !shown_) {
        shown_ = true;
        if (windowManager_) {
            const uint32_t watch[] = {XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                      XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_PROPERTY_CHANGE};
            xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, watch);
            xcb_client_message_event_t request{};
            request.response_type = XCB_CLIENT_MESSAGE;
            request.format = 32;
            request.window = window_;
            request.type = atoms_[NET_REQUEST_FRAME_EXTENTS];
            xcb_send_event(
                connection_, 0, screen_->root,
                XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                reinterpret_cast<const char*>(&request));
        }
        xcb_map_window(connection_, window_);
        if (windowManager_) {
            // Decorations are known once the window manager has framed the
            // window; then the client is fitted again to the outer rectangle.
            if (readExtents(deadline)) {
                place = clientForFrame(x, y, cx, cy, extents_, screen_->height_in_pixels);
                configure(place);
            }
            const uint32_t watch[] = {XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                      XCB_EVENT_MASK_BUTTON_PRESS};
            xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, watch);
            // The frame becomes the active window (SWP_ACTIVATE).
            xcb_client_message_event_t activate{};
            activate.response_type = XCB_CLIENT_MESSAGE;
            activate.format = 32;
            activate.window = window_;
            activate.type = atoms_[NET_ACTIVE_WINDOW];
            activate.data.data32[0] = 1;  // from an application
            xcb_send_event(
                connection_, 0, screen_->root,
                XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                reinterpret_cast<const char*>(&activate));
        }
    }
    if (shown_) waitForSize(place, deadline);
    windowSize_ = SIZEL{place.width, place.height};
    // What the core gets back now is no resize for later.
    reportedSize_ = windowSize_;
    flush();
    return windowSize_;
}

SIZEL X11Display::visibleClientSize(SIZEL clientSize) {
    if (screen_ == nullptr) return clientSize;
    return visiblePart(clientSize, screen_->width_in_pixels, screen_->height_in_pixels);
}

void X11Display::present(const Framebuffer& fb, const RECTL* rects, size_t count) {
    if (window_ == 0) return;
    presenter_.present(fb, rects, count, windowSize_.cy, resized_);
    resized_ = false;
}

void X11Display::handleClientMessage(const xcb_client_message_event_t& message) {
    if (message.window != window_ || message.type != atoms_[WM_PROTOCOLS] || message.format != 32)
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

void X11Display::handle(xcb_generic_event_t* event) {
    const uint8_t type = event->response_type & 0x7F;
    switch (type) {
        case 0:
            fail(describeError(*reinterpret_cast<xcb_generic_error_t*>(event)));
        case XCB_BUTTON_PRESS: {
            const auto& press = *reinterpret_cast<xcb_button_press_event_t*>(event);
            InputEvent::Kind kind;
            if (press.event != window_ || (press.detail != 1 && press.detail != 3)) break;
            kind =
                press.detail == 1 ? InputEvent::Kind::Button1Down : InputEvent::Kind::Button2Down;
            if (windowSize_.cx <= 0 || windowSize_.cy <= 0 || presses_.size() >= MAX_PRESSES) break;
            // A press lies on a client pel; the clamp only guards against a
            // size that changed before its event reached us.
            const LONG x = std::clamp<LONG>(press.event_x, 0, windowSize_.cx - 1);
            const LONG yDown = std::clamp<LONG>(press.event_y, 0, windowSize_.cy - 1);
            presses_.push_back(InputEvent{kind, x, windowSize_.cy - 1 - yDown});
            break;
        }
        case XCB_EXPOSE: {
            const auto& expose = *reinterpret_cast<xcb_expose_event_t*>(event);
            if (expose.window != window_) break;
            if (!resized_)
                presenter_.repair(expose.x, expose.y, expose.width, expose.height, windowSize_.cy);
            const RECTL area{expose.x, windowSize_.cy - (expose.y + expose.height),
                             expose.x + expose.width, windowSize_.cy - expose.y};
            if (!exposeArrived_) {
                exposed_ = area;
            } else {
                exposed_.xLeft = std::min(exposed_.xLeft, area.xLeft);
                exposed_.yBottom = std::min(exposed_.yBottom, area.yBottom);
                exposed_.xRight = std::max(exposed_.xRight, area.xRight);
                exposed_.yTop = std::max(exposed_.yTop, area.yTop);
            }
            exposeArrived_ = true;
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& configure = *reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (configure.window != window_) break;
            if (configure.width != windowSize_.cx || configure.height != windowSize_.cy) {
                windowSize_ = SIZEL{configure.width, configure.height};
                resized_ = true;
            }
            break;
        }
        case XCB_CLIENT_MESSAGE:
            handleClientMessage(*reinterpret_cast<xcb_client_message_event_t*>(event));
            break;
        case XCB_DESTROY_NOTIFY: {
            const auto& destroyed = *reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            if (destroyed.window == window_ && !closing_)
                fail("the window was destroyed by another client");
            break;
        }
        default:
            break;
    }
    std::free(event);
}

void X11Display::takeQueued() {
    for (int i = 0; i < MAX_EVENTS_PER_WAIT; ++i) {
        xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_);
        if (event == nullptr) return;
        handle(event);
    }
}

void X11Display::finishBatch(std::vector<InputEvent>& out) {
    if (closeArrived_) {
        // Nothing else matters any more.
        out.push_back(InputEvent{InputEvent::Kind::Close});
    } else {
        if (windowSize_.cx != reportedSize_.cx || windowSize_.cy != reportedSize_.cy) {
            reportedSize_ = windowSize_;
            out.push_back(InputEvent{InputEvent::Kind::Resize, windowSize_.cx, windowSize_.cy});
        }
        out.insert(out.end(), presses_.begin(), presses_.end());
        if (exposeArrived_) out.push_back(InputEvent{InputEvent::Kind::Expose, 0, 0, exposed_});
    }
    presses_.clear();
    closeArrived_ = false;
    exposeArrived_ = false;
}

bool X11Display::waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) {
    if (connection_ == nullptr) return true;
    takeQueued();
    const bool arrived = closeArrived_ || exposeArrived_ || !presses_.empty() ||
                         windowSize_.cx != reportedSize_.cx || windowSize_.cy != reportedSize_.cy;
    const int64_t now = monotonicNs();
    flush();
    if (!arrived && deadlineNs <= now && closeSignalled == 0) {
        // A look without a wait finds nothing new without a system call.
        return true;
    }
    // One ppoll: to the deadline, or at once when there is input already,
    // with SIGINT and SIGTERM let through only here.
    pollfd connection{fd_, POLLIN, 0};
    timespec timeout{};
    const timespec* timeoutPtr = &timeout;
    if (!arrived && closeSignalled == 0) {
        if (deadlineNs == NO_DEADLINE) {
            timeoutPtr = nullptr;
        } else {
            timeout = timeoutUntil(deadlineNs, now);
        }
    }
    const int ready = ppoll(&connection, 1, timeoutPtr, &waitMask_);
    if (ready < 0 && errno != EINTR)
        fail("cannot wait for the X server: " + std::string(std::strerror(errno)));
    if (ready > 0) {
        // Read what has arrived: one read, and more while reads come full.
        for (int reads = 0; reads < MAX_READS_PER_WAIT; ++reads) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (event == nullptr) break;
            handle(event);
            int taken = 1;
            while (taken < EVENTS_PER_FULL_READ) {
                xcb_generic_event_t* queued = xcb_poll_for_queued_event(connection_);
                if (queued == nullptr) break;
                handle(queued);
                ++taken;
            }
            if (taken < EVENTS_PER_FULL_READ) break;
            takeQueued();
        }
        takeQueued();
        checkConnection();
        flush();
    }
    if (closeSignalled != 0) {
        closeSignalled = 0;
        closeArrived_ = true;
    }
    finishBatch(out);
    return true;
}

int64_t X11Display::monotonicNs() {
    return systemMonotonicNs();
}

void X11Display::utcNow(int64_t& seconds, int32_t& hundredths) {
    systemUtcNow(seconds, hundredths);
}

}  // namespace platform::x11
