// SPDX-License-Identifier: MIT
// Filling closed standard descriptors with placeholders; SIGPIPE ignored.
#include "shell/process_start.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/owned/owned_descriptor.h"

namespace shell {

namespace {

// The write end of a pipe whose read end is closed, as descriptor fd: a
// write there fails (EPIPE) instead of going anywhere.
bool holdOnDeadPipe(int fd) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    // Either end may have been given fd, the lowest free descriptor: that
    // one is not closed here.
    platform::OwnedDescriptor readEnd(ends[0] == fd ? -1 : ends[0]);
    platform::OwnedDescriptor writeEnd(ends[1] == fd ? -1 : ends[1]);
    // Takes fd's place also when fd is the read end.
    return !writeEnd || dup2(writeEnd.get(), fd) == fd;
}

}  // namespace

bool startProcess(StandardStreams& closed) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
    bool* flags[3] = {&closed.inputClosed, &closed.outputClosed, &closed.errorClosed};
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        *flags[fd] = true;
        if (fd > 0) {
            if (!holdOnDeadPipe(fd)) return false;
            continue;
        }
        // The lowest free descriptor is taken: this one.
        platform::OwnedDescriptor opened(open("/dev/null", O_RDONLY));
        if (opened.get() != fd) return false;
        opened.release();  // standard input now, for the whole run
    }
    return true;
}

}  // namespace shell
