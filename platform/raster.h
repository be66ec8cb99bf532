// raster.h: the pel-exact figures of the presentation space.
//
// Every figure is aliased and deterministic: the same figure at the same
// points covers the same pels whatever the colour, and a line covers the same
// pels whichever end it is drawn from. This is what lets a program erase a
// figure by drawing it again in the background colour.
//
// Coordinates are framebuffer pels, y upward; the framebuffer's extent is the
// clip. Each operation returns the bounding box of the pels it wrote (right
// and top exclusive), or an empty rectangle (xLeft >= xRight) when none.
#pragma once

#include <cstdint>

#include "platform/framebuffer.h"
#include "platform/pm.h"
#include "platform/short_line.h"

namespace platform::raster {

// Any line from a to b by a walk along its major axis, clipped to the
// framebuffer: what drawLine does with the lines it has no table for.
RECTL drawWalkedLine(Framebuffer& fb, POINTL a, POINTL b, uint32_t rgb);
// Line from a to b, both ends included. Short lines inside the framebuffer
// take their steps from a table (short_line.h), the rest are walked.
inline RECTL drawLine(Framebuffer& fb, POINTL a, POINTL b, uint32_t rgb) {
    RECTL box;
    if (drawShortLine(fb, a, b, rgb, box)) return box;
    return drawWalkedLine(fb, a, b, rgb);
}
// The marker symbol centred on the point. Unknown symbols draw nothing.
RECTL drawMarker(Framebuffer& fb, POINTL centre, LONG symbol, uint32_t rgb);
// count characters of text in the built-in font, the point on the baseline at
// the start of the string. Characters outside printable ASCII draw a box.
RECTL drawString(Framebuffer& fb, POINTL start, const char* text, LONG count, uint32_t rgb);
RECTL setPel(Framebuffer& fb, POINTL p, uint32_t rgb);
// The rectangle, right and top exclusive. An inverted rectangle fills nothing.
RECTL fillRect(Framebuffer& fb, const RECTL& rect, uint32_t rgb);

// Marker symbols that drawMarker knows.
bool isKnownMarker(LONG symbol);
// The default colour table: false for an unknown index.
bool colourOf(LONG colourIndex, uint32_t& rgb);

}  // namespace platform::raster
