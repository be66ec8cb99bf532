#include "platform/display/x11/changed_pels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::x11 {

namespace {

int64_t distance(uint32_t a, uint32_t b) {
    int64_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int64_t d = int64_t{(a >> shift) & 0xFF} - int64_t{(b >> shift) & 0xFF};
        sum += d * d;
    }
    return sum;
}

// Whether eight pels are black in the framebuffer and in the shadow.
bool blackRun(const uint32_t* pels, const uint8_t* shown) {
    uint64_t shownWord = 0;
    std::memcpy(&shownWord, shown, sizeof shownWord);
    uint32_t lit = 0;
    for (int i = 0; i < 8; ++i) lit |= pels[i];
    return shownWord == 0 && (lit & 0xFFFFFF) == 0;
}

}  // namespace

void ColourTable::reset(const PixelFormat& format) {
    format_ = &format;
    count_ = 0;
    find(0);  // black first: index 0
    size_t known = 0;
    const uint32_t* colours = PixelFormat::colours(known);
    for (size_t i = 0; i < known; ++i) find(colours[i]);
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
    size_t best = 0;
    for (size_t i = 1; i < count_; ++i)
        if (distance(rgb_[i], rgb) < distance(rgb_[best], rgb)) best = i;
    return static_cast<uint8_t>(best);
}

Shadow::~Shadow() {
    std::free(data_);
}

bool Shadow::reset(LONG width, LONG height) {
    std::free(data_);
    data_ = nullptr;
    width_ = height_ = 0;
    if (width <= 0 || height <= 0) return true;
    data_ = static_cast<uint8_t*>(
        std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), 1));
    if (data_ == nullptr) return false;
    width_ = width;
    height_ = height;
    return true;
}

PointLog::PointLog() {
    logged_.resize(MAX_POINTS);
    colourOf_.resize(MAX_POINTS);
    grouped_.resize(MAX_POINTS);
    runs_.reserve(MAX_COLOURS);
}

void PointLog::clear() {
    for (size_t i = 0; i < count_; ++i) perColour_[colourOf_[i]] = 0;
    count_ = 0;
    overflowed_ = false;
    runs_.clear();
}

void PointLog::group() {
    runs_.clear();
    if (overflowed_) return;
    std::array<size_t, MAX_COLOURS> next{};
    size_t first = 0;
    for (size_t c = 0; c < MAX_COLOURS; ++c) {
        if (perColour_[c] == 0) continue;
        runs_.push_back(Run{static_cast<uint8_t>(c), first, perColour_[c]});
        next[c] = first;
        first += perColour_[c];
    }
    for (size_t i = 0; i < count_; ++i) grouped_[next[colourOf_[i]]++] = logged_[i];
}

bool clipToFramebuffer(const Framebuffer& fb, const RECTL& rect, RECTL& clipped) {
    clipped.xLeft = std::max<LONG>(rect.xLeft, 0);
    clipped.yBottom = std::max<LONG>(rect.yBottom, 0);
    clipped.xRight = std::min(rect.xRight, fb.width);
    clipped.yTop = std::min(rect.yTop, fb.height);
    return clipped.xLeft < clipped.xRight && clipped.yBottom < clipped.yTop;
}

size_t findChangedPels(const Framebuffer& fb, const RECTL* rects, size_t count,
                       ColourTable& colours, Shadow& shadow, int32_t rowOffset, PointLog& log) {
    // The shadow has gone cold since the last frame: its rows are asked
    // for all at once, so that the memory fetches them side by side rather
    // than one row after another.
    for (size_t i = 0; i < count; ++i) {
        RECTL r;
        if (!clipToFramebuffer(fb, rects[i], r)) continue;
        for (LONG y = r.yBottom; y < r.yTop; ++y) {
            const uint8_t* shown = shadow.row(fb.height - 1 - y);
            __builtin_prefetch(shown + r.xLeft);
            __builtin_prefetch(shown + r.xRight - 1);
        }
    }
    size_t changed = 0;
    for (size_t i = 0; i < count; ++i) {
        RECTL r;
        if (!clipToFramebuffer(fb, rects[i], r)) continue;
        for (LONG y = r.yBottom; y < r.yTop; ++y) {
            const uint32_t* source = fb.row(y);
            const LONG shadowRow = fb.height - 1 - y;
            uint8_t* shown = shadow.row(shadowRow);
            const int16_t windowRow = static_cast<int16_t>(shadowRow + rowOffset);
            LONG x = r.xLeft;
            while (x < r.xRight) {
                // Most of a frame's rectangles is black where the window
                // shows black: eight pels at a time pass at once.
                if (x + 8 <= r.xRight && blackRun(source + x, shown + x)) {
                    x += 8;
                    continue;
                }
                const uint8_t colour = colours.indexOf(source[x]);
                if (shown[x] != colour) {
                    shown[x] = colour;
                    ++changed;
                    log.add(static_cast<int16_t>(x), windowRow, colour);
                }
                ++x;
            }
        }
    }
    return changed;
}

size_t findLitPels(const Shadow& shadow, LONG x, LONG row, LONG width, LONG height,
                   int32_t rowOffset, PointLog& log) {
    size_t lit = 0;
    for (LONG r = row; r < row + height; ++r) {
        const uint8_t* shown = shadow.row(r);
        for (LONG c = x; c < x + width; ++c) {
            if (shown[c] == 0) continue;
            ++lit;
            log.add(static_cast<int16_t>(c), static_cast<int16_t>(r + rowOffset), shown[c]);
        }
    }
    return lit;
}

void stagePels(const Shadow& shadow, const ColourTable& colours, LONG x, LONG row, LONG width,
               LONG height, int bytesPerPixel, uint8_t* image, size_t stride) {
    for (LONG r = 0; r < height; ++r) {
        const uint8_t* shown = shadow.row(row + r) + x;
        uint8_t* target = image + static_cast<size_t>(r) * stride;
        if (bytesPerPixel == 4) {
            uint32_t* pels = reinterpret_cast<uint32_t*>(target);
            for (LONG c = 0; c < width; ++c) pels[c] = colours.stored(shown[c]);
        } else if (bytesPerPixel == 2) {
            uint16_t* pels = reinterpret_cast<uint16_t*>(target);
            for (LONG c = 0; c < width; ++c)
                pels[c] = static_cast<uint16_t>(colours.stored(shown[c]));
        } else {
            for (LONG c = 0; c < width; ++c)
                target[c] = static_cast<uint8_t>(colours.stored(shown[c]));
        }
    }
}

}  // namespace platform::x11
