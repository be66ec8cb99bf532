// SPDX-License-Identifier: MIT
// gif_writer.h: an animated GIF of the client area, written frame by frame.
//
// The framebuffer's own pels are indices into the palette (palette.h), which
// is the GIF's colour map too, so they go into the picture as they are; lent
// pels are looked up in it, and a colour outside it takes the nearest entry.
// The picture's size is that of the first frame. A later frame of another
// size keeps its lower-left corner on the picture's (as a frame window keeps
// its client's lower-left corner when sized): what lies beyond is cut off,
// and what it does not cover is black.
//
// To keep the file small, a frame that equals the one before lengthens that
// one's delay, and each frame stores only the rectangle that changed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics/framebuffer.h"

struct GifFileType;

namespace replay {

class GifWriter {
public:
    // frameDelayCs: the time each frame stands, in hundredths of a second.
    explicit GifWriter(int frameDelayCs);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Writes to the stream, which stays owned by the caller and must stay
    // open until finish (or until a call has failed). The writer never
    // touches it after that, not even when it goes.
    void start(std::FILE* out);
    // False with a reason once writing has failed.
    bool addFrame(const platform::Framebuffer& fb, std::string& error);
    // Writes what is pending and the trailer. False when nothing could be
    // written or writing failed.
    bool finish(std::string& error);

    int frameCount() const { return frames_; }  // frames added

private:
    uint8_t indexOf(uint32_t rgb);
    void toIndices(const platform::Framebuffer& fb, std::vector<uint8_t>& out);
    bool openGif(std::string& error);
    bool writePending(std::string& error);
    bool fail(std::string& error, const char* what);
    void release();

    int frameDelayCs_;
    std::FILE* out_ = nullptr;
    GifFileType* gif_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
    bool failed_ = false;
    std::string failure_;

    // shown_: the picture as the frames written so far leave it; pending_:
    // the latest frame, not yet written, standing for pendingDelay_.
    std::vector<uint8_t> shown_;
    std::vector<uint8_t> pending_;
    std::vector<uint8_t> next_;
    bool havePending_ = false;
    bool haveShown_ = false;
    int pendingDelay_ = 0;
    std::vector<uint8_t> row_;
    uint32_t lastRgb_ = 0;
    uint8_t lastIndex_ = 0;
};

}  // namespace replay
