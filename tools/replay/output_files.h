// SPDX-License-Identifier: MIT
// output_files.h: where the run's outputs go, and how they get there.
//
// Nothing of the user's is lost: a path is never removed unless the run made
// it, an old file is replaced only by a complete one, and the outputs are
// put in place all together or not at all.
// - Each output's folder is found once and held open: every file is made,
//   named, renamed and removed from that descriptor, so that the folder
//   stays the same one whatever happens to its path during the run.
// - An output that names a regular file, or nothing yet, is written to a
//   new file beside it that has no name (O_TMPFILE), so that nothing is
//   left whatever ends the run. Where the file system cannot make one, the
//   file is named ".NAME.XXXXXX" (made with O_EXCL), and a terminating
//   signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
//   SIGVTALRM, SIGPROF, SIGXCPU) removes it; only SIGKILL can leave it.
// - When the whole run has written everything, and only then, each new file
//   takes its path: an old file is exchanged with it (RENAME_EXCHANGE) and
//   removed only once every output is in place. When one cannot be put in
//   place, those done are put back as they were. Where a file system cannot
//   exchange, the old file is renamed to a second name first and kept there
//   until the end (no hard link is needed). The signals are held meanwhile
//   and nothing is allocated, so that nothing but SIGKILL comes between;
//   an output still in place when the files go (a failure thrown past
//   finish) is put back then.
// - Every output stops at MAX_OUTPUT_BYTES, and the first reason a write,
//   the sync or the close failed is the one reported.
// - What the kernel would refuse only at that point is refused before the
//   run: an immutable or append-only file or folder, a file that is a mount
//   point, someone else's file in a folder with the sticky bit.
// - A symbolic link is followed to its last target, which is what gets
//   replaced (or made, when the link dangles); the link itself stays.
// - A new file gets the mode 0666 less the umask; a replaced one keeps its
//   permission bits (and, as far as allowed, its owner). The new file is
//   made with no more than those bits, never wider for a moment. A file
//   that may not be written is refused, as writing it in place would be.
// - Standard output ("-") and anything else that is no regular file (a
//   terminal, a device, a fifo) is written directly and never removed; so
//   is a file that is our standard output or error already (/dev/stdout
//   redirected to a file), through that descriptor, so that ">>" appends.
//   A picture is refused on a terminal, and any output on a standard
//   stream that was closed (/dev/stdout then names the placeholder).
//
// Before anything is written, the script and the outputs are compared:
// two of them that are the same file (the same device and inode, or the
// same name in the same folder once links are followed, whatever path,
// bind mounts among them, leads to it) are refused, since one would overwrite
// or interleave with the other. Character devices (a terminal, /dev/null)
// may be shared.
#pragma once

#include <sys/types.h>

#include <climits>
#include <cstdio>
#include <string>

#include "platform/owned/owned_descriptor.h"
#include "shell/process_start.h"
#include "tools/replay/command_line.h"
#include "tools/replay/output_stream.h"

namespace replay {

class OutputFiles {
public:
    enum Which { TRACE, GIF, PNG, COUNT };

    OutputFiles() = default;
    ~OutputFiles();  // what is in place is put back, what is left goes
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Finds where each output goes and refuses overlaps of the outputs with
    // each other and with the script, which is open as scriptFd. Nothing is
    // made yet. False with one line that names the option.
    bool check(const Options& options, int scriptFd, const shell::StandardStreams& closed,
               std::string& error);
    // Makes the temporary files and opens the direct outputs.
    bool open(std::string& error);

    std::FILE* trace() const { return outputs_[TRACE].stream.file(); }
    std::FILE* gif() const { return outputs_[GIF].stream.file(); }
    std::FILE* png() const { return outputs_[PNG].stream.file(); }
    // Why writing the output has failed, from its stream ("cannot write:
    // REASON", or the size limit); empty when nothing has failed there.
    std::string writeFailure(Which which) const;
    // "--gif FILE", as messages name an output.
    std::string describe(Which which) const;

    // Closes every output and puts in place those written; a picture that
    // was not taken (no window) leaves its path as it was. False with why
    // when something could not be written or put in place: then every path
    // is as it was, or the line names those that could not be put back.
    bool finish(bool gifTaken, bool pngTaken, std::string& error);
    // Closes every output and removes the temporary files.
    void abandon();

private:
    // How an output was put in place, so that it can be put back.
    enum class Placed { No, Made, Exchanged, KeptAside };
    static constexpr size_t NAME_BYTES = NAME_MAX + 1;

    struct Output {
        const char* option = "";
        std::string path;      // as given; empty: none; "-": standard output
        bool picture = false;  // no text: never to a terminal
        bool direct = false;   // written where it is, never removed
        int throughFd = -1;    // written through a dup of this descriptor
        // The folder of the file made or replaced, and that file's name in it.
        platform::OwnedDescriptor folderFd;
        std::string name;
        bool replaces = false;
        mode_t mode = 0;  // what a replaced file had
        uid_t uid = 0;
        gid_t gid = 0;
        // The new file while it has no name.
        platform::OwnedDescriptor unnamedFd;
        // The new file's name beside the target while it has one (after an
        // exchange: the old file's), and its place in the table that
        // signals clean up while it is the new file's.
        char temp[NAME_BYTES] = "";
        int tempSlot = -1;
        char aside[NAME_BYTES] = "";  // the old file, renamed for the while
        Placed placed = Placed::No;
        bool stuck = false;  // could not be put back
        OutputStream stream;
    };

    bool locate(Output& out, const shell::StandardStreams& closed, std::string& error);
    bool makeTemp(Output& out, std::string& error);
    bool openDirect(Output& out, std::string& error);
    bool pickName(const Output& out, char* name);
    bool nameUnnamed(Output& out);
    bool putInPlace(Output& out);
    bool putBack(Output& out);
    void putAllBack();
    bool closeAll(std::string& error);
    void removeTemp(Output& out);

    Output outputs_[COUNT];
};

}  // namespace replay
