// SPDX-License-Identifier: MIT
// framebuffer.h: the pels of a client window, owned by the window manager core.
//
// Row y holds the pels of client row y (y upward, as everywhere inside the
// platform). The core's own pels are a byte each, an index into the palette
// (palette.h), stored bottom row first: a window of 1920 x 1080 holds 2 MB,
// not 8. A display may lend pels that it shows as they are instead
// (Display::lendPels), a 0x00RRGGBB word each, in whatever row order it
// keeps. Only the part of the client that lies on the desktop has pels:
// width and height may be smaller than the client's reported size.
//
// The framebuffer also keeps the list of pels the raster wrote since the
// last present (WrittenPels), for a display that compares pel by pel with
// its own picture of the window: a frame of thin figures spread over the
// client writes far fewer pels than its changed rectangles hold.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/palette.h"
#include "platform/pm.h"

namespace platform {

// The pels written since the last clear, in the order written (a pel written
// twice is there twice), up to a capacity fixed by reserve(); 0, the
// default, keeps none and is never complete. Past its capacity the list
// only counts and is no longer complete, and so after markIncomplete() (pels
// changed without a note); the changed rectangles then tell what changed.
// A note is a store and an increment behind the one test of the bound, so
// that the raster's loops pay next to nothing for it, kept or not.
class WrittenPels {
public:
    // Positions are packed in 16 bits each: a framebuffer larger than this
    // along either axis keeps no list (Framebuffer::writtenComplete).
    static constexpr LONG MAX_SIDE = 1 << 16;

    // Keeps up to capacity pels from now on and clears the list; throws
    // std::bad_alloc when the memory cannot be had.
    void reserve(size_t capacity) {
        slots_.resize(capacity);
        capacity_ = capacity;
        written_ = 0;
    }
    void note(LONG x, LONG y) {
        if (written_ < capacity_) {
            slots_[written_] = static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16;
        }
        ++written_;
    }
    // Room for n notes at once, for a figure that knows its pels: where
    // they go, in the packed form of entry(); nullptr when the list has no
    // room for all of them (the figure then notes them one by one, or marks
    // the list incomplete).
    uint32_t* noteRun(size_t n) {
        if (written_ > capacity_ || n > capacity_ - written_) return nullptr;
        uint32_t* at = slots_.data() + written_;
        written_ += n;
        return at;
    }
    static uint32_t pack(LONG x, LONG y) {
        return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16;
    }
    // Pels changed that the list does not hold: incomplete until cleared.
    void markIncomplete() { written_ = std::max(written_, capacity_ + 1); }
    void clear() { written_ = 0; }

    bool complete() const { return capacity_ > 0 && written_ <= capacity_; }
    size_t capacity() const { return capacity_; }
    // The pels held: all of those written when complete, else the first ones.
    size_t size() const { return std::min(written_, capacity_); }
    uint32_t entry(size_t i) const { return slots_[i]; }
    const uint32_t* entries() const { return slots_.data(); }
    static LONG xOf(uint32_t entry) { return static_cast<LONG>(entry & 0xFFFF); }
    static LONG yOf(uint32_t entry) { return static_cast<LONG>(entry >> 16); }

private:
    // Resized, never shrunk: what a frame does not reach is never touched.
    std::vector<uint32_t> slots_;
    size_t capacity_ = 0;
    size_t written_ = 0;
};

// Pels of one kind, y upward: row y at origin + y * stride.
template <class Pel>
struct PelRows {
    Pel* origin;
    ptrdiff_t stride;
    Pel* row(LONG y) const { return origin + y * stride; }
};

struct Framebuffer {
    LONG width = 0;   // pels that exist along x
    LONG height = 0;  // pels that exist along y
    // The core's own pels, one PALETTE index a pel, bottom row first.
    std::vector<uint8_t> pels;
    // Pels lent by the display instead (pels then stays empty), 0x00RRGGBB
    // each: row y at lentOrigin + y * lentStride, and the stride may be
    // negative (a display whose rows run top row first).
    uint32_t* lentOrigin = nullptr;
    ptrdiff_t lentStride = 0;
    // The pels the raster wrote since the last present.
    WrittenPels written;

    bool lent() const { return lentOrigin != nullptr; }
    // Row y of the core's own pels, of a framebuffer that is not lent.
    uint8_t* indexRow(LONG y) { return pels.data() + static_cast<ptrdiff_t>(y) * width; }
    const uint8_t* indexRow(LONG y) const {
        return pels.data() + static_cast<ptrdiff_t>(y) * width;
    }
    // Row y of the lent pels, of a framebuffer that is lent.
    uint32_t* lentRow(LONG y) { return lentOrigin + y * lentStride; }
    const uint32_t* lentRow(LONG y) const { return lentOrigin + y * lentStride; }
    // The colour of a pel, 0x00RRGGBB, whichever kind the pels are: how
    // every reader of a framebuffer reads it.
    uint32_t rgbAt(LONG x, LONG y) const {
        if (lent()) return lentRow(y)[x] & 0xFFFFFF;
        return PALETTE[indexRow(y)[x]];
    }
    bool contains(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Whether written holds every pel that changed since it was cleared.
    bool writtenComplete() const {
        return written.complete() && width <= WrittenPels::MAX_SIDE &&
               height <= WrittenPels::MAX_SIDE;
    }
};

// Calls figure(rows, value) with the framebuffer's pels as the kind they
// are and the colour as that kind holds it, and gives back what it returns:
// the kind is looked at once per figure, never per pel.
template <class Figure>
decltype(auto) withPels(Framebuffer& fb, Colour colour, Figure&& figure) {
    if (fb.lentOrigin != nullptr) {
        return figure(PelRows<uint32_t>{fb.lentOrigin, fb.lentStride}, colour.rgb);
    }
    return figure(PelRows<uint8_t>{fb.pels.data(), fb.width}, colour.index);
}

}  // namespace platform
