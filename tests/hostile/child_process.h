// SPDX-License-Identifier: MIT
// child_process.h: runs a piece of a test in a child process of its own and
// reports how it ended and what it wrote on standard error.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hostile {

struct ChildEnd {
    int status = -1;  // exit status, or -1 when a signal ended it
    int signal = 0;   // the signal that ended it, or 0
    std::string err;  // what it wrote on standard error

    std::vector<std::string> errLines() const;
};

// Forks; the child runs body, whose result becomes its exit status (with
// _exit, so nothing of the test runner's runs after it).
ChildEnd runInChild(const std::function<int()>& body);

}  // namespace hostile
