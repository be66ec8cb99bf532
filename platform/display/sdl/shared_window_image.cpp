#include "platform/display/sdl/shared_window_image.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform::sdl {

// One image and the segment of shared memory that holds its pels.
// The image keeps the segment's address (XShmCreateImage notes it), so the
// segment lives apart from the image's other bookkeeping, which moves.
struct SharedImage {
    XImage* image = nullptr;
    std::unique_ptr<XShmSegmentInfo> segment;
};

struct SharedWindowImage::Connection {
    ::Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    SharedImage current;   // what put() shows
    SharedImage previous;  // kept until the next image, for its pels to be copied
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

// Frees the image once the server has let its memory go.
void freeImage(::Display* display, SharedImage& shared) {
    if (shared.image == nullptr) return;
    XShmDetach(display, shared.segment.get());
    XSync(display, False);
    shmdt(shared.segment->shmaddr);
    // The pels were the segment's, not Xlib's to free.
    shared.image->data = nullptr;
    XDestroyImage(shared.image);
    shared = SharedImage{};
}

// A black image of width x height pels in a fresh segment that the server
// has attached; none when it cannot be had.
SharedImage makeSharedImage(::Display* display, Visual* visual, int depth, int width, int height) {
    SharedImage shared;
    shared.segment = std::make_unique<XShmSegmentInfo>();
    XShmSegmentInfo& segment = *shared.segment;
    XImage* image =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr) return SharedImage{};
    if (image->bits_per_pixel != 32 || image->byte_order != HOST_BYTE_ORDER ||
        image->bytes_per_line % 4 != 0) {
        XDestroyImage(image);
        return SharedImage{};
    }
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
    // Readable and writable by this user only; the server attaches it read-only.
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(image);
        return SharedImage{};
    }
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return SharedImage{};
    }
    segment.readOnly = True;
    const bool attached = attachOnServer(display, segment);
    // Both sides hold it now (or never will): it goes when the last lets go,
    // and nothing is left behind however the program ends.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(segment.shmaddr);
        XDestroyImage(image);
        return SharedImage{};
    }
    // Fresh shared memory is zero: black.
    image->data = segment.shmaddr;
    shared.image = image;
    return shared;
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
    freeImage(x_->display, x_->previous);
    freeImage(x_->display, x_->current);
    XFreeGC(x_->display, x_->gc);
    XFlush(x_->display);
    x_.reset();
}

uint32_t* SharedWindowImage::makeImage(int width, int height, ptrdiff_t& rowPels) {
    if (x_ == nullptr || width <= 0 || height <= 0) return nullptr;
    SharedImage made = makeSharedImage(x_->display, x_->visual, x_->depth, width, height);
    if (made.image == nullptr) return nullptr;
    freeImage(x_->display, x_->previous);
    x_->previous = std::move(x_->current);
    x_->current = std::move(made);
    rowPels = x_->current.image->bytes_per_line / 4;
    return reinterpret_cast<uint32_t*>(x_->current.image->data);
}

void SharedWindowImage::dropPrevious() {
    if (x_ != nullptr) freeImage(x_->display, x_->previous);
}

void SharedWindowImage::put(const SDL_Rect* rects, size_t count, int rowOffset) {
    if (x_ == nullptr || x_->current.image == nullptr) return;
    for (size_t i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        XShmPutImage(x_->display, x_->window, x_->gc, x_->current.image, r.x, r.y, r.x,
                     r.y + rowOffset, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h),
                     False);
    }
}

}  // namespace platform::sdl
