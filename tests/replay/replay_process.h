// SPDX-License-Identifier: MIT
// replay_process.h: runs quorvel-replay as a child process for the tests,
// with the script on its standard input, and reads back what it wrote.
#pragma once

#include <string>
#include <vector>

namespace replay_test {

struct Run {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
    std::vector<std::string> outLines() const;
    std::vector<std::string> errLines() const;
};

// A fresh directory for one test's files, removed with its contents when
// the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

// Runs the tool with these arguments and the script as standard input.
// env: extra NAME=VALUE entries, and NAME alone to remove one.
Run runReplay(const std::vector<std::string>& args, const std::string& script,
              const std::vector<std::string>& env = {});

std::vector<std::string> splitLines(const std::string& text);
bool fileExists(const std::string& path);
std::string readFile(const std::string& path);

}  // namespace replay_test
