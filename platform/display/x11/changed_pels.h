// SPDX-License-Identifier: MIT
// changed_pels.h: what the window shows, and the pels of a frame that differ.
//
// The shadow holds, for each pel of the part of the client that has pels,
// the colour that the window shows once the server has done every request
// sent so far, as the framebuffer holds it: a byte a pel, an index into
// the palette (the X11 display lends no pels, so its framebuffer is always
// the core's own), rows top first. Index 0 is black, the window's
// background, which is what the server shows wherever it has cleared the
// window (after a resize or an exposure). Comparing costs no look-up and no
// shifts: the framebuffer's byte is the shadow's value.
// Comparing the framebuffer with it at the pels written since the last
// presentation (Framebuffer::written), or inside the changed rectangles that
// the core hands over when that list is not complete, finds exactly the pels
// that changed since the last presentation: a pel drawn over in the colour
// it already had is not sent again.
//
// The pels to send are logged, up to MAX_POINTS of them, by colour, so that
// a colour's points go in one point request, or one a block of them. A log that overflows
// keeps nothing: the rectangles are put whole instead. The shadow is brought
// up to date either way.
#pragma once

#include <xcb/xproto.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/x11/pixel_format.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/palette.h"
#include "platform/graphics/rect.h"
#include "platform/owned/malloc_owned.h"

namespace platform::x11 {

// The server's pixel value of each colour of the palette, by its index.
class ColourTable {
public:
    static constexpr size_t CAPACITY = PALETTE.size();

    void reset(const PixelFormat& format);
    uint32_t pixel(uint8_t index) const { return pixels_[index]; }
    uint32_t stored(uint8_t index) const { return stored_[index]; }

private:
    std::array<uint32_t, CAPACITY> pixels_{};
    std::array<uint32_t, CAPACITY> stored_{};
};

class Shadow {
public:
    Shadow() = default;

    Shadow(const Shadow&) = delete;
    Shadow& operator=(const Shadow&) = delete;

    // All black, of the given size. Throws std::bad_alloc when the memory
    // cannot be had, and then holds no pels.
    void reset(LONG width, LONG height);
    LONG width() const { return width_; }
    LONG height() const { return height_; }

    uint8_t get(LONG x, LONG row) const { return rowStart(row)[x]; }
    void set(LONG x, LONG row, uint8_t colour) { data_.get()[place(x, row)] = colour; }
    const uint8_t* rowStart(LONG row) const {
        return data_.get() + static_cast<size_t>(row) * static_cast<size_t>(width_);
    }
    // Where a pel lies in data(), for a loop that looks at many pels.
    size_t place(LONG x, LONG row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }
    uint8_t* data() { return data_.get(); }

private:
    // Zeroed pages that no one has written to take no memory: calloc.
    MallocOwned<uint8_t> data_;
    LONG width_ = 0;
    LONG height_ = 0;
};

class PointLog {
public:
    static constexpr size_t MAX_POINTS = 8192;
    static constexpr size_t MAX_COLOURS = ColourTable::CAPACITY;
    // A colour's points go into blocks of BLOCK_POINTS, taken from one pool
    // as they are needed, so that they lie together by colour as they come
    // and no pass sorts them afterwards. The pool holds MAX_POINTS points in
    // as many colours as the palette has, whatever the share of each; points
    // in more colours than that fill it sooner.
    static constexpr size_t BLOCK_POINTS = 512;
    static constexpr size_t BLOCKS = MAX_POINTS / BLOCK_POINTS + PALETTE.size();

    struct Run {
        uint8_t colour;  // index into the palette
        size_t first;    // index into points()
        size_t count;
    };

    PointLog();
    void clear();
    // Logs a pel; false when it finds no room: the log has then overflowed,
    // and keeps nothing.
    bool add(int16_t x, int16_t y, uint8_t colour) {
        if (count_ == MAX_POINTS) {
            overflowed_ = true;
            return false;
        }
        if (next_[colour] == end_[colour] && !takeBlock(colour)) return false;
        pool_[next_[colour]++] = xcb_point_t{x, y};
        ++count_;
        return true;
    }
    bool overflowed() const { return overflowed_; }
    // The runs of points of one colour each, in the order their blocks were
    // taken: a run for each block, or for blocks of one colour that follow
    // each other in the pool.
    void group();
    const std::vector<Run>& runs() const { return runs_; }
    const xcb_point_t* points() const { return pool_.get(); }

private:
    // Gives the colour a new block; false, and overflowed, when none is left.
    bool takeBlock(uint8_t colour);

    // Not zeroed: only the part a frame uses is ever touched.
    std::unique_ptr<xcb_point_t[]> pool_;
    // Where the colour's next point goes and where its block ends: equal
    // when it has no room (at first, no block).
    std::array<uint16_t, MAX_COLOURS> next_{};
    std::array<uint16_t, MAX_COLOURS> end_{};
    // The colour of each block taken, in the order taken.
    std::array<uint8_t, BLOCKS> blockColour_{};
    size_t blocksTaken_ = 0;
    size_t count_ = 0;
    std::vector<Run> runs_;
    bool overflowed_ = false;
};
static_assert(PointLog::BLOCKS * PointLog::BLOCK_POINTS <= UINT16_MAX,
              "a point's place in the pool fits 16 bits");

// Compares the framebuffer with the shadow (which has its size) inside the
// rectangles (framebuffer pels, y upward, right and top exclusive, inside
// the framebuffer as the core hands them to present), copies
// what differs into the shadow and logs it, at window rows rowOffset further
// down than the shadow's (the framebuffer lies at the window's lower-left
// corner). Returns the number of pels that differed.
size_t findChangedPels(const Framebuffer& fb, const Rect* rects, size_t count, Shadow& shadow,
                       int32_t rowOffset, PointLog& log);

// The same at the pels of the framebuffer's complete list of written pels
// (Framebuffer::writtenComplete), all inside the framebuffer, which has the
// shadow's size: a pel written twice is found alike the second time.
size_t findWrittenPels(const Framebuffer& fb, Shadow& shadow, int32_t rowOffset, PointLog& log);

// What a presentation compares: the written pels while their list is
// complete (far fewer than the changed rectangles of thin figures hold),
// else the rectangles.
size_t findChanges(const Framebuffer& fb, const Rect* rects, size_t count, Shadow& shadow,
                   int32_t rowOffset, PointLog& log);

// Logs the pels of the shadow that are not black inside a rectangle of it
// (shadow pels, rows from the top): what the server does not show by itself
// where it has cleared the window. Returns their number.
size_t findLitPels(const Shadow& shadow, LONG x, LONG row, LONG width, LONG height,
                   int32_t rowOffset, PointLog& log);

// Writes a rectangle of the shadow as the server's pixel values into an
// image of bytesPerPixel bytes a pel and stride bytes a row, whose first row
// and column are the rectangle's.
void stagePels(const Shadow& shadow, const ColourTable& colours, LONG x, LONG row, LONG width,
               LONG height, int bytesPerPixel, uint8_t* image, size_t stride);

}  // namespace platform::x11
