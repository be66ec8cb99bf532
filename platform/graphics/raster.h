// SPDX-License-Identifier: MIT
// raster.h: the pel-exact figures of the presentation space.
//
// Every figure is aliased and deterministic: the same figure at the same
// points covers the same pels whatever the colour, and a line covers the same
// pels whichever end it is drawn from. This is what lets a program erase a
// figure by drawing it again in the background colour.
//
// Coordinates are framebuffer pels, y upward; the framebuffer's extent is the
// clip. Each operation returns the bounding box of the pels it wrote (right
// and top exclusive), or an empty rectangle when none,
// and notes each pel it writes in the framebuffer's written pels (a fill,
// which writes whole rows, marks the list incomplete).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/palette.h"
#include "platform/graphics/rect.h"
#include "platform/pm.h"

namespace platform::raster {

// Line from a to b, both ends included, by a walk along its major axis
// over the part that lies inside the framebuffer.
Rect drawLine(Framebuffer& fb, POINTL a, POINTL b, Colour colour);
// The marker symbol centred on the point. Unknown symbols draw nothing.
Rect drawMarker(Framebuffer& fb, POINTL centre, LONG symbol, Colour colour);
// count characters of text in the built-in font, the point on the baseline at
// the start of the string. Characters outside printable ASCII draw a box.
Rect drawString(Framebuffer& fb, POINTL start, const char* text, LONG count, Colour colour);
Rect setPel(Framebuffer& fb, POINTL p, Colour colour);
// The rectangle, right and top exclusive. An inverted rectangle fills nothing.
Rect fillRect(Framebuffer& fb, const Rect& rect, Colour colour);

// Marker symbols that drawMarker knows.
bool isKnownMarker(LONG symbol);
// The default colour table, indices CLR_WHITE (-2) to 15: the eight full
// colours, a light neutral grey, and the darker shades of the rest.
inline constexpr std::array<uint32_t, 18> DEFAULT_COLOURS{
    0xFFFFFF,  // CLR_WHITE
    0x000000,  // CLR_BLACK
    0xFFFFFF,  // CLR_BACKGROUND
    0x0000FF,  // CLR_BLUE
    0xFF0000,  // CLR_RED
    0xFF00FF,  // CLR_PINK
    0x00FF00,  // CLR_GREEN
    0x00FFFF,  // CLR_CYAN
    0xFFFF00,  // CLR_YELLOW
    0xC0C0C0,  // CLR_NEUTRAL
    0x808080,  // 8: dark grey
    0x000080,  // 9: dark blue
    0x800000,  // 10: dark red
    0x800080,  // 11: dark pink
    0x008000,  // 12: dark green
    0x008080,  // 13: dark cyan
    0x808000,  // 14: brown
    0xCCCCCC,  // 15: pale grey
};

// The colour of an index of the default colour table: false for an unknown
// index.
inline bool colourOf(LONG colourIndex, uint32_t& rgb) {
    const ULONG slot = static_cast<ULONG>(colourIndex - CLR_WHITE);
    if (slot >= DEFAULT_COLOURS.size()) return false;
    rgb = DEFAULT_COLOURS[slot];
    return true;
}

// Every colour of the table has its place in the palette.
static_assert([] {
    for (uint32_t rgb : DEFAULT_COLOURS) {
        uint8_t index = 0;
        if (!paletteIndexOf(rgb, index)) return false;
    }
    return true;
}());

// The table's colours with their places in the palette, found when the
// program is built rather than at every change of colour.
inline constexpr std::array<Colour, DEFAULT_COLOURS.size()> DEFAULT_PALETTE_COLOURS = [] {
    std::array<Colour, DEFAULT_COLOURS.size()> colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i].rgb = DEFAULT_COLOURS[i];
        paletteIndexOf(DEFAULT_COLOURS[i], colours[i].index);
    }
    return colours;
}();

// The same with the colour's place in the palette.
inline bool colourOf(LONG colourIndex, Colour& colour) {
    const ULONG slot = static_cast<ULONG>(colourIndex - CLR_WHITE);
    if (slot >= DEFAULT_PALETTE_COLOURS.size()) return false;
    colour = DEFAULT_PALETTE_COLOURS[slot];
    return true;
}

}  // namespace platform::raster
