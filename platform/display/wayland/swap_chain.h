// SPDX-License-Identifier: MIT
// swap_chain.h: one swap chain of wl_shm buffers holding the client's pels,
// lent to the core.
//
// The core draws at one address, the draw buffer's, for as long as the
// client keeps its size. A buffer given to the compositor is not drawn in
// again until the compositor releases it: after a commit, the next free
// buffer's pages are moved to the drawing address (mremap moves the page
// tables, so nothing is copied or faulted in), and the pels that changed
// since that buffer was last drawn are copied into it from the one just
// committed: the pels written, while their list is complete, else the
// changed rectangles. Two buffers suffice when the compositor releases the
// shown one once it has the next; a third is made only when both are held.
#pragma once

#include <wayland-client.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/rect.h"
#include "platform/owned/owned_descriptor.h"
#include "platform/pm.h"

namespace platform::wayland {

// Rectangles a buffer has not seen yet; past its capacity, the whole buffer.
struct MissedRects {
    static constexpr size_t CAPACITY = 64;
    std::array<Rect, CAPACITY> rects{};
    size_t count = 0;
    bool whole = true;

    void add(const Rect& rect);
    void clear();
};

// Pels a buffer has not seen yet, from the written pels of the frames
// committed since it was last drawn; while complete, copying these brings
// it up to date, for far fewer pels than the rectangles hold. Past its
// capacity, or after a frame whose written pels were not known, it is not
// complete and the rectangles count.
struct MissedPels {
    static constexpr size_t CAPACITY = 4096;  // two frames of written pels
    // Reserved to CAPACITY when the buffer is made (std::bad_alloc when that
    // memory cannot be had).
    std::vector<uint32_t> entries;
    bool complete = false;
    // written: a frame's complete list, or nullptr when it is not known.
    void add(const WrittenPels* written);
    void clear() {
        entries.clear();
        complete = true;
    }
};

class SwapChain {
public:
    static constexpr size_t MAX_BUFFERS = 3;

    SwapChain() = default;
    ~SwapChain();
    SwapChain(const SwapChain&) = delete;
    SwapChain& operator=(const SwapChain&) = delete;

    // Makes the draw buffer, width x height pels, all black. False with a
    // reason when the system refuses its pels; std::bad_alloc when memory
    // runs out.
    bool create(wl_shm* shm, LONG width, LONG height, std::string& reason);
    void destroy();
    bool exists() const { return count_ > 0; }
    LONG width() const { return width_; }
    LONG height() const { return height_; }

    // Where the core draws: top row first, rowPels apart.
    uint32_t* drawTop() const { return drawTop_; }
    ptrdiff_t rowPels() const { return width_; }
    // Where the core draws row y (upward).
    uint32_t* drawRow(LONG y) const { return drawTop_ + rowFromTop(y, height_) * rowPels(); }

    // The draw buffer, to attach; it is then held until the compositor
    // releases it. The rectangles changed since the last commit are
    // recorded for the other buffers, and so are the pels written when
    // their complete list is given (nullptr: not known).
    wl_buffer* commitDraw(const Rect* rects, size_t count, const WrittenPels* written);
    // Whether a commit is waiting for a free buffer to draw in next.
    bool swapOwed() const { return swapOwed_; }
    // Moves a free buffer to the drawing address, making one when all are
    // held, mayGrow says so and there is room; false when none can be had
    // yet (with a reason when none can be had at all).
    bool swapToFree(bool mayGrow, std::string& reason);

private:
    struct Buffer {
        OwnedDescriptor fd;
        wl_buffer* buffer = nullptr;
        uint32_t* top = nullptr;  // where its pages are mapped now
        bool held = false;
        MissedRects missed;
        MissedPels missedPels;
    };
    static void released(void* data, wl_buffer* buffer);
    bool addBuffer(std::string& reason);
    bool exchangePages(Buffer& a, Buffer& b);

    wl_shm* shm_ = nullptr;
    LONG width_ = 0;
    LONG height_ = 0;
    size_t bytes_ = 0;
    std::array<Buffer, MAX_BUFFERS> buffers_{};
    size_t count_ = 0;
    size_t draw_ = 0;
    uint32_t* drawTop_ = nullptr;
    bool swapOwed_ = false;
};

}  // namespace platform::wayland
