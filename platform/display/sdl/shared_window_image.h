// shared_window_image.h: the window's pels in memory shared with the X server.
//
// On a local X server with the MIT-SHM extension the client's framebuffer is
// an image whose memory the server reads directly: the core draws into it,
// and put() sends one XShmPutImage request per changed rectangle and waits
// for nothing. No pel is copied on the program's side, the requests leave
// with the flush before the next wait and nothing comes back, so a frame
// costs the program one wake-up. (SDL's window surface uses the same
// extension, but needs a copy into it and waits for the server's reply after
// every update: a second wake-up a frame, for the program and the server.)
//
// Not waiting means the server may read a rectangle after the program has
// drawn the next frame into the image. It then shows newer pels, never older
// ones; and whatever changed in that next frame is put again, so the window
// always comes to show what the image holds. Before memory is given up the
// server is waited for, since it must no longer read it.
//
// open() fails, and the caller presents through SDL instead, when the window
// is not on X11, the server lacks the extension, or the window's visual does
// not take the framebuffer's 0x00RRGGBB layout in 32-bit pels as it is.
// makeImage() fails when the server cannot attach the memory (a remote
// server).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::sdl {

class SharedWindowImage {
public:
    SharedWindowImage();
    ~SharedWindowImage();
    SharedWindowImage(const SharedWindowImage&) = delete;
    SharedWindowImage& operator=(const SharedWindowImage&) = delete;

    // Prepares to present into the window; false when this way is not open
    // to it (nothing is kept then).
    bool open(SDL_Window* window);
    // Waits for the server to let the memory go and frees everything.
    void close();
    bool isOpen() const { return x_ != nullptr; }

    // A new image of width x height pels, all black, which put() shows from
    // now on: its top row at the result, each row rowPels pels after the one
    // above. The image made before it stays until the next call, so that its
    // pels can still be copied. nullptr when the memory cannot be had.
    uint32_t* makeImage(int width, int height, ptrdiff_t& rowPels);
    // Frees the image made before the current one, once its pels are copied.
    void dropPrevious();
    // Shows rectangles of the image (image pels, y downward) in the window,
    // rowOffset rows lower than they lie in the image.
    void put(const SDL_Rect* rects, size_t count, int rowOffset);

private:
    // The Xlib side, kept out of this header (Xlib's macros would reach
    // every file that includes it).
    struct Connection;
    std::unique_ptr<Connection> x_;
};

}  // namespace platform::sdl
