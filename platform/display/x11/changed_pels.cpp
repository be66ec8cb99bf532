// SPDX-License-Identifier: MIT
#include "platform/display/x11/changed_pels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace platform::x11 {

namespace {

// Finds the pels of a frame that differ from what the window shows and gathers them by colour.
// findChanges() compares the framebuffer with the Shadow, stores each difference there and adds it
// to a PointLog; findLitPels() fills the log from the Shadow alone, and stagePels() converts
// Shadow bytes through a ColourTable. The log has to be cleared before a new set of points, and
// grouped after the last one before its runs are read.
uint64_t eightPels(const uint8_t* pels) {
    uint64_t word = 0;
    std::memcpy(&word, pels, sizeof word);
    return word;
}

}  // namespace

void ColourTable::reset(const PixelFormat& format) {
    for (size_t i = 0; i < CAPACITY; ++i) {
        // The palette is converted once here, so that stagePels() needs only an array look-up for
        // each pel. A change of pixel format needs another reset().
        pixels_[i] = format.pixelOf(PALETTE[i]);
        stored_[i] = format.storedOf(PALETTE[i]);
    }
}

void Shadow::reset(LONG width, LONG height) {
    data_.reset();
    // The size stays zero until the new memory is in hand, so a throw below cannot leave a size
    // without pels behind it.
    width_ = height_ = 0;
    if (width <= 0 || height <= 0) return;
    data_.reset(static_cast<uint8_t*>(
        std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), 1)));
    if (data_ == nullptr) throw std::bad_alloc();
    width_ = width;
    height_ = height;
}

PointLog::PointLog() : pool_(std::make_unique_for_overwrite<xcb_point_t[]>(BLOCKS * BLOCK_POINTS)) {
    // group() makes at most one run for each block, so this room is enough and the vector does not
    // grow later.
    runs_.reserve(BLOCKS);
}

void PointLog::clear() {
    // Only colours that took a block can have places other than zero, so walking the taken blocks
    // resets them without going through the whole tables. This has to come before blocksTaken_ is
    // zeroed.
    for (size_t i = 0; i < blocksTaken_; ++i) {
        const uint8_t c = blockColour_[i];
        next_[c] = end_[c] = 0;
    }
    blocksTaken_ = 0;
    count_ = 0;
    overflowed_ = false;
    runs_.clear();
}

bool PointLog::takeBlock(uint8_t colour) {
    // One refusal sets overflowed_ until clear(), and no colour gets a new block in the meantime.
    if (overflowed_ || blocksTaken_ == BLOCKS) {
        overflowed_ = true;
        return false;
    }
    // Block 3, for example, begins at 3 * 512 = 1536 and ends before 2048. The colour's previous
    // block is full by now, so overwriting its next_ and end_ loses nothing that group() needs.
    const auto first = static_cast<uint16_t>(blocksTaken_ * BLOCK_POINTS);
    blockColour_[blocksTaken_++] = colour;
    next_[colour] = first;
    end_[colour] = static_cast<uint16_t>(first + BLOCK_POINTS);
    return true;
}

void PointLog::group() {
    runs_.clear();
    // The points gathered before an overflow are an incomplete set, so no runs are offered; the
    // caller has to ask overflowed() to tell this from a log without points.
    if (overflowed_) return;
    for (size_t i = 0; i < blocksTaken_; ++i) {
        const uint8_t c = blockColour_[i];
        // If a colour has 600 points in blocks 0 and 2, block 0 counts 512; block 2 begins at 1024
        // and its end matches end_, so it counts next_ - first = 1112 - 1024 = 88.
        const size_t first = i * BLOCK_POINTS;
        // A colour's blocks are full but its last, which ends at next_.
        const size_t count = end_[c] == first + BLOCK_POINTS ? next_[c] - first : BLOCK_POINTS;
        // Runs join only when the earlier one ends exactly where this block starts. The same 600
        // points in blocks 0 and 1 make one run, as 0 + 512 is the start of block 1.
        if (!runs_.empty() && runs_.back().colour == c &&
            runs_.back().first + runs_.back().count == first) {
            runs_.back().count += count;
        } else {
            runs_.push_back(Run{c, first, count});
        }
    }
}

size_t findChangedPels(const Framebuffer& fb, const Rect* rects, size_t count, Shadow& shadow,
                       int32_t rowOffset, PointLog& log) {
    // The shadow has gone cold since the last frame: its rows are asked
    // for all at once, so that the memory fetches them side by side rather
    // than one row after another.
    for (size_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        for (LONG y = r.bottom; y < r.top; ++y) {
            const uint8_t* shown = shadow.rowStart(rowFromTop(y, fb.height));
            // Only the two ends of each row are asked for. A prefetch is a hint: it changes the
            // speed, not the result.
            __builtin_prefetch(shown + r.left);
            __builtin_prefetch(shown + r.right - 1);
        }
    }
    size_t changed = 0;
    uint8_t* const data = shadow.data();
    for (size_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        for (LONG y = r.bottom; y < r.top; ++y) {
            const uint8_t* source = fb.indexRow(y);
            const LONG shadowRow = rowFromTop(y, fb.height);
            uint8_t* shown = data + shadow.place(0, shadowRow);
            // Points are logged in window rows: shadow row 5 with a rowOffset of 20 becomes row
            // 25.
            const int16_t windowRow = static_cast<int16_t>(shadowRow + rowOffset);
            LONG x = r.left;
            while (x < r.right) {
                // Most of a frame's rectangles is as the window shows it
                // (black, mostly): eight pels at a time pass at once.
                if (x + 8 <= r.right && eightPels(source + x) == eightPels(shown + x)) {
                    // The bound x + 8 <= r.right keeps the comparison inside the rectangle: from 0
                    // to 20, two steps of eight reach 16 and the last four pels are compared
                    // singly. After a mismatch x moves on by one pel, and eight are tried again
                    // from there.
                    x += 8;
                    continue;
                }
                if (shown[x] != source[x]) {
                    // The shadow is updated whether or not add() finds room, so changed counts
                    // every difference even when the log has overflowed.
                    shown[x] = source[x];
                    ++changed;
                    log.add(static_cast<int16_t>(x), windowRow, source[x]);
                }
                ++x;
            }
        }
    }
    return changed;
}

// A block of entries at a time: the shadow's bytes of a block are found from
// the entries alone and asked for all at once first, then compared at the
// places kept.
size_t findWrittenPels(const Framebuffer& fb, Shadow& shadow, int32_t rowOffset, PointLog& log) {
    const uint32_t* const entries = fb.written.entries();
    const size_t count = fb.written.size();
    const uint8_t* const pels = fb.indexRow(0);
    const ptrdiff_t pelStride = fb.width;
    const LONG height = fb.height;
    uint8_t* const data = shadow.data();
    constexpr size_t BLOCK = 256;
    size_t places[BLOCK];
    size_t changed = 0;
    for (size_t first = 0; first < count; first += BLOCK) {
        const uint32_t* block = entries + first;
        // The last block may be short: 600 entries are taken as 256, 256 and 88.
        const size_t n = std::min(BLOCK, count - first);
        for (size_t i = 0; i < n; ++i) {
            // An entry holds x in its low 16 bits and y in its high 16: 0x00030005 is x 5, y 3.
            places[i] = shadow.place(static_cast<LONG>(block[i] & 0xFFFF),
                                     rowFromTop(static_cast<LONG>(block[i] >> 16), height));
            __builtin_prefetch(data + places[i]);
        }
        for (size_t i = 0; i < n; ++i) {
            const LONG x = static_cast<LONG>(block[i] & 0xFFFF);
            const LONG y = static_cast<LONG>(block[i] >> 16);
            const uint8_t colour = pels[y * pelStride + x];
            uint8_t* cell = data + places[i];
            // The cell is read in this second pass, after earlier entries of the block have been
            // stored; reading it while prefetching would count a repeated pel twice.
            if (*cell == colour) continue;
            *cell = colour;
            ++changed;
            log.add(static_cast<int16_t>(x),
                    static_cast<int16_t>(rowFromTop(y, height) + rowOffset), colour);
        }
    }
    return changed;
}

size_t findChanges(const Framebuffer& fb, const Rect* rects, size_t count, Shadow& shadow,
                   int32_t rowOffset, PointLog& log) {
    // On this path rects and count are ignored.
    if (fb.writtenComplete()) return findWrittenPels(fb, shadow, rowOffset, log);
    return findChangedPels(fb, rects, count, shadow, rowOffset, log);
}

size_t findLitPels(const Shadow& shadow, LONG x, LONG row, LONG width, LONG height,
                   int32_t rowOffset, PointLog& log) {
    size_t lit = 0;
    for (LONG r = row; r < row + height; ++r) {
        for (LONG c = x; c < x + width; ++c) {
            const uint8_t colour = shadow.get(c, r);
            // The number returned counts lit pels even when the log has no room for them.
            if (colour == 0) continue;
            ++lit;
            log.add(static_cast<int16_t>(c), static_cast<int16_t>(r + rowOffset), colour);
        }
    }
    return lit;
}

void stagePels(const Shadow& shadow, const ColourTable& colours, LONG x, LONG row, LONG width,
               LONG height, int bytesPerPixel, uint8_t* image, size_t stride) {
    for (LONG r = 0; r < height; ++r) {
        // The stride is in bytes, so the row is found before the cast to a wider type. At 2 or 4
        // bytes a pel, image and stride must keep each row aligned for that type.
        uint8_t* target = image + static_cast<size_t>(r) * stride;
        for (LONG c = 0; c < width; ++c) {
            const uint32_t stored = colours.stored(shadow.get(x + c, row + r));
            if (bytesPerPixel == 4) {
                reinterpret_cast<uint32_t*>(target)[c] = stored;
            } else if (bytesPerPixel == 2) {
                reinterpret_cast<uint16_t*>(target)[c] = static_cast<uint16_t>(stored);
            } else {
                // Any bytesPerPixel other than 4 or 2 ends here and keeps the low eight bits of
                // the stored value.
                target[c] = static_cast<uint8_t>(stored);
            }
        }
    }
}

}  // namespace platform::x11
