// SPDX-License-Identifier: MIT
// quorvel-replay: runs a Quorvel program headless, driven by a script.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/raster.h"
#include "platform/pm.h"
#include "tools/replay/command_line.h"
#include "tools/replay/gif_writer.h"
#include "tools/replay/replay_driver.h"
#include "tools/replay/script.h"

namespace {

constexpr int USAGE_STATUS = 2;
constexpr int FRAME_DELAY_CS = 5;  // one timer period

void complain(const std::string& what) {
    std::fprintf(stderr, "quorvel-replay: %s\n", what.c_str());
}

bool readAll(std::FILE* in, std::string& text) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    return !std::ferror(in);
}

bool readScript(const std::string& path, std::string& text, std::string& error) {
    if (path == "-") {
        if (readAll(stdin, text)) return true;
        error = std::string("--script: cannot read standard input: ") + std::strerror(errno);
        return false;
    }
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr || !readAll(in, text)) {
        error = "--script " + path + ": " + std::strerror(errno);
        if (in != nullptr) std::fclose(in);
        return false;
    }
    std::fclose(in);
    return true;
}

// The colours a framebuffer can hold: those of the default colour table.
std::vector<uint32_t> colourTablePalette() {
    std::vector<uint32_t> palette;
    for (LONG index = CLR_WHITE; index <= CLR_NEUTRAL; ++index) {
        uint32_t rgb;
        if (platform::raster::colourOf(index, rgb)) palette.push_back(rgb);
    }
    return palette;
}

// The files the run writes, created before anything runs and removed again
// when they end up with nothing in them.
struct OutputFiles {
    std::FILE* trace = nullptr;
    std::FILE* gif = nullptr;
    std::FILE* png = nullptr;
    std::vector<std::string> created;

    bool open(const replay::Options& options, std::string& error) {
        if (options.trace == "-") {
            trace = stdout;
        } else if (!options.trace.empty() && !create("--trace", options.trace, "w", trace, error)) {
            return false;
        }
        if (!options.gif.empty() && !create("--gif", options.gif, "wb", gif, error)) return false;
        if (!options.png.empty() && !create("--png", options.png, "wb", png, error)) return false;
        return true;
    }

    bool create(const char* option, const std::string& path, const char* mode, std::FILE*& file,
                std::string& error) {
        file = std::fopen(path.c_str(), mode);
        if (file == nullptr) {
            error = std::string(option) + " " + path + ": " + std::strerror(errno);
            return false;
        }
        created.push_back(path);
        return true;
    }

    // Closes everything; false with why when a write failed.
    bool closeAll(std::string& error) {
        bool ok = true;
        for (std::FILE** file : {&trace, &gif, &png}) {
            if (*file == nullptr) continue;
            bool failed = *file == stdout ? std::fflush(stdout) != 0 || std::ferror(stdout)
                                          : std::fclose(*file) != 0;
            if (failed && ok) {
                error = "cannot write an output: " + std::string(std::strerror(errno));
                ok = false;
            }
            *file = nullptr;
        }
        return ok;
    }

    void remove(const std::string& path) { std::remove(path.c_str()); }
    void removeAll() {
        for (const std::string& path : created) remove(path);
    }
};

}  // namespace

int main(int argc, char** argv) {
    replay::Options options;
    std::string error;
    if (!replay::parseCommandLine(argc, argv, options, error)) {
        complain(error + " (try --help)");
        return USAGE_STATUS;
    }
    if (options.help) {
        std::fputs(replay::usageText(), stdout);
        return 0;
    }
    if (options.version) {
        if (std::fputs(replay::versionText(), stdout) < 0 || std::fflush(stdout) != 0) {
            complain(std::string("cannot write to standard output: ") + std::strerror(errno));
            return USAGE_STATUS;
        }
        return 0;
    }

    std::string text;
    if (!readScript(options.script, text, error)) {
        complain(error);
        return USAGE_STATUS;
    }
    std::vector<replay::Action> actions;
    replay::ScriptError scriptError;
    if (!replay::parseScript(text, actions, scriptError)) {
        std::string where = options.script == "-" ? "standard input" : options.script;
        complain(where + ", line " + std::to_string(scriptError.line) + ": " + scriptError.message);
        return USAGE_STATUS;
    }

    OutputFiles files;
    if (!files.open(options, error)) {
        complain(error);
        files.closeAll(error);
        files.removeAll();
        return USAGE_STATUS;
    }

    // The seed is the calendar clock read as local time: with the zone fixed
    // to UTC, the program reads exactly the seconds given.
    setenv("TZ", "UTC0", 1);

    replay::GifWriter gif(colourTablePalette(), FRAME_DELAY_CS);
    replay::ReplayOutputs outputs;
    outputs.trace = files.trace;
    if (files.gif != nullptr) {
        gif.start(files.gif);
        outputs.gif = &gif;
    }
    outputs.png = files.png;

    replay::ReplayResult result = replay::runReplay(options, actions, outputs);

    std::string failure = result.failure;
    bool gifWritten = false;
    if (files.gif != nullptr && gif.frameCount() > 0) {
        if (gif.finish(error)) {
            gifWritten = true;
        } else if (failure.empty()) {
            failure = "--gif: " + error;
        }
    }
    if (!files.closeAll(error) && failure.empty()) failure = error;
    // No window, no picture: leave no empty file behind.
    if (!options.gif.empty() && !gifWritten) files.remove(options.gif);
    if (!options.png.empty() && !result.pngWritten) files.remove(options.png);

    if (!failure.empty()) {
        complain(failure);
        return USAGE_STATUS;
    }
    return result.exitStatus;
}
