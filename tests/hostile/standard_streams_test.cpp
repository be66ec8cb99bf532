// SPDX-License-Identifier: MIT
// Closed or broken standard streams: descriptors 0 to 2 are taken from the
// start (a closed output or error by a pipe nobody reads), so nothing the
// program opens lands on them, and the programs end with status 2 when they
// cannot open a window, whatever standard error is (closed, a pipe whose
// reader has gone), never by SIGPIPE.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "shell/process_start.h"
#include "tests/hostile/child_process.h"

namespace {

using hostile::ChildEnd;
using hostile::runInChild;

bool isOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

struct ClosedCase {
    const char* name;
    std::vector<int> closed;
};

TEST(StandardStreams, ClosedOnesAreTakenAndOpenOnesStayAsTheyWere) {
    const ClosedCase cases[] = {{"input", {0}},
                                {"output", {1}},
                                {"error", {2}},
                                {"all three", {0, 1, 2}},
                                {"output and error", {1, 2}},
                                {"none", {}}};
    for (const ClosedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChildEnd end = runInChild([&c] {
            // Standard error is the test's pipe, unless closed.
            for (int fd : c.closed) close(fd);
            shell::StandardStreams closed;
            if (!shell::startProcess(closed)) return 30;
            const bool noted[3] = {closed.inputClosed, closed.outputClosed, closed.errorClosed};
            for (int fd = 0; fd <= 2; ++fd) {
                if (!isOpen(fd)) return 10 + fd;
                bool wasClosed = false;
                for (int shut : c.closed) wasClosed = wasClosed || shut == fd;
                if (noted[fd] != wasClosed) return 40 + fd;
            }
            // A file opened now lands past them.
            int next = open("/dev/null", O_RDONLY);
            if (next < 3) return 20;
            // An open standard error is still the pipe; a closed one takes
            // nothing: a write there fails, and goes nowhere.
            const char said[] = "still here\n";
            const bool written = write(2, said, sizeof said - 1) >= 0;
            if (written == closed.errorClosed) return 21;
            if (!written && errno != EPIPE) return 22;
            return 0;
        });
        EXPECT_EQ(end.signal, 0);
        EXPECT_EQ(end.status, 0);
        bool errorClosed = false;
        for (int fd : c.closed) errorClosed = errorClosed || fd == 2;
        EXPECT_EQ(end.err, errorClosed ? "" : "still here\n");
    }
}

#if defined(QUORVEL_PROGRAMS)

std::vector<std::string> programs() {
    std::vector<std::string> out;
    std::stringstream paths(QUORVEL_PROGRAMS);
    for (std::string path; std::getline(paths, path, ':');) out.push_back(path);
    return out;
}

enum class ErrorStream { Pipe, Closed, PipeWithoutReader, AllClosed };

// The program, with no display to open a window on and standard error as
// asked.
ChildEnd runWithoutDisplay(const std::string& program, ErrorStream stream) {
    return runInChild([&] {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        signal(SIGPIPE, SIG_DFL);
        if (stream == ErrorStream::Closed) close(2);
        if (stream == ErrorStream::AllClosed) {
            close(0);
            close(1);
            close(2);
        }
        if (stream == ErrorStream::PipeWithoutReader) {
            int fds[2];
            if (pipe(fds) != 0) return 126;
            close(fds[0]);
            dup2(fds[1], 2);
            close(fds[1]);
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
}

TEST(StandardStreams, ProgramsWithoutAWindowEndWithStatusTwoWhateverStandardErrorIs) {
    for (const std::string& program : programs()) {
        SCOPED_TRACE(program);
        ChildEnd said = runWithoutDisplay(program, ErrorStream::Pipe);
        EXPECT_EQ(said.status, 2);
        ASSERT_EQ(said.errLines().size(), 1u) << said.err;
        const std::string name = program.substr(program.rfind('/') + 1);
        EXPECT_EQ(said.errLines()[0].rfind(name + ": cannot open a window: ", 0), 0u) << said.err;

        for (ErrorStream stream :
             {ErrorStream::Closed, ErrorStream::PipeWithoutReader, ErrorStream::AllClosed}) {
            SCOPED_TRACE(static_cast<int>(stream));
            ChildEnd end = runWithoutDisplay(program, stream);
            EXPECT_EQ(end.signal, 0);
            EXPECT_EQ(end.status, 2);
        }
    }
}

#endif

}  // namespace
