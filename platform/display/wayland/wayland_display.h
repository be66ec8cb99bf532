// SPDX-License-Identifier: MIT
// wayland_display.h: the frame as a native Wayland window.
//
// The client's framebuffer is the wl_shm buffer the compositor reads (see
// shm_buffers.h), lent to the core; present() marks the changed rectangles
// opaque, damages just them (wl_surface_damage_buffer) and commits.
//
// waitInput() is one wait on the compositor's connection, to the deadline
// (posix/ready_wait.h); it reads only what has arrived. SIGINT and SIGTERM
// are one close request, like the close control, from before connecting. A
// compositor that holds every buffer (stopped, busy, a suspended session)
// holds the frames back for as long as the connection lives. A lost
// compositor or a protocol error is the display's failure: the next wait
// returns false.
#pragma once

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

    Toplevel::Decorations decorations() const { return toplevel_.decorations(); }

private:
    // Reads what has arrived, waiting at most until deadlineNs; then
    // dispatches it.
    void readEvents(int64_t deadlineNs);
    void collect(std::vector<InputEvent>& out);
    // Whether the display or its connection has failed; keeps the reason.
    bool broken();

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
    bool closeSignalled_ = false;
};

}  // namespace platform::wayland
