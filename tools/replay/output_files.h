// SPDX-License-Identifier: MIT
// output_files.h: where the run's outputs go, and how they get there.
//
// Nothing of the user's is lost: a path is never removed unless the run made
// it, and an old file is replaced only by a complete one.
// - An output that names a regular file, or nothing yet, is written to a
//   new temporary file beside it (".NAME.XXXXXX", made with O_EXCL) and
//   renamed onto it only when the whole run has written everything. A
//   failed or interrupted run (SIGINT, SIGTERM, SIGHUP, SIGQUIT) removes the
//   temporary files and leaves every path as it was.
// - A symbolic link is followed to its last target, which is what gets
//   replaced (or made, when the link dangles); the link itself stays.
// - A new file gets the mode 0666 less the umask; a replaced one keeps its
//   permission bits (and, as far as allowed, its owner). A file that may not
//   be written is refused, as writing it in place would be.
// - Standard output ("-") and anything else that is no regular file (a
//   terminal, a device, a fifo) is written directly and never removed; so
//   is a file that is our standard output or error already (/dev/stdout
//   redirected to a file), through that descriptor, so that ">>" appends.
//
// Before anything is written, the script and the outputs are compared:
// two of them that are the same file (the same device and inode, or the
// same path once links are followed) are refused, since one would overwrite
// or interleave with the other. Character devices (a terminal, /dev/null)
// may be shared.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "tools/replay/command_line.h"
#include "tools/replay/standard_streams.h"

namespace replay {

class OutputFiles {
public:
    OutputFiles() = default;
    ~OutputFiles();  // what is left of the temporary files goes
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Finds where each output goes and refuses overlaps of the outputs with
    // each other and with the script, which is open as scriptFd. Nothing is
    // made yet. False with one line that names the option.
    bool check(const Options& options, int scriptFd, const StandardStreams& closed,
               std::string& error);
    // Makes the temporary files and opens the direct outputs.
    bool open(std::string& error);

    std::FILE* trace() const { return outputs_[TRACE].file; }
    std::FILE* gif() const { return outputs_[GIF].file; }
    std::FILE* png() const { return outputs_[PNG].file; }

    // Closes every output and puts in place those written; a picture that
    // was not taken (no window) leaves its path as it was. False with why
    // when something could not be written: then nothing is put in place.
    bool finish(bool gifTaken, bool pngTaken, std::string& error);
    // Closes every output and removes the temporary files.
    void abandon();

private:
    enum { TRACE, GIF, PNG, COUNT };

    struct Output {
        const char* option = "";
        std::string path;     // as given; empty: none; "-": standard output
        bool direct = false;  // written where it is, never removed
        int throughFd = -1;   // written through this descriptor, a dup of it
        std::string target;   // the file that is made or replaced
        bool replaces = false;
        mode_t mode = 0;  // what a replaced file had
        uid_t uid = 0;
        gid_t gid = 0;
        std::string temp;   // the temporary file while it exists
        int tempSlot = -1;  // its place in the table that signals clean up
        std::FILE* file = nullptr;
    };

    bool locate(Output& out, std::string& error);
    bool makeTemp(Output& out, std::string& error);
    bool closeAll(std::string& error);
    void removeTemp(Output& out);

    Output outputs_[COUNT];
};

}  // namespace replay
