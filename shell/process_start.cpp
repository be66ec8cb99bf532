// SPDX-License-Identifier: MIT
// Filling closed standard descriptors with /dev/null; SIGPIPE ignored.
#include "shell/process_start.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace shell {

bool startProcess(StandardStreams& closed) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
    bool* flags[3] = {&closed.inputClosed, &closed.outputClosed, &closed.errorClosed};
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        *flags[fd] = true;
        // The lowest free descriptor is taken: this one, as the lower ones
        // are open by now.
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            if (opened >= 0) close(opened);
            return false;
        }
    }
    return true;
}

}  // namespace shell
