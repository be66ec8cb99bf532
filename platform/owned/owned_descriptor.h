// SPDX-License-Identifier: MIT
// owned_descriptor.h: a file descriptor with one owner, closed when the
// owner goes.
//
// The destructor closes without a word and leaves errno as it was, so that
// an error path can still name the reason it failed with. Where the close
// itself can fail in a way that matters (a file written and kept: some file
// systems report a failed write only there), call close() and look at its
// result first.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

class OwnedDescriptor {
public:
    OwnedDescriptor() = default;
    // Takes fd (a negative one is none).
    explicit OwnedDescriptor(int fd) : fd_(fd < 0 ? -1 : fd) {}
    ~OwnedDescriptor() { reset(); }

    OwnedDescriptor(OwnedDescriptor&& other) noexcept : fd_(other.release()) {}
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

    // The descriptor, or -1.
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    // Gives the descriptor up without closing it.
    int release() { return std::exchange(fd_, -1); }

    // Closes the one held, if any, keeping errno, and takes fd.
    void reset(int fd = -1) {
        const int old = std::exchange(fd_, fd < 0 ? -1 : fd);
        if (old >= 0) {
            const int saved = errno;
            ::close(old);
            errno = saved;
        }
    }

    // Closes it now: true when the close succeeded (or none was held);
    // otherwise errno says why. Either way nothing is held after.
    bool close() {
        const int old = std::exchange(fd_, -1);
        return old < 0 || ::close(old) == 0;
    }

private:
    int fd_ = -1;
};

}  // namespace platform
