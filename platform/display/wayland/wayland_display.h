// SPDX-License-Identifier: MIT
// wayland_display.h: the frame as a native Wayland window.
//
// The client's framebuffer is the wl_shm buffer the compositor reads (see
// shm_buffers.h), lent to the core; present() marks the changed rectangles
// opaque, damages just them (wl_surface_damage_buffer) and commits.
//
// waitInput() is one ppoll on the compositor's connection and a signalfd,
// to the deadline; it reads only what has arrived. SIGINT and SIGTERM are
// held back from the display's start on and arrive through the signalfd as
// one close request, like the close control. A lost compositor or a
// protocol error ends the program with status 2 and one line on stderr.
#pragma once

#include <signal.h>

#include <vector>

#include "platform/display/display.h"
#include "platform/display/wayland/pointer_input.h"
#include "platform/display/wayland/shm_buffers.h"
#include "platform/display/wayland/toplevel.h"
#include "platform/display/wayland/wayland_connection.h"

namespace platform::wayland {

class WaylandDisplay : public Display {
public:
    // A frame of quorvel-dots writes about 700 pels, one of quorvel-labels'
    // alternate mode about 1,250; the missed pels of a buffer hold two.
    static constexpr size_t WRITTEN_PELS = MissedPels::CAPACITY / 2;

    WaylandDisplay();
    ~WaylandDisplay() override;
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    bool openFrame(const char* title, ULONG frameFlags, std::string& reason) override;
    void closeFrame() override;
    SIZEL placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) override;
    SIZEL visibleClientSize(SIZEL clientSize) override;
    LentPels lendPels(SIZEL visible) override;
    void present(const Framebuffer& fb, const RECTL* rects, size_t count) override;
    // The written pels are what a frame copies forward into the next buffer.
    size_t writtenPelsWanted() const override { return WRITTEN_PELS; }
    bool waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) override;
    int64_t monotonicNs() override;
    void utcNow(int64_t& seconds, int32_t& hundredths) override;

    Toplevel::Decorations decorations() const { return toplevel_.decorations(); }

private:
    // Reads what has arrived, waiting at most until deadlineNs; then
    // dispatches it.
    void readEvents(int64_t deadlineNs);
    void collect(std::vector<InputEvent>& out);
    [[noreturn]] void fail(const std::string& reason);

    Connection connection_;
    wl_surface* surface_ = nullptr;
    Toplevel toplevel_;
    PointerInput pointer_;
    // The buffers shown, and those lent before a resize, which stay until
    // the core has copied from them.
    ShmBuffers buffers_[2];
    int current_ = 0;
    bool previousLent_ = false;
    // Presented before the window was shown: the first present shows all.
    bool owedWhole_ = false;
    SIZEL clientSize_{0, 0};
    std::vector<InputEvent> arrived_;
    int signals_ = -1;
    int signalError_ = 0;
    bool closeSignalled_ = false;
};

}  // namespace platform::wayland
