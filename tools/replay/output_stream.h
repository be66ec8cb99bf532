// SPDX-License-Identifier: MIT
// output_stream.h: a stdio stream on a descriptor that keeps why its first
// write failed, and refuses to grow past a limit.
//
// A stream's own error flag says only that something failed; by the time it
// is seen, errno has long been overwritten (close() then reports EIO for
// a disk that was full). Each write here is counted and its first failure
// kept, whichever writer (the trace, giflib, libpng) made it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/owned/owned_descriptor.h"

namespace replay {

class OutputStream {
public:
    OutputStream() = default;
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    // Takes the descriptor: the stream writes to it and closes it. nullptr
    // (the descriptor closed, errno set) when no stream could be made.
    std::FILE* open(platform::OwnedDescriptor fd, uint64_t limit);
    // Flushes, syncs to the disk when asked, and closes. False when any
    // write, the sync or the close failed: failure() says why.
    bool close(bool sync);

    std::FILE* file() const { return file_; }
    // The errno of the first failure, 0 when none; EFBIG once the limit is
    // reached, when limitReached() is also true.
    int failure() const { return failure_; }
    bool limitReached() const { return limitReached_; }

private:
    static ssize_t write(void* cookie, const char* bytes, size_t size);
    static int closeFd(void* cookie);
    void fail(int error);

    std::FILE* file_ = nullptr;
    platform::OwnedDescriptor fd_;
    uint64_t limit_ = 0;
    uint64_t written_ = 0;
    int failure_ = 0;
    bool limitReached_ = false;
};

}  // namespace replay
