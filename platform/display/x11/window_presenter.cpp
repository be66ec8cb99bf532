// SPDX-License-Identifier: MIT
#include "platform/display/x11/window_presenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics/rect.h"
#include "platform/owned/malloc_owned.h"
#include "platform/time/system_clock.h"

namespace platform::x11 {

namespace {

// put() holds this much back from the request limit when it works out how many rows fit in a band.
constexpr size_t PUT_HEADER_BYTES = 24;

}  // namespace

WindowPresenter::WindowPresenter() = default;

// close() sends requests, so the connection must outlive the presenter or close() must be called
// before it is disconnected.
WindowPresenter::~WindowPresenter() {
    close();
}

// The connection is borrowed: close() frees what was made on it but does not disconnect it.
// Calling open() again first releases everything belonging to the previous window. The statistics
// are not reset and run on across windows.
void WindowPresenter::open(xcb_connection_t* connection, xcb_window_t window, uint8_t depth,
                           const PixelFormat& format, uint8_t scanlinePad, bool sharedMemory,
                           PresentPath path, size_t maxRequestBytes, bool blackBackground) {
    close();
    connection_ = connection;
    window_ = window;
    depth_ = depth;
    format_ = format;
    colours_.reset(format_);
    // The pad is a divisor in the stride sums, so zero is replaced by 32.
    scanlinePad_ = scanlinePad != 0 ? scanlinePad : 32;
    sharedMemory_ = sharedMemory && path != PresentPath::CorePuts;
    path_ = path;
    maxRequestBytes_ = maxRequestBytes;
    blackBackground_ = blackBackground;
    areas_.reserve(64);
    putGc_ = xcb_generate_id(connection_);
    // With graphics exposures off, drawing through this context brings no exposure events back.
    const uint32_t values[] = {0};
    xcb_create_gc(connection_, putGc_, window_, XCB_GC_GRAPHICS_EXPOSURES, values);
}

// A null connection_ marks the presenter as closed, which makes a second call harmless. The image
// and the contexts are released through the connection, so the pointer is cleared last.
void WindowPresenter::close() {
    if (connection_ == nullptr) return;
    freeImage();
    shadow_.reset(0, 0);
    for (xcb_gcontext_t& gc : gcs_) {
        if (gc != 0) xcb_free_gc(connection_, gc);
        // Zero makes gcFor() create the context anew after the next open(), when the connection
        // and the pixel values may be different.
        gc = 0;
    }
    if (putGc_ != 0) xcb_free_gc(connection_, putGc_);
    putGc_ = 0;
    connection_ = nullptr;
}

// segment_ is nonzero just while an image is attached on both sides, so this may be called at any
// time. The server has its own mapping, which the detach request ends; shmdt ends ours.
void WindowPresenter::freeImage() {
    if (segment_ == 0) return;
    xcb_shm_detach(connection_, segment_);
    shmdt(image_);
    segment_ = 0;
    image_ = nullptr;
}

bool WindowPresenter::makeImage() {
    const size_t rowBits =
        static_cast<size_t>(shadow_.width()) * static_cast<size_t>(format_.bitsPerPixel());
    const size_t stride = (rowBits + scanlinePad_ - 1) / scanlinePad_ * scanlinePad_ / 8;
    const size_t bytes = stride * static_cast<size_t>(shadow_.height());
    // Readable and writable by this user only; the server attaches it
    // read-only. Marked for removal once both sides hold it, so nothing is
    // left behind however the program ends.
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(connection_);
    const auto error = mallocOwned(
        xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment, id, 1)));
    shmctl(id, IPC_RMID, nullptr);
    if (error != nullptr || xcb_connection_has_error(connection_) != 0) {
        shmdt(address);
        return false;
    }
    segment_ = segment;
    image_ = static_cast<uint8_t*>(address);
    imageStride_ = stride;
    return true;
}

// Zero in gcs_ means not made yet. The foreground is fixed when the context is made, so a context
// is good for one colour table, until close().
xcb_gcontext_t WindowPresenter::gcFor(uint8_t colour) {
    if (gcs_[colour] != 0) return gcs_[colour];
    const xcb_gcontext_t gc = xcb_generate_id(connection_);
    // The values must stand in the order of their mask bits: foreground first, then graphics
    // exposures.
    const uint32_t values[] = {colours_.pixel(colour), 0};
    xcb_create_gc(connection_, gc, window_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    gcs_[colour] = gc;
    return gc;
}

void WindowPresenter::send(const Rect* areas, size_t count, size_t changed, int32_t rowOffset) {
    if (changed == 0) return;
    log_.group();
    // Measured with bench/run, points cost the program and the server less
    // than puts of the same changes in the frames these programs draw, the
    // first ones after a resize included: puts only when the log overflows.
    const bool usePoints =
        !log_.overflowed() && path_ != PresentPath::SharedPuts && path_ != PresentPath::CorePuts;
    if (usePoints) {
        for (const PointLog::Run& run : log_.runs()) {
            xcb_poly_point(connection_, XCB_COORD_MODE_ORIGIN, window_, gcFor(run.colour),
                           static_cast<uint32_t>(run.count), log_.points() + run.first);
            ++stats_.pointRequests;
            stats_.points += static_cast<int64_t>(run.count);
        }
        return;
    }
    if (count == 0) {
        // No rectangles came (the list of written pels told what changed),
        // and the log did not hold the changes, which a complete list never
        // overflows: the whole shadow all the same.
        put(Rect::ofSize(shadow_.width(), shadow_.height()), rowOffset);
        return;
    }
    for (size_t i = 0; i < count; ++i) put(areas[i], rowOffset);
}

void WindowPresenter::present(const Framebuffer& fb, const Rect* rects, size_t count,
                              int32_t windowHeight, bool resized) {
    if (connection_ == nullptr) return;
    ++stats_.presents;
    if (stats_.firstPresentNs == 0) stats_.firstPresentNs = systemMonotonicNs();
    const int32_t rowOffset = windowHeight - fb.height;
    const Rect all = Rect::ofSize(fb.width, fb.height);
    log_.clear();
    size_t changed = 0;
    if (resized || fb.width != shadow_.width() || fb.height != shadow_.height()) {
        // After a change of size the window's pels are unknown: the server
        // may have kept the old ones where the window's bit gravity says (a
        // window manager may set it) and cleared only the strips gained, and
        // a window of another client's may have any background. All of it
        // is made black, what the shadow says, with one request; what is lit
        // follows as below. No image of the whole window is ever staged (at
        // full screen 8 MB of shared memory).
        freeImage();
        shadow_.reset(fb.width, fb.height);
        rects = &all;
        count = 1;
        changed = findChangedPels(fb, rects, count, shadow_, rowOffset, log_);
        fillBlack(all, rowOffset);
    } else {
        changed = findChanges(fb, rects, count, shadow_, rowOffset, log_);
    }
    areas_.clear();
    for (size_t i = 0; i < count; ++i) areas_.push_back(rects[i].flipped(fb.height));
    send(areas_.data(), areas_.size(), changed, rowOffset);
}

void WindowPresenter::repair(const Rect& exposed, int32_t windowHeight) {
    if (connection_ == nullptr || shadow_.width() == 0) return;
    // The shadow lies at the window's bottom rows.
    const int32_t rowOffset = windowHeight - shadow_.height();
    const Rect area =
        Rect{exposed.left, exposed.bottom - rowOffset, exposed.right, exposed.top - rowOffset}
            .clipped(shadow_.width(), shadow_.height());
    if (area.empty()) return;
    if (!blackBackground_) fillBlack(area, rowOffset);
    log_.clear();
    const size_t lit =
        findLitPels(shadow_, area.left, area.bottom, area.width(), area.height(), rowOffset, log_);
    send(&area, 1, lit, rowOffset);
}

void WindowPresenter::fillBlack(const Rect& area, int32_t rowOffset) {
    if (area.empty()) return;
    const xcb_rectangle_t rect{
        static_cast<int16_t>(area.left), static_cast<int16_t>(area.bottom + rowOffset),
        static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height())};
    xcb_poly_fill_rectangle(connection_, window_, gcFor(0), 1, &rect);
}

void WindowPresenter::put(const Rect& area, int32_t rowOffset) {
    if (area.empty()) return;
    ++stats_.puts;
    stats_.putPels += int64_t{area.width()} * area.height();
    const int pelBytes = format_.bytesPerPixel();
    if (sharedMemory_ && image_ == nullptr && !makeImage()) {
        // A remote server, or one that may not read our memory: the
        // connection carries the pels from now on.
        sharedMemory_ = false;
    }
    if (image_ != nullptr) {
        stagePels(shadow_, colours_, area.left, area.bottom, area.width(), area.height(), pelBytes,
                  image_ + static_cast<size_t>(area.bottom) * imageStride_ +
                      static_cast<size_t>(area.left) * static_cast<size_t>(pelBytes),
                  imageStride_);
        xcb_shm_put_image(connection_, window_, putGc_, static_cast<uint16_t>(shadow_.width()),
                          static_cast<uint16_t>(shadow_.height()), static_cast<uint16_t>(area.left),
                          static_cast<uint16_t>(area.bottom), static_cast<uint16_t>(area.width()),
                          static_cast<uint16_t>(area.height()), static_cast<int16_t>(area.left),
                          static_cast<int16_t>(area.bottom + rowOffset), depth_,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
        return;
    }
    // Through the connection: the rows of the rectangle, padded as the
    // server pads them, in bands that fit a request.
    const size_t rowBits = static_cast<size_t>(area.width()) * static_cast<size_t>(pelBytes) * 8;
    const size_t rowBytes = (rowBits + scanlinePad_ - 1) / scanlinePad_ * scanlinePad_ / 8;
    const size_t room =
        maxRequestBytes_ > PUT_HEADER_BYTES ? maxRequestBytes_ - PUT_HEADER_BYTES : 0;
    const LONG bandRows = static_cast<LONG>(std::clamp<size_t>(room / rowBytes, 1, 256));
    const LONG rows = std::min(bandRows, area.height());
    if (band_.size() < rowBytes * static_cast<size_t>(rows))
        band_.resize(rowBytes * static_cast<size_t>(rows));
    for (LONG first = 0; first < area.height(); first += bandRows) {
        const LONG n = std::min(bandRows, area.height() - first);
        stagePels(shadow_, colours_, area.left, area.bottom + first, area.width(), n, pelBytes,
                  band_.data(), rowBytes);
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, putGc_,
                      static_cast<uint16_t>(area.width()), static_cast<uint16_t>(n),
                      static_cast<int16_t>(area.left),
                      static_cast<int16_t>(area.bottom + first + rowOffset), 0, depth_,
                      static_cast<uint32_t>(rowBytes * static_cast<size_t>(n)), band_.data());
    }
}

}  // namespace platform::x11
