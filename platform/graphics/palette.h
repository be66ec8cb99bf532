// SPDX-License-Identifier: MIT
// palette.h: the colours the programs can draw, as the pels of a framebuffer
// of the core's own hold them.
//
// The default colour table has 18 slots but 17 distinct colours (the
// background is white again), so a pel of the core's own is one byte, an
// index into PALETTE; black, the background, is index 0. A colour travels
// down to the raster as a Colour, which has both forms, so that a figure
// writes whichever the framebuffer holds without looking anything up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr std::array<uint32_t, 17> PALETTE{
    0x000000, 0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xC0C0C0,
    0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC,
};

struct Colour {
    uint32_t rgb = 0;   // 0x00RRGGBB, as lent pels hold it
    uint8_t index = 0;  // into PALETTE, as the core's own pels hold it

    friend bool operator==(const Colour&, const Colour&) = default;
};

// The palette's index of a colour: false for one it does not hold.
constexpr bool paletteIndexOf(uint32_t rgb, uint8_t& index) {
    for (size_t i = 0; i < PALETTE.size(); ++i) {
        if (PALETTE[i] == (rgb & 0xFFFFFF)) {
            index = static_cast<uint8_t>(i);
            return true;
        }
    }
    return false;
}

// The index of the colour among count (at least one) that lies nearest rgb,
// by the sum of the squares of the channels' differences; the first of
// those as near.
constexpr size_t nearestColour(const uint32_t* colours, size_t count, uint32_t rgb) {
    auto distance = [](uint32_t a, uint32_t b) {
        int64_t sum = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int64_t d = int64_t{(a >> shift) & 0xFF} - int64_t{(b >> shift) & 0xFF};
            sum += d * d;
        }
        return sum;
    };
    size_t best = 0;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < count; ++i) {
        const int64_t d = distance(colours[i], rgb);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

constexpr Colour paletteColour(uint8_t index) {
    return Colour{PALETTE[index], index};
}

}  // namespace platform
