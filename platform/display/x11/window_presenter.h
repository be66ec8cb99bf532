// SPDX-License-Identifier: MIT
// window_presenter.h: the framebuffer's changes onto the X window.
//
// Each presentation compares the framebuffer with the shadow of what the
// window shows (changed_pels.h) at the pels written since the last one, or
// inside the changed rectangles when the framebuffer's list of them is not
// complete, and sends the pels that differ: as one PolyPoint request per colour, through a
// graphics context per colour made once, when the log of changed pels holds
// them; else the rectangles are put whole.
// A put goes through an image shared with the server (MIT-SHM) when it will
// attach one, and then sends only the rectangle's place; otherwise (a remote
// server, or one without the extension) the rectangle's pels go through the
// connection (core PutImage), in bands that fit a request. The image is made
// at the first put: a frame of a few hundred pels never touches it.
//
// Where the server has cleared the window (an exposure) it shows black, the
// window's background: the shadow is black there too, and what is not black
// is sent again in the same way, points or puts, at once. A window of
// another client's may have any background, or none: there the cleared part
// is first made black with one fill request, and what is lit follows in the
// same way. After a change of size the whole window is made black so first:
// what it shows then is unknown (the server keeps the old pels where the
// window's bit gravity says, and clears only the strips gained).
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/display/x11/changed_pels.h"
#include "platform/display/x11/pixel_format.h"
#include "platform/graphics/framebuffer.h"

namespace platform::x11 {

enum class PresentPath {
    Automatic,   // points whenever the log holds the changes, else puts
    SharedPuts,  // always rectangles, through shared memory where it can
    CorePuts,    // always rectangles, through the connection
};

struct PresentStats {
    int64_t presents = 0;
    int64_t pointRequests = 0;
    int64_t points = 0;
    int64_t puts = 0;     // put requests
    int64_t putPels = 0;  // pels in them
    int64_t firstPresentNs = 0;
};

class WindowPresenter {
public:
    // The written pels a presentation looks at (Display::writtenPelsWanted):
    // a frame of quorvel-dots writes about 700 pels, one of quorvel-labels'
    // alternate mode about 1,250; a larger one, such as the first paint,
    // falls back to the rectangles.
    static constexpr size_t WRITTEN_PELS = 2048;
    static_assert(WRITTEN_PELS <= PointLog::MAX_POINTS, "the changes of a complete list fit");

    WindowPresenter();
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // blackBackground: the server clears the window to black.
    void open(xcb_connection_t* connection, xcb_window_t window, uint8_t depth,
              const PixelFormat& format, uint8_t scanlinePad, bool sharedMemory, PresentPath path,
              size_t maxRequestBytes, bool blackBackground);
    void close();

    // Shows the changed rectangles; none (count 0) while the framebuffer's
    // list of written pels is complete, which then tells what changed.
    // windowHeight: the window's height in pels;
    // resized: the window changed size since the last presentation.
    void present(const Framebuffer& fb, const Rect* rects, size_t count, int32_t windowHeight,
                 bool resized);
    // Puts an exposed part of the window (window pels, rows from the top) again.
    void repair(const Rect& exposed, int32_t windowHeight);

    // Whether puts go through shared memory (until the server refuses it).
    bool usesSharedMemory() const { return sharedMemory_; }
    const PresentStats& stats() const { return stats_; }

private:
    bool makeImage();
    void freeImage();
    // Sends the log as points, or else puts the rectangles (shadow pels,
    // rows from the top), whichever the path and the costs choose.
    void send(const Rect* areas, size_t count, size_t changed, int32_t rowOffset);
    // Puts a rectangle of the shadow (shadow pels, rows from the top).
    void put(const Rect& area, int32_t rowOffset);
    // Makes a rectangle of the window black (shadow pels, rows from the top).
    void fillBlack(const Rect& area, int32_t rowOffset);
    xcb_gcontext_t gcFor(uint8_t colour);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    uint8_t depth_ = 0;
    PixelFormat format_;
    uint8_t scanlinePad_ = 32;
    bool sharedMemory_ = false;
    PresentPath path_ = PresentPath::Automatic;
    size_t maxRequestBytes_ = 0;
    bool blackBackground_ = true;

    ColourTable colours_;
    Shadow shadow_;
    PointLog log_;
    std::vector<Rect> areas_;  // the changed rectangles, rows from the top
    // The shared image of the shadow's size, once a put has needed it.
    xcb_shm_seg_t segment_ = 0;
    uint8_t* image_ = nullptr;
    size_t imageStride_ = 0;
    std::vector<uint8_t> band_;  // a core put's rows
    xcb_gcontext_t putGc_ = 0;
    std::array<xcb_gcontext_t, ColourTable::CAPACITY> gcs_{};  // made at first use
    PresentStats stats_;
};

}  // namespace platform::x11
