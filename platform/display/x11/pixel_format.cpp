// SPDX-License-Identifier: MIT
#include "platform/display/x11/pixel_format.h"

#include <algorithm>
#include <bit>

#include "platform/graphics/palette.h"
#include "platform/graphics/raster.h"

namespace platform::x11 {

namespace {

// One 8-bit channel in a channel of width bits: cut, or stretched by
// repeating its high bits, so that full intensity stays full.
uint32_t scaleChannel(uint32_t value, int width) {
    if (width <= 0) return 0;
    if (width <= 8) return value >> (8 - width);
    uint32_t wide = 0;
    int filled = 0;
    // Each round appends the top bits of the same 8-bit value: at width 10, 0xAB gives 0xAB, then
    // 0xAB << 2 | 0xAB >> 6 = 0x2AE, and 0xFF gives 0x3FF.
    while (filled < width) {
        const int take = std::min(8, width - filled);
        wide = (wide << take) | (value >> (8 - take));
        filled += take;
    }
    return wide;
}

}  // namespace

PixelFormat PixelFormat::trueColor(uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                   int bitsPerPixel, bool swapBytes) {
    PixelFormat format;
    format.bitsPerPixel_ = bitsPerPixel;
    format.swapBytes_ = swapBytes && bitsPerPixel > 8;
    const uint32_t masks[3] = {redMask, greenMask, blueMask};
    for (int c = 0; c < 3; ++c) {
        // A zero mask would count 32 trailing zeros, too far to shift a 32-bit value in pixelOf();
        // 0xF800 gives shift 11 and width 5.
        format.shift_[c] = masks[c] != 0 ? std::countr_zero(masks[c]) : 0;
        format.width_[c] = std::popcount(masks[c]);
    }
    format.identity_ = redMask == 0xFF0000 && greenMask == 0x00FF00 && blueMask == 0x0000FF;
    return format;
}

PixelFormat PixelFormat::mapped(const uint32_t* rgb, const uint32_t* pixels, size_t count,
                                int bitsPerPixel, bool swapBytes) {
    PixelFormat format;
    format.mappedColours_ = true;
    format.bitsPerPixel_ = bitsPerPixel;
    format.swapBytes_ = swapBytes && bitsPerPixel > 8;
    // Colours past MAX_MAPPED are dropped, since the arrays are fixed; both inputs must hold at
    // least this many entries.
    format.mappedCount_ = std::min(count, MAX_MAPPED);
    std::copy_n(rgb, format.mappedCount_, format.rgb_.begin());
    std::copy_n(pixels, format.mappedCount_, format.pixels_.begin());
    return format;
}

uint32_t PixelFormat::pixelOf(uint32_t rgb) const {
    // The unused top byte must go first, because the identity path returns the word as it is.
    rgb &= 0xFFFFFF;
    if (identity_) return rgb;
    if (mappedColours_) {
        if (mappedCount_ == 0) return 0;
        // The index found among the colours also picks the cell, so rgb_ and pixels_ must stay in
        // the same order.
        return pixels_[nearestColour(rgb_.data(), mappedCount_, rgb)];
    }
    const uint32_t channels[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    uint32_t pixel = 0;
    // With 5-6-5 masks, 0xFF8000 becomes 31 << 11 | 32 << 5 | 0 = 0xFC00.
    for (int c = 0; c < 3; ++c) pixel |= scaleChannel(channels[c], width_[c]) << shift_[c];
    return pixel;
}

uint32_t PixelFormat::swapped(uint32_t pixel) const {
    // Only the low two bytes count here: 0xFC00 becomes 0x00FC.
    if (bitsPerPixel_ == 16) return ((pixel & 0xFF) << 8) | ((pixel >> 8) & 0xFF);
    if (bitsPerPixel_ == 32) return __builtin_bswap32(pixel);
    return pixel;
}

const uint32_t* PixelFormat::colours(size_t& count) {
    count = raster::DEFAULT_COLOURS.size();
    return raster::DEFAULT_COLOURS.data();
}

}  // namespace platform::x11
