// SPDX-License-Identifier: MIT
// Running quorvel-replay as a child process.
#include "tests/replay/replay_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Runs the replay program through posix_spawn with its three standard streams tied to files, then
// reads the output files back into a Run once the child has ended. With files in place of pipes,
// the parent can wait first and read afterwards without a full pipe stalling the child. The files
// live in a ScratchDir local to the call, so their text has to be in the Run before the function
// returns.
extern char** environ;

namespace replay_test {

// A closing newline adds no empty line, but blank lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> Run::outLines() const {
    return splitLines(out);
}
std::vector<std::string> Run::errLines() const {
    return splitLines(err);
}

ScratchDir::ScratchDir() {
    std::string pattern = std::filesystem::temp_directory_path() / "quorvel-replay-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = buffer.data();
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Run runReplay(const std::vector<std::string>& args, const std::string& script,
              const std::vector<std::string>& env) {
    ScratchDir io;
    std::string in = io.path("stdin"), out = io.path("stdout"), err = io.path("stderr");
    // The temporary stream closes at the end of this statement, which puts the script in the file
    // before the child opens it.
    std::ofstream(in, std::ios::binary) << script;

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    for (const std::string& change : env) {
        std::string name = change.substr(0, change.find('='));
        // The '=' is part of the match, so a change to TZ leaves TZDIR alone. The old entry goes
        // first, which makes NAME=VALUE a replacement and not a duplicate.
        std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name + "="); });
        if (change.find('=') != std::string::npos) environment.push_back(change);
    }

    std::vector<char*> argv;
    std::string program = QUORVEL_REPLAY_PATH;
    argv.push_back(program.data());
    std::vector<std::string> argsCopy = args;
    for (std::string& a : argsCopy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // envp and argv point into these strings, so neither vector may change before the spawn.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);

    Run run;
    // posix_spawn returns the error number itself, and status keeps its -1.
    if (spawned != 0) {
        run.err = std::string("cannot start ") + program + ": " + std::strerror(spawned);
        return run;
    }
    int wstatus = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

}  // namespace replay_test
