// SPDX-License-Identifier: MIT
// The standard streams on a POSIX system: descriptors 0 to 2 kept taken, and
// no signal for a reader that has gone.
#include "shell/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace VARIANT_NS {

void keepStandardStreamsOpen() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        // open() takes the lowest free descriptor, which is this one. If even
        // /dev/null cannot be opened, nothing better can be done.
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != -1 && opened != fd) close(opened);
    }
}

void ignoreBrokenPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace VARIANT_NS
