// SPDX-License-Identifier: MIT
#include "tests/hostile/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace hostile {

std::vector<std::string> ChildEnd::errLines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        // A last line without a newline still counts: "a\nb" gives a and b, while "a\n" gives only
        // a, since start then equals the size.
        if (end == std::string::npos) end = err.size();
        lines.push_back(err.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

ChildEnd runInChild(const std::function<int()>& body) {
    ChildEnd end;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return end;
    // Output still buffered at the fork would be copied into the child and appear twice if body
    // flushes it.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return end;
    if (pid == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], 2);
        close(pipeFds[1]);
        _exit(body());
    }
    // While the parent holds a write end, read never reports end of file.
    close(pipeFds[1]);
    char buffer[512];
    // Draining comes before waitpid, as a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) end.err.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

}  // namespace hostile
