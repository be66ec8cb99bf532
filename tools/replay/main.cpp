// SPDX-License-Identifier: MIT
// quorvel-replay: runs a Quorvel program headless, driven by a script.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/owned/owned_descriptor.h"
#include "platform/pm.h"
#include "platform/text/printable.h"
#include "shell/process_start.h"
#include "tools/replay/command_line.h"
#include "tools/replay/gif_writer.h"
#include "tools/replay/output_files.h"
#include "tools/replay/replay_driver.h"
#include "tools/replay/script.h"
#include "tools/replay/variants.h"

namespace {

constexpr int USAGE_STATUS = 2;
constexpr int FRAME_DELAY_CS = 5;  // one timer period

// Every message is one line, whatever the user's text in it holds.
void complain(const std::string& what) {
    std::fprintf(stderr, "quorvel-replay: %s\n", platform::printable(what).c_str());
}

// The script's stream: standard input for "-".
class ScriptFile {
public:
    ~ScriptFile() {
        if (file_ != nullptr && file_ != stdin) std::fclose(file_);
    }
    bool open(const std::string& path, const shell::StandardStreams& closed, std::string& error) {
        if (path == "-") {
            if (closed.inputClosed) {
                error = "--script -: standard input is closed";
                return false;
            }
            file_ = stdin;
            return true;
        }
        platform::OwnedDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
        if (fd) file_ = fdopen(fd.get(), "rb");
        if (file_ == nullptr) {
            error = "--script " + path + ": " + std::strerror(errno);
            return false;
        }
        fd.release();  // the stream closes it
        return true;
    }
    std::FILE* file() const { return file_; }

private:
    std::FILE* file_ = nullptr;
};

int run(const replay::Options& options, const shell::StandardStreams& closed) {
    std::string error;
    ScriptFile script;
    if (!script.open(options.script, closed, error)) {
        complain(error);
        return USAGE_STATUS;
    }
    replay::OutputFiles files;
    if (!files.check(options, fileno(script.file()), closed, error)) {
        complain(error);
        return USAGE_STATUS;
    }

    std::vector<replay::Action> actions;
    replay::ScriptError scriptError;
    replay::ScriptLimits limits;
    limits.countFrames = !options.gif.empty();
    limits.picture = !options.png.empty() && !options.noWindow;
    if (!options.trace.empty()) {
        limits.traceBytesPerFrame = options.variant == replay::Variant::Labels
                                        ? replay::LABELS_TRACE_BYTES_PER_FRAME
                                        : replay::DOTS_TRACE_BYTES_PER_FRAME;
    }
    if (!replay::readScript(script.file(), actions, scriptError, limits)) {
        std::string where = options.script == "-" ? "standard input" : options.script;
        if (scriptError.line > 0) where += ", line " + std::to_string(scriptError.line);
        complain(where + ": " + scriptError.message);
        return USAGE_STATUS;
    }

    if (!files.open(error)) {
        complain(error);
        return USAGE_STATUS;  // the files' destructor removes what was made
    }

    // The seed is the calendar clock read as local time: with the zone fixed
    // to UTC, the program reads exactly the seconds given.
    setenv("TZ", "UTC0", 1);

    replay::GifWriter gif(FRAME_DELAY_CS);
    replay::ReplayOutputs outputs;
    outputs.trace = files.trace();
    if (files.gif() != nullptr) {
        gif.start(files.gif());
        outputs.gif = &gif;
    }
    outputs.png = files.png();

    replay::ReplayResult result = replay::runReplay(options, actions, outputs);

    // The program has said why its loop ended (one line already): nothing
    // it made may be put in place.
    if (!result.coreFailure.empty()) {
        files.abandon();
        return USAGE_STATUS;
    }
    using Which = replay::OutputFiles::Which;
    std::string failure;
    if (!result.failure.empty()) {
        Which which = result.failedOption == "--gif" ? Which::GIF : Which::PNG;
        // A failed write's own reason, when the stream has one, says more
        // than the writer's.
        std::string why = files.writeFailure(which);
        failure = files.describe(which) + ": " + (why.empty() ? result.failure : why);
    }
    bool gifTaken = false;
    if (files.gif() != nullptr && gif.frameCount() > 0 && failure.empty()) {
        if (gif.finish(error)) {
            gifTaken = true;
        } else {
            std::string why = files.writeFailure(Which::GIF);
            failure = files.describe(Which::GIF) + ": " + (why.empty() ? error : why);
        }
    }
    if (!failure.empty()) {
        files.abandon();
        complain(failure);
        return USAGE_STATUS;
    }
    if (!files.finish(gifTaken, result.pngWritten, error)) {
        complain(error);
        return USAGE_STATUS;
    }
    return result.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing the run opens may land on standard input, output or error,
    // and a write into a pipe nobody reads fails with an error to report.
    shell::StandardStreams closed;
    if (!shell::startProcess(closed)) {
        if (!closed.errorClosed) complain("cannot open /dev/null for a closed standard stream");
        return USAGE_STATUS;
    }
    // So does a write past the file size limit, instead of killing the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);

    replay::Options options;
    std::string error;
    if (!replay::parseCommandLine(argc, argv, options, error)) {
        complain(error + " (try --help)");
        return USAGE_STATUS;
    }
    if (options.help) {
        if (closed.outputClosed) {
            complain("--help: standard output is closed");
            return USAGE_STATUS;
        }
        std::fputs(replay::usageText(), stdout);
        if (std::fflush(stdout) != 0) return USAGE_STATUS;
        return 0;
    }
    if (options.version) {
        if (closed.outputClosed) {
            complain("--version: standard output is closed");
            return USAGE_STATUS;
        }
        if (std::fputs(replay::versionText(), stdout) < 0 || std::fflush(stdout) != 0) {
            complain(std::string("cannot write to standard output: ") + std::strerror(errno));
            return USAGE_STATUS;
        }
        return 0;
    }
    try {
        return run(options, closed);
    } catch (const std::bad_alloc&) {
        // What was made has gone with the stack, and what was in place
        // has been put back.
        complain("out of memory");
        return USAGE_STATUS;
    }
}
