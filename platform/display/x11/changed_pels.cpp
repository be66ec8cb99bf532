// SPDX-License-Identifier: MIT
#include "platform/display/x11/changed_pels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace platform::x11 {

namespace {

// Whether eight pels of the framebuffer are black.
bool blackPels(const uint32_t* pels) {
    uint32_t lit = 0;
    for (int i = 0; i < 8; ++i) lit |= pels[i];
    return (lit & 0xFFFFFF) == 0;
}

}  // namespace

void ColourTable::reset(const PixelFormat& format) {
    format_ = &format;
    count_ = 0;
    find(0);  // black first: index 0
    lastRgb_ = 0;
    lastIndex_ = 0;
}

uint8_t ColourTable::find(uint32_t rgb) {
    for (size_t i = 0; i < count_; ++i)
        if (rgb_[i] == rgb) return static_cast<uint8_t>(i);
    if (count_ < CAPACITY) {
        rgb_[count_] = rgb;
        pixels_[count_] = format_->pixelOf(rgb);
        stored_[count_] = format_->storedOf(rgb);
        return static_cast<uint8_t>(count_++);
    }
    return static_cast<uint8_t>(nearestColour(rgb_.data(), count_, rgb));
}

void Shadow::reset(LONG width, LONG height) {
    data_.reset();
    width_ = height_ = 0;
    stride_ = 0;
    wide_ = false;
    if (width <= 0 || height <= 0) return;
    // A spare word at the end, so that blackRun may read a little past a row.
    const size_t stride = (static_cast<size_t>(width) + 1) / 2;
    data_.reset(static_cast<uint8_t*>(std::calloc(stride * static_cast<size_t>(height) + 8, 1)));
    if (data_ == nullptr) throw std::bad_alloc();
    stride_ = stride;
    width_ = width;
    height_ = height;
}

void Shadow::widen() {
    const size_t stride = static_cast<size_t>(width_);
    MallocOwned<uint8_t> wide(
        static_cast<uint8_t*>(std::calloc(stride * static_cast<size_t>(height_) + 8, 1)));
    if (wide == nullptr) throw std::bad_alloc();
    for (LONG row = 0; row < height_; ++row)
        for (LONG x = 0; x < width_; ++x)
            wide.get()[static_cast<size_t>(row) * stride + static_cast<size_t>(x)] = get(x, row);
    data_ = std::move(wide);
    stride_ = stride;
    wide_ = true;
}

PointLog::PointLog() : pool_(std::make_unique_for_overwrite<xcb_point_t[]>(BLOCKS * BLOCK_POINTS)) {
    runs_.reserve(BLOCKS);
}

void PointLog::clear() {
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
    if (overflowed_ || blocksTaken_ == BLOCKS) {
        overflowed_ = true;
        return false;
    }
    const auto first = static_cast<uint16_t>(blocksTaken_ * BLOCK_POINTS);
    blockColour_[blocksTaken_++] = colour;
    next_[colour] = first;
    end_[colour] = static_cast<uint16_t>(first + BLOCK_POINTS);
    return true;
}

void PointLog::group() {
    runs_.clear();
    if (overflowed_) return;
    for (size_t i = 0; i < blocksTaken_; ++i) {
        const uint8_t c = blockColour_[i];
        const size_t first = i * BLOCK_POINTS;
        // A colour's blocks are full but its last, which ends at next_.
        const size_t count = end_[c] == first + BLOCK_POINTS ? next_[c] - first : BLOCK_POINTS;
        if (!runs_.empty() && runs_.back().colour == c &&
            runs_.back().first + runs_.back().count == first) {
            runs_.back().count += count;
        } else {
            runs_.push_back(Run{c, first, count});
        }
    }
}

size_t findChangedPels(const Framebuffer& fb, const Rect* rects, size_t count, ColourTable& colours,
                       Shadow& shadow, int32_t rowOffset, PointLog& log) {
    // The shadow has gone cold since the last frame: its rows are asked
    // for all at once, so that the memory fetches them side by side rather
    // than one row after another.
    for (size_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        for (LONG y = r.bottom; y < r.top; ++y) {
            const uint8_t* shown = shadow.rowStart(rowFromTop(y, fb.height));
            __builtin_prefetch(shown + (shadow.wide() ? r.left : r.left / 2));
            __builtin_prefetch(shown + (shadow.wide() ? r.right - 1 : (r.right - 1) / 2));
        }
    }
    size_t changed = 0;
    for (size_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        for (LONG y = r.bottom; y < r.top; ++y) {
            const uint32_t* source = fb.row(y);
            const LONG shadowRow = rowFromTop(y, fb.height);
            const int16_t windowRow = static_cast<int16_t>(shadowRow + rowOffset);
            LONG x = r.left;
            while (x < r.right) {
                // Most of a frame's rectangles is black where the window
                // shows black: eight pels at a time pass at once.
                if ((x & 1) == 0 && x + 8 <= r.right && blackPels(source + x) &&
                    shadow.blackRun(x, shadowRow)) {
                    x += 8;
                    continue;
                }
                const uint8_t colour = colours.indexOf(source[x]);
                if (shadow.get(x, shadowRow) != colour) {
                    shadow.set(x, shadowRow, colour);
                    ++changed;
                    log.add(static_cast<int16_t>(x), windowRow, colour);
                }
                ++x;
            }
        }
    }
    return changed;
}

namespace {

// findWrittenPels for a shadow of four bits a pel (WIDE false) or a byte,
// a block of entries at a time: the shadow's bytes of a block are found from
// the entries alone and asked for all at once first, then compared at the
// places kept.
template <bool WIDE>
size_t findWrittenIn(const uint32_t* entries, size_t count, const uint32_t* pels,
                     ptrdiff_t pelStride, LONG height, ColourTable& colours, Shadow& shadow,
                     int32_t rowOffset, PointLog& log) {
    uint8_t* const data = shadow.data();
    const size_t stride = shadow.stride();
    constexpr size_t BLOCK = 256;
    size_t places[BLOCK];
    size_t changed = 0;
    for (size_t first = 0; first < count; first += BLOCK) {
        const uint32_t* block = entries + first;
        const size_t n = std::min(BLOCK, count - first);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t x = block[i] & 0xFFFF;
            const auto row =
                static_cast<size_t>(rowFromTop(static_cast<LONG>(block[i] >> 16), height));
            places[i] = row * stride + (WIDE ? x : x >> 1);
            __builtin_prefetch(data + places[i]);
        }
        for (size_t i = 0; i < n; ++i) {
            const LONG x = static_cast<LONG>(block[i] & 0xFFFF);
            const LONG y = static_cast<LONG>(block[i] >> 16);
            const LONG row = rowFromTop(y, height);
            const uint8_t colour = colours.indexOf(pels[y * pelStride + x]);
            uint8_t* cell = data + places[i];
            if constexpr (WIDE) {
                if (*cell == colour) continue;
                *cell = colour;
            } else {
                const int shift = (x & 1) * 4;
                if (((*cell >> shift) & 0xF) == colour) continue;
                if (colour >= Shadow::NARROW_COLOURS) {
                    // The shadow widens; the rest of the list goes on in the
                    // wide form.
                    shadow.set(x, row, colour);
                    log.add(static_cast<int16_t>(x), static_cast<int16_t>(row + rowOffset), colour);
                    const size_t rest = first + i + 1;
                    return changed + 1 +
                           (shadow.wide()
                                ? findWrittenIn<true>(entries + rest, count - rest, pels, pelStride,
                                                      height, colours, shadow, rowOffset, log)
                                : 0);
                }
                *cell = static_cast<uint8_t>((*cell & ~(0xF << shift)) | (colour << shift));
            }
            ++changed;
            log.add(static_cast<int16_t>(x), static_cast<int16_t>(row + rowOffset), colour);
        }
    }
    return changed;
}

}  // namespace

size_t findWrittenPels(const Framebuffer& fb, ColourTable& colours, Shadow& shadow,
                       int32_t rowOffset, PointLog& log) {
    const WrittenPels& written = fb.written;
    if (written.size() == 0) return 0;
    if (shadow.wide()) {
        return findWrittenIn<true>(written.entries(), written.size(), fb.row(0), fb.stride(),
                                   fb.height, colours, shadow, rowOffset, log);
    }
    return findWrittenIn<false>(written.entries(), written.size(), fb.row(0), fb.stride(),
                                fb.height, colours, shadow, rowOffset, log);
}

size_t findChanges(const Framebuffer& fb, const Rect* rects, size_t count, ColourTable& colours,
                   Shadow& shadow, int32_t rowOffset, PointLog& log) {
    if (fb.writtenComplete()) return findWrittenPels(fb, colours, shadow, rowOffset, log);
    return findChangedPels(fb, rects, count, colours, shadow, rowOffset, log);
}

size_t findLitPels(const Shadow& shadow, LONG x, LONG row, LONG width, LONG height,
                   int32_t rowOffset, PointLog& log) {
    size_t lit = 0;
    for (LONG r = row; r < row + height; ++r) {
        for (LONG c = x; c < x + width; ++c) {
            const uint8_t colour = shadow.get(c, r);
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
        uint8_t* target = image + static_cast<size_t>(r) * stride;
        for (LONG c = 0; c < width; ++c) {
            const uint32_t stored = colours.stored(shadow.get(x + c, row + r));
            if (bytesPerPixel == 4) {
                reinterpret_cast<uint32_t*>(target)[c] = stored;
            } else if (bytesPerPixel == 2) {
                reinterpret_cast<uint16_t*>(target)[c] = static_cast<uint16_t>(stored);
            } else {
                target[c] = static_cast<uint8_t>(stored);
            }
        }
    }
}

}  // namespace platform::x11
