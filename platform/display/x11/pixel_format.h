// SPDX-License-Identifier: MIT
// pixel_format.h: the framebuffer's 0x00RRGGBB colours as the X server's
// pixel values, and how those values lie in the server's images.
//
// On a TrueColor visual each channel is scaled to the width of its mask (8
// bits cut to 5 or 6, stretched to 10); on a visual with a colour map the
// values are the cells allocated for the colours the program can draw
// (colours()), and any other colour takes the nearest allocated one. An
// image holds 8, 16 or 32 bits a pel, in the server's byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::x11 {

class PixelFormat {
public:
    static constexpr size_t MAX_MAPPED = 32;

    // A TrueColor visual with these channel masks.
    static PixelFormat trueColor(uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                 int bitsPerPixel, bool swapBytes);
    // A visual with a colour map: count colours and the cells allocated for them.
    static PixelFormat mapped(const uint32_t* rgb, const uint32_t* pixels, size_t count,
                              int bitsPerPixel, bool swapBytes);

    uint32_t pixelOf(uint32_t rgb) const;
    // The pixel as it lies in an image of the server (its byte order).
    uint32_t storedOf(uint32_t rgb) const {
        return swapBytes_ ? swapped(pixelOf(rgb)) : pixelOf(rgb);
    }
    int bitsPerPixel() const { return bitsPerPixel_; }
    int bytesPerPixel() const { return bitsPerPixel_ / 8; }
    // Whether pixel values are the framebuffer's own words, byte for byte.
    bool isFramebufferFormat() const { return identity_ && bitsPerPixel_ == 32 && !swapBytes_; }
    // The colours a program can draw: the default colour table.
    static const uint32_t* colours(size_t& count);

private:
    uint32_t swapped(uint32_t pixel) const;

    bool mappedColours_ = false;
    bool identity_ = false;
    int bitsPerPixel_ = 32;
    bool swapBytes_ = false;
    // TrueColor: for each channel the shift of its mask and its width.
    int shift_[3] = {16, 8, 0};
    int width_[3] = {8, 8, 8};
    // A colour map: the colours allocated and their cells.
    std::array<uint32_t, MAX_MAPPED> rgb_{};
    std::array<uint32_t, MAX_MAPPED> pixels_{};
    size_t mappedCount_ = 0;
};

}  // namespace platform::x11
