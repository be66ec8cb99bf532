// SPDX-License-Identifier: MIT
// Keeping descriptors 0 to 2 taken.
#include "shell/standard_streams.h"

#include <fcntl.h>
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

}  // namespace VARIANT_NS
