// SPDX-License-Identifier: MIT
// The window's visual (for the frame, the screen's) and the pixel format of
// its pels.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/display/x11/x11_display.h"

namespace platform::x11 {

// Settles how a colour becomes a pel of the window. chooseVisual looks the visual up among the
// screen's depths, finds how many bits a pel of that depth takes, and builds format_ from the
// colour masks for TrueColor, or through allocateColours for a visual with a colour map. It needs
// connection_ and screen_ set, and colormap_ is stored before allocateColours reads it. On failure
// both methods return false with the cause in reason.
bool X11Display::chooseVisual(xcb_visualid_t visualId, xcb_colormap_t colormap,
                              const std::string& what, std::string& reason) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_visualtype_t* visual = nullptr;
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen_); depths.rem > 0;
         xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(depths.data); v.rem > 0;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == visualId) {
                visual = v.data;
                // A visual doesn't carry its own depth; it is known only from the list the visual
                // was found in.
                depth_ = depths.data->depth;
            }
        }
    }
    if (visual == nullptr) {
        reason = what + " has no visual of the screen's";
        return false;
    }
    // Stays 0 when no pixmap format has this depth, and the check below then refuses it.
    int bitsPerPixel = 0;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0;
         xcb_format_next(&f)) {
        // Depth and storage size differ: a visual of depth 24 commonly takes 32 bits a pel, and
        // only the server's format list tells.
        if (f.data->depth == depth_) {
            bitsPerPixel = f.data->bits_per_pixel;
            scanlinePad_ = f.data->scanline_pad;
        }
    }
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32) {
        reason = "the X server's pels of depth " + std::to_string(depth_) + " take " +
                 std::to_string(bitsPerPixel) + " bits, which the window cannot draw";
        return false;
    }
    const bool hostLittle = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    const bool serverLittle = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // Pels are computed in the host's byte order, so they need swapping only when the server's
    // image order is the other one.
    const bool swap = hostLittle != serverLittle;
    visual_ = visual->visual_id;
    colormap_ = colormap;
    if (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
        format_ = PixelFormat::trueColor(visual->red_mask, visual->green_mask, visual->blue_mask,
                                         bitsPerPixel, swap);
        return true;
    }
    if (visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) {
        reason = what + " has a DirectColor visual, which cannot be drawn into";
        return false;
    }
    // What remains are the grey and colour-mapped classes, whose pel values only the server can
    // give.
    return allocateColours(bitsPerPixel, swap, reason);
}

// Sends every request before reading any reply, so the whole palette costs about one round trip
// instead of one per colour.
bool X11Display::allocateColours(int bitsPerPixel, bool swap, std::string& reason) {
    // A colour map: a cell for each colour a program can draw, shared with
    // other clients that ask for the same colour.
    size_t count = 0;
    const uint32_t* colours = PixelFormat::colours(count);
    // Keeps the index within cookies and pixels, which both hold MAX_MAPPED entries.
    count = std::min(count, PixelFormat::MAX_MAPPED);
    xcb_alloc_color_cookie_t cookies[PixelFormat::MAX_MAPPED];
    for (size_t i = 0; i < count; ++i) {
        const uint32_t rgb = colours[i];
        // X takes 16 bits a channel; multiplying by 0x101 repeats the byte, so 0x80 becomes 0x8080
        // and 0xFF becomes the full 0xFFFF.
        cookies[i] = xcb_alloc_color(connection_, colormap_,
                                     static_cast<uint16_t>(((rgb >> 16) & 0xFF) * 0x101),
                                     static_cast<uint16_t>(((rgb >> 8) & 0xFF) * 0x101),
                                     static_cast<uint16_t>((rgb & 0xFF) * 0x101));
    }
    uint32_t pixels[PixelFormat::MAX_MAPPED];
    bool allocated = true;
    uint32_t missing = 0;
    for (size_t i = 0; i < count; ++i) {
        xcb_generic_error_t* error = nullptr;
        const auto reply = mallocOwned(xcb_alloc_color_reply(connection_, cookies[i], &error));
        const auto refused = mallocOwned(error);
        if (reply == nullptr) {
            // Neither a reply nor an error means the connection itself failed, so waiting for the
            // other replies is pointless.
            if (refused == nullptr) {
                reason = "lost the connection to the X server";
                return false;
            }
            // Only the first refused colour is reported, but the loop goes on so that every
            // remaining reply is collected and freed.
            if (allocated) missing = colours[i];
            allocated = false;
            continue;
        }
        pixels[i] = reply->pixel;
    }
    // Checked before the table is used, since a refused colour leaves its entry in pixels unset.
    if (!allocated) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "cannot allocate the colour #%06X in the X server's colour map", missing);
        reason = line;
        return false;
    }
    format_ = PixelFormat::mapped(colours, pixels, count, bitsPerPixel, swap);
    return true;
}

}  // namespace platform::x11
