// SPDX-License-Identifier: MIT
// Writing the animated GIF through giflib.
#include "tools/replay/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>

namespace replay {

namespace {

// Turns a series of framebuffers into an animated GIF, always holding the latest frame back. The
// first addFrame after start fixes the picture's size and writes the header; each later frame
// either lengthens the pending one, when its pels are equal, or pushes it out through
// writePending. finish writes the last pending frame and closes the GIF, so it needs at least one
// frame before it. The first failure is kept and reported again by later calls. The stream is
// borrowed: it is flushed here, never closed.
constexpr int MAX_DELAY_CS = 65535;  // the GIF's delay field is 16 bits

// Without a stream (once writing has failed, or the writer goes) nothing is
// written: the stream may be closed by then.
int writeToStream(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::FILE*>(gif->UserData);
    if (out == nullptr) return 0;
    // A count below length is how giflib learns that the write failed.
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(length), out));
}

// What giflib's error code means to the user; a failed write's own reason
// is the stream's, which the caller knows.
const char* reasonOf(int code) {
    return code == E_GIF_ERR_NOT_ENOUGH_MEM ? "out of memory" : "cannot write the GIF";
}

}  // namespace

// Black is the palette's index 0: it pads what a smaller frame leaves
// uncovered.
GifWriter::GifWriter(int frameDelayCs) : frameDelayCs_(frameDelayCs) {
    // Primes indexOf's one-entry cache with a true pair, so that its first comparison is already
    // valid.
    lastRgb_ = platform::PALETTE[0];
    lastIndex_ = 0;
}

GifWriter::~GifWriter() {
    release();
}

// Frees giflib's state without writing another byte.
void GifWriter::release() {
    // Null before the first frame, after finish and after a failure, so the destructor may follow
    // any of these.
    if (gif_ == nullptr) return;
    // Must come before the close: EGifCloseFile still writes the GIF's trailer, and the callback
    // drops it once UserData is null.
    gif_->UserData = nullptr;
    EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
}

// openGif passes this pointer to giflib at the first frame, so it must be set before then.
void GifWriter::start(std::FILE* out) {
    out_ = out;
}

// Remembers the last colour and its index, so a run of equal pels costs one palette search. The
// top byte takes no part in the match.
uint8_t GifWriter::indexOf(uint32_t rgb) {
    rgb &= 0xffffff;
    if (rgb == lastRgb_) return lastIndex_;
    const size_t best =
        platform::nearestColour(platform::PALETTE.data(), platform::PALETTE.size(), rgb);
    lastRgb_ = rgb;
    lastIndex_ = static_cast<uint8_t>(best);
    return lastIndex_;
}

// The frame in picture order (top row first), anchored at the lower-left.
void GifWriter::toIndices(const platform::Framebuffer& fb, std::vector<uint8_t>& out) {
    out.assign(static_cast<size_t>(width_) * height_, 0);
    int rows = std::min<int>(height_, fb.height);
    int cols = std::min<int>(width_, fb.width);
    for (int y = 0; y < rows; ++y) {
        // Row 0 of the framebuffer is the bottom one. With a height of 100 and a frame of 80 rows,
        // y = 0 goes to row 99 and y = 79 to row 20; rows 0 to 19 stay black. A larger frame loses
        // its top rows and right columns.
        uint8_t* dst = out.data() + static_cast<size_t>(height_ - 1 - y) * width_;
        // Lent pels are read as colours and need the search; the others are palette indices
        // already.
        if (fb.lent()) {
            for (int x = 0; x < cols; ++x) dst[x] = indexOf(fb.rgbAt(x, y));
        } else {
            std::copy_n(fb.indexRow(y), cols, dst);
        }
    }
}

// Callers work out the reason before the call, because release frees the gif_ whose Error field it
// comes from.
bool GifWriter::fail(std::string& error, const char* what) {
    if (!failed_) {
        failed_ = true;
        failure_ = what;
        release();
    }
    error = failure_;
    return false;
}

bool GifWriter::openGif(std::string& error) {
    int status = 0;
    gif_ = EGifOpen(out_, writeToStream, &status);
    if (gif_ == nullptr) return fail(error, reasonOf(status));
    // Selects GIF89a, the version that has the extensions used for looping and delays.
    EGifSetGifVersion(gif_, true);

    // A GIF colour table's size is a power of two: 17 colours would take 32 entries, the spare
    // ones black.
    int mapSize = 2;
    while (mapSize < static_cast<int>(platform::PALETTE.size())) mapSize *= 2;
    std::vector<GifColorType> colours(static_cast<size_t>(mapSize), GifColorType{0, 0, 0});
    for (size_t i = 0; i < platform::PALETTE.size(); ++i) {
        colours[i].Red = static_cast<GifByteType>(platform::PALETTE[i] >> 16);
        colours[i].Green = static_cast<GifByteType>(platform::PALETTE[i] >> 8);
        colours[i].Blue = static_cast<GifByteType>(platform::PALETTE[i]);
    }
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
    if (map == nullptr) return fail(error, "out of memory");
    int put = EGifPutScreenDesc(gif_, width_, height_, 8, 0, map);
    // giflib has made its own copy of the map, so this one is freed whether or not the call
    // succeeded.
    GifFreeMapObject(map);
    if (put != GIF_OK) return fail(error, reasonOf(gif_->Error));

    // Loop for ever.
    static const GifByteType LOOP[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif_, 3, LOOP) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK) {
        return fail(error, reasonOf(gif_->Error));
    }
    return true;
}

// Writes the pending frame as the rectangle in which it differs from what
// the picture shows.
bool GifWriter::writePending(std::string& error) {
    int left = 0, top = 0, right = width_, bottom = height_;
    if (haveShown_) {
        // Starts inside out, so the first differing pel sets every bound. Right and bottom are
        // exclusive: a single difference at x = 7, r = 3 gives 7..8 by 3..4, one pel.
        left = width_, top = height_, right = 0, bottom = 0;
        for (int r = 0; r < height_; ++r) {
            const uint8_t* a = pending_.data() + static_cast<size_t>(r) * width_;
            const uint8_t* b = shown_.data() + static_cast<size_t>(r) * width_;
            for (int x = 0; x < width_; ++x) {
                if (a[x] != b[x]) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, r);
                    bottom = std::max(bottom, r + 1);
                }
            }
        }
        if (left >= right) left = 0, top = 0, right = 1, bottom = 1;  // unchanged: one pel
    }

    GraphicsControlBlock control{};
    // Leaves the picture standing under the next image, without which writing only the changed
    // rectangle would not show the whole frame.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = pendingDelay_;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK ||
        EGifPutImageDesc(gif_, left, top, right - left, bottom - top, false, nullptr) != GIF_OK) {
        return fail(error, reasonOf(gif_->Error));
    }
    // EGifPutLine takes a pointer to pels it may alter, so each row is copied and pending_ stays
    // intact for shown_.
    row_.resize(static_cast<size_t>(right - left));
    for (int r = top; r < bottom; ++r) {
        const uint8_t* src = pending_.data() + static_cast<size_t>(r) * width_ + left;
        std::copy(src, src + (right - left), row_.begin());
        if (EGifPutLine(gif_, row_.data(), right - left) != GIF_OK) {
            return fail(error, reasonOf(gif_->Error));
        }
    }
    shown_ = pending_;
    haveShown_ = true;
    pendingDelay_ = 0;
    return true;
}

bool GifWriter::addFrame(const platform::Framebuffer& fb, std::string& error) {
    if (failed_) {
        error = failure_;  // once failed, the file is no GIF any more
        return false;
    }
    if (out_ == nullptr) return fail(error, "no output");
    if (gif_ == nullptr) {
        // The first frame's size holds for the whole GIF, and is at least 1 x 1 even for an empty
        // frame. Later frames are cropped or padded to it.
        width_ = std::max<int>(1, fb.width);
        height_ = std::max<int>(1, fb.height);
        if (!openGif(error)) return false;
    }
    ++frames_;
    toIndices(fb, next_);
    // Equal frames become one image with a longer delay. At 5 a frame, 13107 of them reach 65535
    // exactly; the next one starts a new image, which writePending reduces to one pel.
    if (havePending_ && next_ == pending_ && pendingDelay_ + frameDelayCs_ <= MAX_DELAY_CS) {
        pendingDelay_ += frameDelayCs_;
        return true;
    }
    if (havePending_ && !writePending(error)) return false;
    // Only after the old pending frame is written. The swap hands its buffer to next_, which
    // toIndices overwrites.
    pending_.swap(next_);
    havePending_ = true;
    pendingDelay_ = frameDelayCs_;
    return true;
}

bool GifWriter::finish(std::string& error) {
    if (failed_) {
        error = failure_;
        return false;
    }
    if (gif_ == nullptr) return fail(error, "no frame to write");
    if (havePending_ && !writePending(error)) return false;
    havePending_ = false;
    int status = 0;
    int closed = EGifCloseFile(gif_, &status);
    gif_ = nullptr;  // freed, whatever the result
    if (closed != GIF_OK) return fail(error, reasonOf(status));
    // fwrite may have left bytes in the stream's buffer, so a full disk may show only at this
    // flush.
    if (std::fflush(out_) != 0 || std::ferror(out_)) {
        return fail(error, "cannot write the GIF");
    }
    return true;
}

}  // namespace replay
