// shared_window_image.h: the window's pels in memory shared with the X server.
//
// On a local X server with the MIT-SHM extension the frame is presented from
// an image whose memory the server reads directly: put() sends one
// XShmPutImage request per changed rectangle and waits for nothing. The
// requests leave with the flush before the next wait and nothing comes back,
// so a frame costs the program one wake-up. (SDL's window surface uses the
// same extension but waits for the server's reply after every update: a
// second wake-up a frame, for the program and for the server.)
//
// Not waiting means the server may read a rectangle after the program has
// already drawn the next frame into the image. It then shows newer pels,
// never older ones; and whatever changed in that next frame is presented
// again by the next put(), so the window always comes to show what the image
// holds. Before the memory is given up (a new size, the end) the server is
// waited for, since it must no longer read it.
//
// open() fails, and the caller presents through SDL instead, when the window
// is not on X11, the server lacks the extension or cannot attach the memory
// (a remote server), or the window's visual does not take the framebuffer's
// 0x00RRGGBB layout in 32-bit pels as it is.
#pragma once

#include <SDL.h>

#include <cstddef>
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

    // The image as a surface of width x height pels, made anew (black) when
    // its size differs, which fresh then reports; nullptr when the memory
    // cannot be had, and the caller presents through SDL from then on.
    SDL_Surface* fit(int width, int height, bool& fresh);
    // Shows the rectangles of the image (y downward) in the window.
    void put(const SDL_Rect* rects, size_t count);
    // Shows the whole image.
    void putAll();

private:
    void freeImage();

    // The Xlib side, kept out of this header (Xlib's macros would reach
    // every file that includes it).
    struct Connection;
    std::unique_ptr<Connection> x_;
};

}  // namespace platform::sdl
