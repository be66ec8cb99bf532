// SPDX-License-Identifier: MIT
// Asking whether the X server answers, in a bounded time: the connection
// is tried in a child process, so that a server that never answers costs
// the wait and no more.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display/posix/ready_wait.h"
#include "platform/display/x11/x11_connection.h"
#include "platform/owned/owned_descriptor.h"
#include "platform/text/printable.h"
#include "platform/time/system_clock.h"

namespace platform::x11 {

namespace {

// In the child: connects, and writes "y", or "n" and the reason.
[[noreturn]] void answerFromChild(int out) {
    // A close signal ends it as any process; if the parent is gone before
    // ending it, its own alarm does.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGALRM, SIG_DFL);
    alarm(2);
    int screen = 0;
    std::string reason;
    xcb_connection_t* connection = connectToServer(screen, reason);
    const std::string said = connection != nullptr ? "y" : "n" + reason;
    const ssize_t ignored = write(out, said.data(), said.size());
    static_cast<void>(ignored);
    _exit(0);
}

}  // namespace

bool serverAnswers(std::string& whyNot) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        whyNot = std::string("cannot ask the X server: ") + std::strerror(errno);
        return false;
    }
    OwnedDescriptor answer(ends[0]);
    OwnedDescriptor writeEnd(ends[1]);
    const pid_t child = fork();
    if (child < 0) {
        whyNot = std::string("cannot ask the X server: ") + std::strerror(errno);
        return false;
    }
    if (child == 0) {
        answer.reset();
        answerFromChild(writeEnd.get());
    }
    writeEnd.reset();
    std::string said;
    const int64_t deadline = systemMonotonicNs() + SERVER_ANSWER_NS;
    for (;;) {
        pollfd in{answer.get(), POLLIN, 0};
        if (waitReady(&in, 1, deadline, CloseSignals::Hold) <= 0) break;
        char text[512];
        const ssize_t n = read(answer.get(), text, sizeof text);
        if (n <= 0) break;
        said.append(text, static_cast<size_t>(n));
    }
    answer.reset();
    if (said.empty()) kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (said == "y") return true;
    if (!said.empty()) {
        whyNot = said.substr(1);
    } else {
        const char* name = std::getenv("DISPLAY");
        whyNot = "the X server at " + printable(name != nullptr ? name : "") +
                 " did not answer within " + std::to_string(SERVER_ANSWER_NS / 1'000'000) + " ms";
    }
    return false;
}

}  // namespace platform::x11
