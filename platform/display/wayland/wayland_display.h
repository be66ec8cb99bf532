// SPDX-License-Identifier: MIT
// wayland_display.h: the frame as a native Wayland window.
//
// The client's framebuffer is the wl_shm buffer the compositor reads (see
// swap_chain.h), lent to the core; present() marks the changed rectangles
// opaque, damages just them (wl_surface_damage_buffer) and commits.
//
// On an output of integer scale 2 or more (wl_surface.enter and the
// output's wl_output.scale; on several outputs the largest), the buffers the
// compositor reads are that many times larger each way and say so
// (wl_surface.set_buffer_scale): present() draws each pel of the
// framebuffer as a scale x scale block, so the window is sharp and shows
// exactly the framebuffer. Sizes, positions and the core's framebuffer stay
// in pels, the surface's own units; the core still draws in the lent pels,
// which the compositor then does not read.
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
#include "platform/display/wayland/swap_chain.h"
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

    bool openFrame(const char* title, ULONG frameFlags, const AppIdentity& identity,
                   std::string& reason) override;
    void closeFrame() override;
    SIZEL placeFrame(LONG x, LONG y, LONG cx, LONG cy, bool show) override;
    SIZEL visibleClientSize(SIZEL clientSize) override;
    LentPels lendPels(SIZEL visible) override;
    void present(const Framebuffer& fb, const Rect* rects, size_t count) override;
    // The written pels are what a frame copies forward into the next buffer.
    size_t writtenPelsWanted() const override { return WRITTEN_PELS; }
    bool waitInput(int64_t deadlineNs, std::vector<InputEvent>& out) override;

    Toplevel::Decorations decorations() const { return toplevel_.decorations(); }

private:
    // Reads what has arrived, waiting at most until deadlineNs; then
    // dispatches it.
    void readEvents(int64_t deadlineNs);
    void collect(std::vector<InputEvent>& out);
    // present() at a scale of 2 or more.
    void presentScaled(const Framebuffer& fb, const Rect* rects, size_t count);
    // Takes the scale of the outputs the surface is on; a change repaints all.
    void followScale();
    static void surfaceEnter(void* data, wl_surface*, wl_output* output);
    static void surfaceLeave(void* data, wl_surface*, wl_output* output);
    // Whether the display or its connection has failed; keeps the reason.
    bool broken();

    Connection connection_;
    wl_surface* surface_ = nullptr;
    Toplevel toplevel_;
    PointerInput pointer_;
    // The buffers shown, and those lent before a resize, which stay until
    // the core has copied from them.
    SwapChain buffers_[2];
    int current_ = 0;
    bool previousLent_ = false;
    // At a scale of 2 or more, the buffers the compositor reads.
    SwapChain scaled_;
    int32_t scale_ = 1;
    int32_t committedScale_ = 1;  // as the compositor was last told
    bool scaledShown_ = false;    // the last commit was from scaled_
    // Presented before the window was shown, or at another scale: the next
    // present shows all.
    bool owedWhole_ = false;
    SIZEL clientSize_{0, 0};
    std::vector<InputEvent> arrived_;
    bool closeSignalled_ = false;
};

}  // namespace platform::wayland
