// SPDX-License-Identifier: MIT
// Writing the outputs beside their files and putting them in place.
#include "tools/replay/output_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "tools/replay/cleanup_names.h"
#include "tools/replay/output_path.h"
#include "tools/replay/replace_checks.h"
#include "tools/replay/script.h"

namespace replay {

namespace {

// What two of the files are compared by: the file itself, or for one to be
// made, its folder and its name there.
struct Identity {
    const char* option = "";
    dev_t dev = 0;
    ino_t ino = 0;
    bool shareable = false;  // a character device: a terminal, /dev/null
    bool toBeMade = false;
    std::string name;
};

Identity identityOf(const char* option, const struct stat& st) {
    Identity id;
    id.option = option;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.shareable = S_ISCHR(st.st_mode);
    return id;
}

bool sameFile(const Identity& a, const Identity& b) {
    if (a.shareable || b.shareable) return false;
    return a.toBeMade == b.toBeMade && a.dev == b.dev && a.ino == b.ino && a.name == b.name;
}

bool sameInode(const struct stat& a, int fd) {
    struct stat b {};
    return fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path by which a file with no name is given one.
void fdPath(int fd, char (&path)[32]) {
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
}

// Opens a file with no name in the folder, with the mode (less the umask);
// none when this file system or kernel cannot make one, or when it could not
// be named later (no /proc), so that the caller makes a named one instead.
platform::OwnedDescriptor openUnnamed(int folderFd, mode_t mode) {
    platform::OwnedDescriptor fd(openat(folderFd, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode));
    if (!fd) return fd;
    char path[32];
    fdPath(fd.get(), path);
    if (access(path, F_OK) != 0) return {};
    return fd;
}

// Renames from to a name that must be free, where the file system can say
// so; false with errno.
bool renameToFree(int folderFd, const char* from, const char* to) {
    if (renameat2(folderFd, from, folderFd, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // No such renames here: the name was free a moment ago.
    return renameat(folderFd, from, folderFd, to) == 0;
}

}  // namespace

// The folders close after this, once no cleanup name refers to them.
OutputFiles::~OutputFiles() {
    abandon();
}

std::string OutputFiles::describe(Which which) const {
    return std::string(outputs_[which].option) + " " + outputs_[which].path;
}

std::string OutputFiles::writeFailure(Which which) const {
    const OutputStream& stream = outputs_[which].stream;
    if (stream.limitReached()) {
        return "passes " + std::to_string(MAX_OUTPUT_BYTES >> 20) +
               " MiB, the most an output may have";
    }
    if (stream.failure() != 0)
        return std::string("cannot write: ") + std::strerror(stream.failure());
    return "";
}

bool OutputFiles::locate(Output& out, const shell::StandardStreams& closed, std::string& error) {
    OutputPath found;
    std::string why;
    const std::string where = std::string(out.option) + " " + out.path + ": ";
    if (!locateOutput(out.path, found, why)) {
        error = where + why;
        return false;
    }
    out.folderFd = std::move(found.folderFd);
    out.name = found.name;
    // A closed standard stream is held open on a pipe of the run's own,
    // which no other path names: /dev/stdout and the like lead to it.
    if (found.exists && closed.outputClosed && sameInode(found.st, STDOUT_FILENO)) {
        error = where + "standard output is closed";
        return false;
    }
    if (found.exists && closed.errorClosed && sameInode(found.st, STDERR_FILENO)) {
        error = where + "standard error is closed";
        return false;
    }
    out.direct = found.exists && !S_ISREG(found.st.st_mode);
    // A file that is already our standard output or error (/dev/stdout, or
    // named outright) is written through that descriptor: where the shell
    // opened it, appending if it was opened to append.
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        if (!out.direct && found.exists && sameInode(found.st, fd)) {
            out.direct = true;
            out.throughFd = fd;
        }
    }
    out.replaces = found.exists && !out.direct;
    if (!out.direct && !canPutInPlace(out.folderFd.get(), out.name, out.replaces, why)) {
        error = where + "cannot be " + (out.replaces ? "replaced: " : "made: ") + why;
        return false;
    }
    if (out.replaces) {
        if (faccessat(out.folderFd.get(), out.name.c_str(), W_OK, 0) != 0) {
            error = where + std::strerror(errno);
            return false;
        }
        out.mode = found.st.st_mode & 0777;
        out.uid = found.st.st_uid;
        out.gid = found.st.st_gid;
    }
    return true;
}

bool OutputFiles::check(const Options& options, int scriptFd, const shell::StandardStreams& closed,
                        std::string& error) {
    outputs_[TRACE].option = "--trace";
    outputs_[TRACE].path = options.trace;
    outputs_[GIF].option = "--gif";
    outputs_[GIF].path = options.gif;
    outputs_[GIF].picture = true;
    outputs_[PNG].option = "--png";
    outputs_[PNG].path = options.png;
    outputs_[PNG].picture = true;

    std::vector<Identity> files;
    struct stat st {};
    if (fstat(scriptFd, &st) == 0) files.push_back(identityOf("--script", st));

    for (Output& out : outputs_) {
        if (out.path.empty()) continue;
        if (out.path == "-") {
            if (closed.outputClosed) {
                error = std::string(out.option) + " -: standard output is closed";
                return false;
            }
            out.direct = true;
            out.throughFd = STDOUT_FILENO;
            if (fstat(STDOUT_FILENO, &st) == 0) files.push_back(identityOf(out.option, st));
            continue;
        }
        if (!locate(out, closed, error)) return false;
        const int folder = out.folderFd.get();
        bool known = out.replaces ? fstatat(folder, out.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                     : out.direct ? stat(out.path.c_str(), &st) == 0
                                  : fstat(folder, &st) == 0;
        if (!known) continue;
        Identity id = identityOf(out.option, st);
        if (!out.direct && !out.replaces) {
            id.toBeMade = true;
            id.shareable = false;
            id.name = out.name;
        }
        files.push_back(id);
    }

    for (size_t i = 0; i < files.size(); ++i) {
        for (size_t j = i + 1; j < files.size(); ++j) {
            if (sameFile(files[i], files[j])) {
                error =
                    std::string(files[i].option) + " and " + files[j].option + " are the same file";
                return false;
            }
        }
    }
    return true;
}

// Picks a name beside the target that is free now (".NAME.XXXXXX"), into
// name (NAME_BYTES long). Allocates nothing. False with errno.
bool OutputFiles::pickName(const Output& out, char* name) {
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint32_t bits = 0;
        if (getrandom(&bits, sizeof bits, 0) != sizeof bits) bits = static_cast<uint32_t>(attempt);
        char suffix[7];
        for (int i = 0; i < 6; ++i) {
            suffix[i] = LETTERS[bits % 36];
            bits /= 36;
        }
        suffix[6] = '\0';
        // The name part is cut short so that the name stays legal.
        std::snprintf(name, NAME_BYTES, ".%.200s.%s", out.name.c_str(), suffix);
        struct stat st {};
        if (fstatat(out.folderFd.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
            return true;
        }
    }
    errno = EEXIST;
    return false;
}

bool OutputFiles::makeTemp(Output& out, std::string& error) {
    const std::string where = std::string(out.option) + " " + out.path + ": ";
    // Made with no more than the final permission bits, the umask taking
    // away what it does; the exact bits are set once the owner is.
    const mode_t mode = out.replaces ? out.mode : 0666;
    const int folder = out.folderFd.get();
    platform::OwnedDescriptor fd = openUnnamed(folder, mode);
    if (fd) {
        out.unnamedFd.reset(fcntl(fd.get(), F_DUPFD_CLOEXEC, 3));
        if (!out.unnamedFd) {
            error = where + std::strerror(errno);
            return false;
        }
    } else {
        for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
            CleanupSignalsHeld held;
            if (!pickName(out, out.temp)) {
                error = where + "cannot make a file beside it: " + std::strerror(errno);
                return false;
            }
            out.tempSlot = claimCleanupName(folder, out.temp);
            if (out.tempSlot < 0) {
                error = where + "cannot make a file beside it: " + std::strerror(errno);
                out.temp[0] = '\0';
                return false;
            }
            fd.reset(openat(folder, out.temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
            if (!fd) {
                int why = errno;
                releaseCleanupName(out.tempSlot);
                out.tempSlot = -1;
                out.temp[0] = '\0';
                if (why == EEXIST) continue;
                error = where + "cannot make a file beside it: " + std::strerror(why);
                return false;
            }
        }
        if (!fd) {
            error = where + "cannot make a file beside it";
            return false;
        }
    }
    if (out.replaces) {
        // Only root may give a file away; others keep the group if they
        // may, and else the file is theirs, as a new one would be.
        if (fchown(fd.get(), out.uid, out.gid) != 0) {
            int kept = fchown(fd.get(), static_cast<uid_t>(-1), out.gid);
            static_cast<void>(kept);
        }
        fchmod(fd.get(), out.mode);
    }
    if (out.stream.open(std::move(fd), MAX_OUTPUT_BYTES) == nullptr) {
        error = where + std::strerror(errno);
        return false;
    }
    return true;
}

bool OutputFiles::openDirect(Output& out, std::string& error) {
    const std::string where = std::string(out.option) + " " + out.path + ": ";
    platform::OwnedDescriptor fd(out.throughFd >= 0
                                     ? fcntl(out.throughFd, F_DUPFD_CLOEXEC, 3)
                                     : ::open(out.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        error = where + std::strerror(errno);
        return false;
    }
    // Only text may go to a terminal, whatever path leads to it.
    if (out.picture && isatty(fd.get())) {
        error = where + "writes to a file, not to a terminal";
        return false;
    }
    if (out.stream.open(std::move(fd), MAX_OUTPUT_BYTES) == nullptr) {
        error = where + std::strerror(errno);
        return false;
    }
    return true;
}

bool OutputFiles::open(std::string& error) {
    for (Output& out : outputs_) {
        if (out.path.empty()) continue;
        if (!(out.direct ? openDirect(out, error) : makeTemp(out, error))) return false;
    }
    return true;
}

bool OutputFiles::closeAll(std::string& error) {
    bool ok = true;
    for (int i = 0; i < COUNT; ++i) {
        Output& out = outputs_[i];
        if (out.stream.file() == nullptr) continue;
        if (!out.stream.close(!out.direct) && ok) {
            error = describe(static_cast<Which>(i)) + ": " + writeFailure(static_cast<Which>(i));
            ok = false;
        }
    }
    return ok;
}

void OutputFiles::removeTemp(Output& out) {
    CleanupSignalsHeld held;
    out.unnamedFd.reset();
    if (out.temp[0] != '\0') {
        unlinkat(out.folderFd.get(), out.temp, 0);
        releaseCleanupName(out.tempSlot);
        out.tempSlot = -1;
        out.temp[0] = '\0';
    }
}

// Gives the unnamed new file a name beside the target, entered in the
// cleanup table. The caller holds the cleanup signals. False with errno.
bool OutputFiles::nameUnnamed(Output& out) {
    char from[32];
    fdPath(out.unnamedFd.get(), from);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!pickName(out, out.temp)) return false;
        out.tempSlot = claimCleanupName(out.folderFd.get(), out.temp);
        if (out.tempSlot < 0) break;
        if (linkat(AT_FDCWD, from, out.folderFd.get(), out.temp, AT_SYMLINK_FOLLOW) == 0)
            return true;
        int why = errno;
        releaseCleanupName(out.tempSlot);
        out.tempSlot = -1;
        errno = why;
        if (why != EEXIST) break;
    }
    out.temp[0] = '\0';
    return false;
}

// Gives the new file the target's name. False with errno, the target as it
// was (or, when not even that could be done, kept aside: placed says so).
// Allocates nothing; the caller holds the cleanup signals.
bool OutputFiles::putInPlace(Output& out) {
    const char* target = out.name.c_str();
    const int folder = out.folderFd.get();
    if (!out.replaces) {
        if (out.unnamedFd) {
            // A link fails where anything has taken the name meanwhile.
            char from[32];
            fdPath(out.unnamedFd.get(), from);
            if (linkat(AT_FDCWD, from, folder, target, AT_SYMLINK_FOLLOW) != 0) return false;
        } else {
            if (!renameToFree(folder, out.temp, target)) return false;
            releaseCleanupName(out.tempSlot);
            out.tempSlot = -1;
            out.temp[0] = '\0';
        }
        out.placed = Placed::Made;
        return true;
    }
    if (out.unnamedFd && out.temp[0] == '\0' && !nameUnnamed(out)) return false;
    if (renameat2(folder, out.temp, folder, target, RENAME_EXCHANGE) == 0) {
        // The temporary name has the old file now: no signal may remove it.
        releaseCleanupName(out.tempSlot);
        out.tempSlot = -1;
        out.placed = Placed::Exchanged;
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // No exchange here: the old file is renamed aside, kept until the end.
    if (!pickName(out, out.aside) || !renameToFree(folder, target, out.aside)) {
        out.aside[0] = '\0';
        return false;
    }
    out.placed = Placed::KeptAside;
    if (renameat(folder, out.temp, folder, target) != 0) {
        int why = errno;
        putBack(out);  // the new file stays as the temporary, removed later
        errno = why;
        return false;
    }
    releaseCleanupName(out.tempSlot);
    out.tempSlot = -1;
    out.temp[0] = '\0';
    return true;
}

// Puts back what was at the target before putInPlace. False when it cannot.
// Allocates nothing; the caller holds the cleanup signals.
bool OutputFiles::putBack(Output& out) {
    const char* target = out.name.c_str();
    const int folder = out.folderFd.get();
    switch (out.placed) {
        case Placed::No:
            return true;
        case Placed::Made:
            if (unlinkat(folder, target, 0) != 0) return false;
            break;
        case Placed::Exchanged:
            if (renameat2(folder, out.temp, folder, target, RENAME_EXCHANGE) != 0) {
                return false;
            }
            // The temporary name has the new file again, for a signal to
            // remove until it goes.
            out.tempSlot = claimCleanupName(folder, out.temp);
            break;
        case Placed::KeptAside:
            if (renameat(folder, out.aside, folder, target) != 0) return false;
            out.aside[0] = '\0';
            break;
    }
    out.placed = Placed::No;
    return true;
}

// Puts back every output that is in place; those that cannot be are stuck.
void OutputFiles::putAllBack() {
    CleanupSignalsHeld held;
    for (int i = COUNT; i-- > 0;) {
        if (!putBack(outputs_[i])) outputs_[i].stuck = true;
    }
}

bool OutputFiles::finish(bool gifTaken, bool pngTaken, std::string& error) {
    if (!closeAll(error)) {
        abandon();
        return false;
    }
    const bool keep[COUNT] = {true, gifTaken, pngTaken};
    Output* placing[COUNT];
    int count = 0;
    for (int i = 0; i < COUNT; ++i) {
        Output& out = outputs_[i];
        if (!out.unnamedFd && out.temp[0] == '\0') continue;
        if (keep[i]) {
            placing[count++] = &out;
        } else {
            removeTemp(out);
        }
    }

    // No signal may leave some outputs in place and others not, and nothing
    // here allocates, so that no failure can come between either.
    int failed = -1;
    int why = 0;
    {
        CleanupSignalsHeld held;
        for (int i = 0; i < count && failed < 0; ++i) {
            if (!putInPlace(*placing[i])) {
                failed = i;
                why = errno;
            }
        }
        if (failed >= 0) {
            putAllBack();
        } else {
            // Every output is in place: the old files go.
            for (int i = 0; i < count; ++i) {
                Output& out = *placing[i];
                if (out.placed == Placed::Exchanged) unlinkat(out.folderFd.get(), out.temp, 0);
                if (out.placed == Placed::KeptAside) unlinkat(out.folderFd.get(), out.aside, 0);
                out.temp[0] = '\0';
                out.aside[0] = '\0';
                out.unnamedFd.reset();
                out.placed = Placed::No;
            }
        }
    }
    if (failed < 0) return true;

    Output& failure = *placing[failed];
    error = std::string(failure.option) + " " + failure.path +
            ": cannot put it in place: " + std::strerror(why);
    std::string changed;
    for (int i = 0; i < count; ++i) {
        Output& out = *placing[i];
        if (!out.stuck) continue;
        changed += (changed.empty() ? "" : ", ") + std::string(out.option) + " " + out.path;
        // An old file that could not be put back stays where it is now.
        const char* old = out.placed == Placed::Exchanged ? out.temp : out.aside;
        if (out.placed != Placed::Made) changed += " (its old file is " + std::string(old) + ")";
    }
    if (count > 1) error += changed.empty() ? "; no output was changed" : "; changed: " + changed;
    abandon();
    return false;
}

void OutputFiles::abandon() {
    for (Output& out : outputs_) {
        if (out.stream.file() != nullptr) out.stream.close(false);
    }
    putAllBack();
    for (Output& out : outputs_) {
        // What could not be put back stays as it is: after an exchange the
        // temporary name is the old file's, and an old file kept aside stays
        // there; they are named in the message.
        if (out.placed == Placed::Exchanged) out.temp[0] = '\0';
        out.aside[0] = '\0';
        out.placed = Placed::No;
        removeTemp(out);
    }
}

}  // namespace replay
