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

// Whether a server asked in this process has answered.
bool answered = false;

// "500 ms", "5 s".
std::string inWords(int64_t ns) {
    if (ns % 1'000'000'000 == 0) return std::to_string(ns / 1'000'000'000) + " s";
    return std::to_string(ns / 1'000'000) + " ms";
}

// In the child: connects, and writes "y", or "n" and the reason.
[[noreturn]] void answerFromChild(int out, int64_t withinNs) {
    // A close signal ends it as any process; if the parent is gone before
    // ending it, its own alarm does.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGALRM, SIG_DFL);
    alarm(static_cast<unsigned>(withinNs / 1'000'000'000) + 2);
    int screen = 0;
    std::string reason;
    xcb_connection_t* connection = connectToServer(screen, reason);
    const std::string said = connection != nullptr ? "y" : "n" + reason;
    const ssize_t ignored = write(out, said.data(), said.size());
    static_cast<void>(ignored);
    _exit(0);
}

}  // namespace

ServerAnswer askServer(int64_t withinNs, CloseSignals signals, std::string& whyNot) {
    if (answered) return ServerAnswer::Yes;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        whyNot = std::string("cannot ask the X server: ") + std::strerror(errno);
        return ServerAnswer::Unasked;
    }
    OwnedDescriptor answer(ends[0]);
    OwnedDescriptor writeEnd(ends[1]);
    const pid_t child = fork();
    if (child < 0) {
        whyNot = std::string("cannot ask the X server: ") + std::strerror(errno);
        return ServerAnswer::Unasked;
    }
    if (child == 0) {
        answer.reset();
        answerFromChild(writeEnd.get(), withinNs);
    }
    writeEnd.reset();
    std::string said;
    const int64_t deadline = systemMonotonicNs() + withinNs;
    for (;;) {
        pollfd in{answer.get(), POLLIN, 0};
        if (waitReady(&in, 1, deadline, signals) <= 0) break;
        char text[512];
        const ssize_t n = read(answer.get(), text, sizeof text);
        if (n <= 0) break;
        said.append(text, static_cast<size_t>(n));
    }
    answer.reset();
    if (said.empty()) kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (said == "y") {
        answered = true;
        return ServerAnswer::Yes;
    }
    const char* name = std::getenv("DISPLAY");
    const std::string server = "the X server at " + printable(name != nullptr ? name : "");
    if (!said.empty()) {
        whyNot = said.substr(1);
    } else if (signals == CloseSignals::Wake && closeSignalPending()) {
        whyNot = "a close signal came before " + server + " answered";
    } else {
        whyNot = server + " did not answer within " + inWords(withinNs);
    }
    return ServerAnswer::No;
}

}  // namespace platform::x11
