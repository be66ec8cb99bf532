// SPDX-License-Identifier: MIT
// A counted stream through fopencookie.
#include "tools/replay/output_stream.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace replay {

OutputStream::~OutputStream() {
    close(false);
}

std::FILE* OutputStream::open(platform::OwnedDescriptor fd, uint64_t limit) {
    fd_ = std::move(fd);
    limit_ = limit;
    cookie_io_functions_t io{};
    io.write = &OutputStream::write;
    io.close = &OutputStream::closeFd;
    file_ = fopencookie(this, "w", io);
    if (file_ == nullptr) fd_.reset();  // errno stays fopencookie's
    return file_;
}

void OutputStream::fail(int error) {
    if (failure_ == 0) failure_ = error != 0 ? error : EIO;
}

ssize_t OutputStream::write(void* cookie, const char* bytes, size_t size) {
    auto* self = static_cast<OutputStream*>(cookie);
    if (self->failure_ != 0) {
        errno = self->failure_;  // a failed output takes nothing more
        return -1;
    }
    if (size > self->limit_ - self->written_) {
        self->limitReached_ = true;
        self->fail(EFBIG);
        errno = EFBIG;
        return -1;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(self->fd_.get(), bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            self->fail(n < 0 ? errno : ENOSPC);
            errno = self->failure_;
            return -1;
        }
        done += static_cast<size_t>(n);
        self->written_ += static_cast<uint64_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int OutputStream::closeFd(void* cookie) {
    auto* self = static_cast<OutputStream*>(cookie);
    if (!self->fd_.close() && errno != EINTR) {
        self->fail(errno);
        return -1;
    }
    return 0;
}

bool OutputStream::close(bool sync) {
    if (file_ == nullptr) return failure_ == 0;
    if (std::fflush(file_) != 0) fail(errno);
    if (std::ferror(file_)) fail(EIO);
    // A new file is on the disk before it takes the old one's name; the
    // disk may say only now that it is full.
    if (sync && failure_ == 0 && fsync(fd_.get()) != 0) fail(errno);
    std::fclose(file_);
    file_ = nullptr;
    return failure_ == 0;
}

}  // namespace replay
