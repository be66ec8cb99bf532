// SPDX-License-Identifier: MIT
// changed_pels.h: what the window shows, and the pels of a frame that differ.
//
// The shadow holds, for each pel of the part of the client that has pels,
// the colour that the window shows once the server has done every request
// sent so far, as an index into the colour table: four bits a pel while
// the window has shown fewer than sixteen colours (a program that draws
// with eight and black never needs more), a byte a pel after; rows top
// first. Index 0 is black, the window's background, which is what the server
// shows wherever it has cleared the window (after a resize or an exposure).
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
#include <cstring>
#include <memory>
#include <vector>

#include "platform/display/x11/pixel_format.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/palette.h"
#include "platform/graphics/rect.h"
#include "platform/owned/malloc_owned.h"

namespace platform::x11 {

// The colours the window has shown, each with its pixel value: the
// framebuffer's colours to shadow indices and back, in the order they first
// came. Black is index 0.
class ColourTable {
public:
    static constexpr size_t CAPACITY = 256;

    void reset(const PixelFormat& format);
    // The index of a colour, entered when new; a table that is full gives the
    // nearest colour it has (no program draws that many colours).
    uint8_t indexOf(uint32_t rgb) {
        rgb &= 0xFFFFFF;
        // Black, the background, without disturbing the last colour: a
        // figure's pels alternate with it.
        if (rgb == 0) return 0;
        if (rgb == lastRgb_) return lastIndex_;
        lastRgb_ = rgb;
        lastIndex_ = find(rgb);
        return lastIndex_;
    }
    uint32_t pixel(uint8_t index) const { return pixels_[index]; }
    uint32_t stored(uint8_t index) const { return stored_[index]; }

private:
    uint8_t find(uint32_t rgb);

    const PixelFormat* format_ = nullptr;
    std::array<uint32_t, CAPACITY> rgb_{};
    std::array<uint32_t, CAPACITY> pixels_{};
    std::array<uint32_t, CAPACITY> stored_{};
    size_t count_ = 0;
    uint32_t lastRgb_ = 0;
    uint8_t lastIndex_ = 0;
};

class Shadow {
public:
    // The first colours a window shows fit in four bits a pel; a sixteenth
    // colour widens the shadow to a byte a pel.
    static constexpr uint8_t NARROW_COLOURS = 16;

    Shadow() = default;

    Shadow(const Shadow&) = delete;
    Shadow& operator=(const Shadow&) = delete;

    // All black, four bits a pel, of the given size. Throws std::bad_alloc
    // when the memory cannot be had, and then holds no pels.
    void reset(LONG width, LONG height);
    LONG width() const { return width_; }
    LONG height() const { return height_; }
    bool wide() const { return wide_; }

    uint8_t get(LONG x, LONG row) const {
        const uint8_t* line = data_.get() + static_cast<size_t>(row) * stride_;
        if (wide_) return line[x];
        return static_cast<uint8_t>((line[x >> 1] >> ((x & 1) * 4)) & 0xF);
    }
    // Stores a colour; one that does not fit four bits widens the shadow
    // first (std::bad_alloc when that memory cannot be had: nothing is
    // stored, and the shadow stays as it was).
    void set(LONG x, LONG row, uint8_t colour) {
        if (!wide_ && colour >= NARROW_COLOURS) widen();
        uint8_t* line = data_.get() + static_cast<size_t>(row) * stride_;
        if (wide_) {
            line[x] = colour;
        } else {
            const int shift = (x & 1) * 4;
            line[x >> 1] =
                static_cast<uint8_t>((line[x >> 1] & ~(0xF << shift)) | (colour << shift));
        }
    }
    // Whether eight pels from x on, x even, are black.
    bool blackRun(LONG x, LONG row) const {
        const uint8_t* line = data_.get() + static_cast<size_t>(row) * stride_;
        if (wide_) {
            uint64_t word = 0;
            std::memcpy(&word, line + x, sizeof word);
            return word == 0;
        }
        uint32_t word = 0;
        std::memcpy(&word, line + (x >> 1), sizeof word);
        return word == 0;
    }
    const uint8_t* rowStart(LONG row) const {
        return data_.get() + static_cast<size_t>(row) * stride_;
    }
    // The bytes and the bytes a row, for a loop that looks at many pels.
    uint8_t* data() { return data_.get(); }
    size_t stride() const { return stride_; }

private:
    void widen();

    // Zeroed pages that no one has written to take no memory: calloc.
    MallocOwned<uint8_t> data_;
    size_t stride_ = 0;
    LONG width_ = 0;
    LONG height_ = 0;
    bool wide_ = false;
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
        uint8_t colour;  // index into the colour table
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
size_t findChangedPels(const Framebuffer& fb, const Rect* rects, size_t count, ColourTable& colours,
                       Shadow& shadow, int32_t rowOffset, PointLog& log);

// The same at the pels of the framebuffer's complete list of written pels
// (Framebuffer::writtenComplete), all inside the framebuffer, which has the
// shadow's size: a pel written twice is found alike the second time.
size_t findWrittenPels(const Framebuffer& fb, ColourTable& colours, Shadow& shadow,
                       int32_t rowOffset, PointLog& log);

// What a presentation compares: the written pels while their list is
// complete (far fewer than the changed rectangles of thin figures hold),
// else the rectangles.
size_t findChanges(const Framebuffer& fb, const Rect* rects, size_t count, ColourTable& colours,
                   Shadow& shadow, int32_t rowOffset, PointLog& log);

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
