// SPDX-License-Identifier: MIT
#include "platform/display/wayland/swap_chain.h"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/display/wayland/buffer_copy.h"

namespace platform::wayland {

// Keeps a window's pels in several wl_shm buffers while the core draws at one fixed address,
// drawTop_. commitDraw hands out the drawn buffer and notes the frame's changes in the other
// buffers' missed lists. Before the next drawing, swapToFree picks a buffer the compositor does
// not hold, exchanges its pages with the shown one's and copies in what it missed. A missed list
// that runs out of room falls back to a coarser copy: from pels to rectangles, and from rectangles
// to the whole buffer.
void MissedRects::add(const Rect& rect) {
    if (whole) return;
    if (count == CAPACITY) {
        whole = true;
        return;
    }
    rects[count++] = rect;
}

void MissedRects::clear() {
    count = 0;
    whole = false;
}

// A null list means the written pels are not known. A list that is given must name every pel that
// changed, because swapToFree may copy these and nothing else. Once incomplete, the record stays
// so until clear().
void MissedPels::add(const WrittenPels* written) {
    if (!complete) return;
    if (written == nullptr || written->size() > entries.capacity() - entries.size()) {
        complete = false;
        return;
    }
    // Within the capacity: nothing is allocated.
    for (size_t i = 0; i < written->size(); ++i) entries.push_back(written->entry(i));
}

SwapChain::~SwapChain() {
    destroy();
}

void SwapChain::released(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->held = false;
}

bool SwapChain::create(wl_shm* shm, LONG width, LONG height, std::string& reason) {
    // Must come before bytes_ changes: destroy() unmaps the old buffers with their old length.
    destroy();
    shm_ = shm;
    width_ = width;
    height_ = height;
    // wl_shm cannot take an empty buffer: a client of no size shows one pel.
    bytes_ = static_cast<size_t>(std::max<LONG>(width, 1)) * std::max<LONG>(height, 1) * 4;
    // The pool's size is passed as an int32_t. 30000 x 20000 pels would need 2,400,000,000 bytes,
    // above the limit of 2,147,483,647.
    if (bytes_ > static_cast<size_t>(INT32_MAX)) {
        reason = "a window of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pels is more than wl_shm takes";
        return false;
    }
    if (!addBuffer(reason)) return false;
    draw_ = 0;
    drawTop_ = buffers_[0].top;
    buffers_[0].missed.clear();  // all black, as the core expects
    buffers_[0].missedPels.clear();
    swapOwed_ = false;
    return true;
}

bool SwapChain::addBuffer(std::string& reason) {
    Buffer& b = buffers_[count_];
    b = Buffer{};
    // First, so that when memory runs out (std::bad_alloc, which ends the
    // run) nothing else has been made.
    b.missedPels.entries.reserve(MissedPels::CAPACITY);
    OwnedDescriptor fd(memfd_create("quorvel-client", MFD_CLOEXEC));
    if (!fd || ftruncate(fd.get(), static_cast<off_t>(bytes_)) != 0) {
        reason = std::string("cannot make the window's pels: ") + std::strerror(errno);
        return false;
    }
    void* pels = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (pels == MAP_FAILED) {
        reason = std::string("cannot make the window's pels: ") + std::strerror(errno);
        return false;
    }
    b.fd = std::move(fd);
    b.top = static_cast<uint32_t*>(pels);
    wl_shm_pool* pool = wl_shm_create_pool(shm_, b.fd.get(), static_cast<int32_t>(bytes_));
    const int32_t w = std::max<LONG>(width_, 1);
    const int32_t h = std::max<LONG>(height_, 1);
    b.buffer = wl_shm_pool_create_buffer(pool, 0, w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, so the pool object is not needed any longer.
    wl_shm_pool_destroy(pool);
    static const wl_buffer_listener listener{released};
    // The listener is given the slot's address, so the Buffer must stay where it is until its
    // wl_buffer is destroyed.
    wl_buffer_add_listener(b.buffer, &listener, &b);
    b.missed = MissedRects{};  // a new buffer has seen nothing
    // Counted only when complete: after an earlier failure the slot stays outside count_ and the
    // next call resets it.
    ++count_;
    return true;
}

void SwapChain::destroy() {
    for (size_t i = 0; i < count_; ++i) {
        Buffer& b = buffers_[i];
        // The compositor keeps its own mapping of a buffer it still shows.
        if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
        if (b.top != nullptr) munmap(b.top, bytes_);
        b = Buffer{};  // closes its descriptor
    }
    count_ = 0;
    drawTop_ = nullptr;
    swapOwed_ = false;
}

// The drawn buffer gets no missed entry, as it holds the frame already. From here until swapToFree
// succeeds, drawTop_ still maps pels the compositor may be reading, so nothing may be drawn there.
wl_buffer* SwapChain::commitDraw(const Rect* rects, size_t count, const WrittenPels* written) {
    Buffer& shown = buffers_[draw_];
    for (size_t i = 0; i < count_; ++i) {
        if (i == draw_) continue;
        for (size_t r = 0; r < count; ++r) buffers_[i].missed.add(rects[r]);
        buffers_[i].missedPels.add(written);
    }
    shown.held = true;
    swapOwed_ = true;
    return shown.buffer;
}

// Only the mappings move; each wl_buffer still refers to the same memory file. With a at address A
// and b at B, b's pages end at A and a's at B, and swapping the two tops keeps each Buffer
// pointing at its own pages.
bool SwapChain::exchangePages(Buffer& a, Buffer& b) {
    // Through a reserved scratch range: a's pages there, b's to a's
    // address, then a's to b's.
    void* scratch = mmap(nullptr, bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (scratch == MAP_FAILED) return false;
    const int moves = MREMAP_MAYMOVE | MREMAP_FIXED;
    if (mremap(a.top, bytes_, bytes_, moves, scratch) == MAP_FAILED) {
        munmap(scratch, bytes_);
        return false;
    }
    if (mremap(b.top, bytes_, bytes_, moves, a.top) == MAP_FAILED) {
        mremap(scratch, bytes_, bytes_, moves, a.top);
        return false;
    }
    mremap(scratch, bytes_, bytes_, moves, b.top);
    uint32_t* aTop = a.top;
    a.top = b.top;
    b.top = aTop;
    return true;
}

// False with reason untouched means that all buffers are held and no more may be added, so the
// caller can try again after a release. False with reason set is a real failure. Without an owed
// swap, the call does nothing.
bool SwapChain::swapToFree(bool mayGrow, std::string& reason) {
    if (!swapOwed_) return true;
    size_t next = count_;
    for (size_t i = 0; i < count_; ++i) {
        if (i != draw_ && !buffers_[i].held) {
            next = i;
            break;
        }
    }
    if (next == count_) {
        if (!mayGrow || count_ == MAX_BUFFERS) return false;
        // The new buffer lands at the old count_, which is the value next already has.
        if (!addBuffer(reason)) return false;
    }
    Buffer& shown = buffers_[draw_];
    Buffer& free = buffers_[next];
    if (!exchangePages(shown, free)) {
        reason = std::string("cannot move the window's pels: ") + std::strerror(errno);
        return false;
    }
    // The free buffer's pages now lie at the drawing address; bring them up
    // to the frame just committed.
    const uint32_t* from = shown.top;
    // Tested first because the pel list covers only frames committed since it was last cleared; it
    // says nothing of a buffer that never held a full picture.
    if (free.missed.whole) {
        std::memcpy(drawTop_, from, bytes_);
    } else if (free.missedPels.complete) {
        copyPels(from, drawTop_, width_, height_, free.missedPels.entries.data(),
                 free.missedPels.entries.size());
    } else {
        for (size_t r = 0; r < free.missed.count; ++r)
            copyRect(from, drawTop_, width_, height_, free.missed.rects[r]);
    }
    free.missed.clear();
    free.missedPels.clear();
    draw_ = next;
    swapOwed_ = false;
    return true;
}

}  // namespace platform::wayland
