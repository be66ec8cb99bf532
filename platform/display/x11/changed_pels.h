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
// The pels to send are logged, up to MAX_POINTS of them, and grouped by
// colour so that each colour goes in one point request. A log that overflows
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

    struct Run {
        uint8_t colour;  // index into the palette
        size_t first;    // index into points()
        size_t count;
    };

    PointLog();
    void clear();
    // Logs a pel; false once the log has overflowed (it then keeps nothing).
    bool add(int16_t x, int16_t y, uint8_t colour) {
        if (count_ == MAX_POINTS) {
            overflowed_ = true;
            return false;
        }
        logged_[count_] = xcb_point_t{x, y};
        colourOf_[count_] = colour;
        if (perColour_[colour]++ == 0) used_[usedCount_++] = colour;
        ++count_;
        return true;
    }
    bool overflowed() const { return overflowed_; }
    size_t size() const { return count_; }
    // Sorts the points by colour: one run per colour used, in the order the
    // colours came.
    void group();
    const std::vector<Run>& runs() const { return runs_; }
    const xcb_point_t* points() const { return grouped_.get(); }

private:
    // Not zeroed: only the part a frame uses is ever touched.
    std::unique_ptr<xcb_point_t[]> logged_;
    std::unique_ptr<uint8_t[]> colourOf_;
    std::unique_ptr<xcb_point_t[]> grouped_;
    std::array<size_t, MAX_COLOURS> perColour_{};
    // The colours the points use, in the order they came: a frame's few
    // colours are all that clear() and group() look at.
    std::array<uint8_t, MAX_COLOURS> used_{};
    size_t usedCount_ = 0;
    std::vector<Run> runs_;
    size_t count_ = 0;
    bool overflowed_ = false;
};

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
