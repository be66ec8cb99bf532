#include "platform/display/sdl/shared_window_image.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace platform::sdl {

struct SharedWindowImage::Connection {
    ::Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    SDL_Surface* surface = nullptr;
};

namespace {

// The framebuffer's pels as the server must take them: 0x00RRGGBB words in
// the host's byte order.
constexpr unsigned long RED_MASK = 0xFF0000;
constexpr unsigned long GREEN_MASK = 0x00FF00;
constexpr unsigned long BLUE_MASK = 0x0000FF;
constexpr int HOST_BYTE_ORDER = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;

// Set by the handler that stands in for Xlib's while the memory is attached:
// a server that cannot reach the memory answers with an error, which must not
// end the program.
bool attachRefused = false;

int noteAttachError(::Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

// SDL gives its windows a DirectColor visual where there is one, with a
// colormap of identity ramps: the pels then show as they are, as on TrueColor.
bool takesFramebufferPels(const Visual* visual, int depth) {
    return visual != nullptr && (visual->c_class == TrueColor || visual->c_class == DirectColor) &&
           (depth == 24 || depth == 32) && visual->red_mask == RED_MASK &&
           visual->green_mask == GREEN_MASK && visual->blue_mask == BLUE_MASK;
}

// Attaches the segment on the server's side; false when the server refuses.
bool attachOnServer(::Display* display, XShmSegmentInfo& segment) {
    XSync(display, False);
    attachRefused = false;
    auto* previous = XSetErrorHandler(noteAttachError);
    const Bool sent = XShmAttach(display, &segment);
    XSync(display, False);
    XSetErrorHandler(previous);
    return sent && !attachRefused;
}

}  // namespace

SharedWindowImage::SharedWindowImage() = default;

SharedWindowImage::~SharedWindowImage() {
    close();
}

bool SharedWindowImage::open(SDL_Window* window) {
    close();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
        return false;
    }
    ::Display* display = info.info.x11.display;
    if (!XShmQueryExtension(display)) return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) ||
        !takesFramebufferPels(attributes.visual, attributes.depth)) {
        return false;
    }
    x_ = std::make_unique<Connection>();
    x_->display = display;
    x_->window = info.info.x11.window;
    x_->visual = attributes.visual;
    x_->depth = attributes.depth;
    // No GraphicsExpose or NoExpose events: nothing should wake the program.
    XGCValues values{};
    values.graphics_exposures = False;
    x_->gc = XCreateGC(display, x_->window, GCGraphicsExposures, &values);
    return true;
}

void SharedWindowImage::close() {
    if (x_ == nullptr) return;
    freeImage();
    XFreeGC(x_->display, x_->gc);
    XFlush(x_->display);
    x_.reset();
}

void SharedWindowImage::freeImage() {
    if (x_->surface != nullptr) {
        SDL_FreeSurface(x_->surface);
        x_->surface = nullptr;
    }
    if (x_->image == nullptr) return;
    // The server may still be reading: it lets go before the memory does.
    XShmDetach(x_->display, &x_->segment);
    XSync(x_->display, False);
    shmdt(x_->segment.shmaddr);
    // The pels were the segment's, not Xlib's to free.
    x_->image->data = nullptr;
    XDestroyImage(x_->image);
    x_->image = nullptr;
    x_->segment = XShmSegmentInfo{};
}

SDL_Surface* SharedWindowImage::fit(int width, int height, bool& fresh) {
    fresh = false;
    if (x_ == nullptr) return nullptr;
    if (x_->image != nullptr && x_->image->width == width && x_->image->height == height) {
        return x_->surface;
    }
    freeImage();
    if (width <= 0 || height <= 0) return nullptr;

    XShmSegmentInfo& segment = x_->segment;
    XImage* image =
        XShmCreateImage(x_->display, x_->visual, static_cast<unsigned>(x_->depth), ZPixmap, nullptr,
                        &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr) return nullptr;
    if (image->bits_per_pixel != 32 || image->byte_order != HOST_BYTE_ORDER) {
        XDestroyImage(image);
        return nullptr;
    }
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
    // Readable and writable by this user only; the server attaches it read-only.
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(image);
        return nullptr;
    }
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return nullptr;
    }
    segment.readOnly = True;
    const bool attached = attachOnServer(x_->display, segment);
    // Both sides hold it now (or never will): it goes when the last lets go,
    // and nothing is left behind however the program ends.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(segment.shmaddr);
        XDestroyImage(image);
        segment = XShmSegmentInfo{};
        return nullptr;
    }
    image->data = segment.shmaddr;
    std::memset(image->data, 0, bytes);  // black
    x_->image = image;
    x_->surface = SDL_CreateRGBSurfaceWithFormatFrom(image->data, width, height, 32,
                                                     image->bytes_per_line, SDL_PIXELFORMAT_RGB888);
    if (x_->surface == nullptr) {
        freeImage();
        return nullptr;
    }
    fresh = true;
    return x_->surface;
}

void SharedWindowImage::put(const SDL_Rect* rects, size_t count) {
    if (x_ == nullptr || x_->image == nullptr) return;
    for (size_t i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        XShmPutImage(x_->display, x_->window, x_->gc, x_->image, r.x, r.y, r.x, r.y,
                     static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), False);
    }
}

void SharedWindowImage::putAll() {
    if (x_ == nullptr || x_->image == nullptr) return;
    const SDL_Rect whole{0, 0, x_->image->width, x_->image->height};
    put(&whole, 1);
}

}  // namespace platform::sdl
