// SPDX-License-Identifier: MIT
// Filling closed standard descriptors with placeholders.
#include "tools/replay/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace replay {

namespace {

// The write end of a pipe whose read end is closed, as descriptor fd: a
// write there fails (EPIPE) instead of going anywhere.
bool holdOnDeadPipe(int fd) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    if (ends[1] != fd) {
        // Takes fd's place also when fd is the read end.
        bool moved = dup2(ends[1], fd) == fd;
        ::close(ends[1]);
        if (!moved) return false;
    }
    if (ends[0] != fd) ::close(ends[0]);
    return true;
}

}  // namespace

bool holdStandardStreams(StandardStreams& closed) {
    bool* flags[3] = {&closed.inputClosed, &closed.outputClosed, &closed.errorClosed};
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        *flags[fd] = true;
        if (fd > 0) {
            if (!holdOnDeadPipe(fd)) return false;
            continue;
        }
        // The lowest free descriptor is taken: this one.
        int opened = open("/dev/null", O_RDONLY);
        if (opened != fd) {
            if (opened >= 0) close(opened);
            return false;
        }
    }
    return true;
}

}  // namespace replay
