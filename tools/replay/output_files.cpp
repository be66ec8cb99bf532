// SPDX-License-Identifier: MIT
// Writing the outputs beside their files and putting them in place.
#include "tools/replay/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "tools/replay/cleanup_names.h"
#include "tools/replay/output_path.h"
#include "tools/replay/replace_checks.h"

namespace replay {

namespace {

std::string randomSuffix() {
    static std::random_device device;
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    uint32_t bits = device();
    std::string out;
    for (int i = 0; i < 6; ++i) {
        out += LETTERS[bits % 36];
        bits /= 36;
    }
    return out;
}

// What two of the files are compared by.
struct Identity {
    const char* option = "";
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    bool shareable = false;  // a character device: a terminal, /dev/null
    std::string target;      // when it does not exist yet
};

Identity identityOf(const char* option, const struct stat& st) {
    Identity id;
    id.option = option;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.shareable = S_ISCHR(st.st_mode);
    return id;
}

bool sameFile(const Identity& a, const Identity& b) {
    if (a.shareable || b.shareable) return false;
    if (a.exists != b.exists) return false;
    return a.exists ? a.dev == b.dev && a.ino == b.ino : a.target == b.target;
}

}  // namespace

OutputFiles::~OutputFiles() {
    abandon();
}

bool OutputFiles::locate(Output& out, std::string& error) {
    OutputPath found;
    std::string why;
    if (!locateOutput(out.path, found, why)) {
        error = std::string(out.option) + " " + out.path + ": " + why;
        return false;
    }
    out.target = found.target;
    out.direct = found.exists && !S_ISREG(found.st.st_mode);
    // A file that is already our standard output or error (/dev/stdout, or
    // named outright) is written through that descriptor: where the shell
    // opened it, appending if it was opened to append.
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat st {};
        if (!out.direct && found.exists && fstat(fd, &st) == 0 && st.st_dev == found.st.st_dev &&
            st.st_ino == found.st.st_ino) {
            out.direct = true;
            out.throughFd = fd;
        }
    }
    out.replaces = found.exists && !out.direct;
    if (!out.direct && !canPutInPlace(out.target, out.replaces, why)) {
        error = std::string(out.option) + " " + out.path + ": cannot be " +
                (out.replaces ? "replaced: " : "made: ") + why;
        return false;
    }
    if (out.replaces) {
        if (access(out.target.c_str(), W_OK) != 0) {
            error = std::string(out.option) + " " + out.path + ": " + std::strerror(errno);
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
    outputs_[PNG].option = "--png";
    outputs_[PNG].path = options.png;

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
            if (fstat(STDOUT_FILENO, &st) == 0) files.push_back(identityOf(out.option, st));
            continue;
        }
        if (!locate(out, error)) return false;
        if (out.direct || out.replaces) {
            if (stat(out.target.c_str(), &st) == 0) files.push_back(identityOf(out.option, st));
        } else {
            Identity id;
            id.option = out.option;
            id.target = out.target;
            files.push_back(id);
        }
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

namespace {

// The path by which a file with no name is given one.
std::string fdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Opens a file with no name in the folder, with the mode (less the umask);
// -1 when this file system or kernel cannot make one, or when it could not
// be named later (no /proc), so that the caller makes a named one instead.
int openUnnamed(const std::string& folder, mode_t mode) {
    int fd = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    if (access(fdPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string describe(const char* option, const std::string& path) {
    return std::string(option) + " " + path;
}

}  // namespace

bool OutputFiles::makeTemp(Output& out, std::string& error) {
    // Made with no more than the final permission bits, the umask taking
    // away what it does; the exact bits are set once the owner is.
    const mode_t mode = out.replaces ? out.mode : 0666;
    int fd = openUnnamed(folderOf(out.target), mode);
    if (fd >= 0) {
        out.unnamedFd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        if (out.unnamedFd < 0) {
            error = describe(out.option, out.path) + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
    } else {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            std::string name;
            int slot = -1;
            CleanupSignalsHeld held;
            if (!nameBeside(out, name, slot, false)) {
                error = describe(out.option, out.path) + ": " + std::strerror(errno);
                return false;
            }
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0) {
                int why = errno;
                forget(name, slot);
                if (why == EEXIST) continue;
                error = describe(out.option, out.path) +
                        ": cannot make a file beside it: " + std::strerror(why);
                return false;
            }
            out.temp = name;
            out.tempSlot = slot;
        }
        if (fd < 0) {
            error = describe(out.option, out.path) + ": cannot make a file beside it";
            return false;
        }
    }
    if (out.replaces) {
        // Only root may give a file away; others keep the group if they
        // may, and else the file is theirs, as a new one would be.
        if (fchown(fd, out.uid, out.gid) != 0) {
            int kept = fchown(fd, static_cast<uid_t>(-1), out.gid);
            static_cast<void>(kept);
        }
        fchmod(fd, out.mode);
    }
    out.file = fdopen(fd, "wb");
    if (out.file == nullptr) {
        error = describe(out.option, out.path) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    return true;
}

// Picks a free name beside the target (".NAME.XXXXXX") and enters it in the
// cleanup table; with `link`, gives the unnamed file that name. The caller
// holds the cleanup signals. False with errno.
bool OutputFiles::nameBeside(Output& out, std::string& name, int& slot, bool link) {
    // The name part is cut short so that the name stays legal.
    std::string stem = folderOf(out.target) + "/." + nameOf(out.target).substr(0, 200) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + randomSuffix();
        if (access(name.c_str(), F_OK) == 0) continue;
        slot = claimCleanupName(name);
        if (slot < 0) return false;
        if (!link) return true;
        if (linkat(AT_FDCWD, fdPath(out.unnamedFd).c_str(), AT_FDCWD, name.c_str(),
                   AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        int why = errno;
        releaseCleanupName(slot);
        slot = -1;
        if (why != EEXIST) {
            errno = why;
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

bool OutputFiles::open(std::string& error) {
    for (Output& out : outputs_) {
        if (out.path.empty()) continue;
        if (out.path == "-") {
            out.file = stdout;
            continue;
        }
        if (!out.direct) {
            if (!makeTemp(out, error)) return false;
            continue;
        }
        int fd = out.throughFd >= 0 ? fcntl(out.throughFd, F_DUPFD_CLOEXEC, 3)
                                    : ::open(out.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) out.file = fdopen(fd, "wb");
        if (out.file == nullptr) {
            error = describe(out.option, out.path) + ": " + std::strerror(errno);
            if (fd >= 0) ::close(fd);
            return false;
        }
    }
    return true;
}

bool OutputFiles::closeAll(std::string& error) {
    bool ok = true;
    for (Output& out : outputs_) {
        if (out.file == nullptr) continue;
        bool failed = std::ferror(out.file) != 0;
        if (out.file == stdout) {
            failed = std::fflush(stdout) != 0 || failed;
        } else {
            failed = std::fflush(out.file) != 0 || failed;
            // A new file is on the disk before it takes the old one's name.
            if (!failed && !out.direct) failed = fsync(fileno(out.file)) != 0;
            failed = std::fclose(out.file) != 0 || failed;
        }
        out.file = nullptr;
        if (failed && ok) {
            error = describe(out.option, out.path) +
                    ": cannot write: " + std::strerror(errno != 0 ? errno : EIO);
            ok = false;
        }
    }
    return ok;
}

void OutputFiles::forget(std::string& name, int& slot) {
    releaseCleanupName(slot);
    name.clear();
    slot = -1;
}

void OutputFiles::removeTemp(Output& out) {
    CleanupSignalsHeld held;
    if (out.unnamedFd >= 0) {
        ::close(out.unnamedFd);
        out.unnamedFd = -1;
    }
    if (!out.temp.empty()) {
        unlink(out.temp.c_str());
        forget(out.temp, out.tempSlot);
    }
}

// Gives the new file the target's path. False with errno, the target as it
// was.
bool OutputFiles::putInPlace(Output& out) {
    const char* target = out.target.c_str();
    if (!out.replaces) {
        if (out.unnamedFd >= 0) {
            // A link fails where anything has taken the path meanwhile.
            if (linkat(AT_FDCWD, fdPath(out.unnamedFd).c_str(), AT_FDCWD, target,
                       AT_SYMLINK_FOLLOW) != 0) {
                return false;
            }
        } else if (renameat2(AT_FDCWD, out.temp.c_str(), AT_FDCWD, target, RENAME_NOREPLACE) == 0) {
            forget(out.temp, out.tempSlot);
        } else if (errno == EINVAL && rename(out.temp.c_str(), target) == 0) {
            forget(out.temp, out.tempSlot);
        } else {
            return false;
        }
        out.placed = Placed::Made;
        return true;
    }
    if (out.unnamedFd >= 0 && out.temp.empty() && !nameBeside(out, out.temp, out.tempSlot, true)) {
        return false;
    }
    if (renameat2(AT_FDCWD, out.temp.c_str(), AT_FDCWD, target, RENAME_EXCHANGE) == 0) {
        out.placed = Placed::Exchanged;  // the old file has the temporary name now
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // No exchange here: the old file keeps a second name until the end.
    std::string aside;
    int asideSlot = -1;
    if (nameBeside(out, aside, asideSlot, false) && link(target, aside.c_str()) == 0) {
        if (rename(out.temp.c_str(), target) != 0) {
            int why = errno;
            unlink(aside.c_str());
            forget(aside, asideSlot);
            errno = why;
            return false;
        }
        out.aside = aside;
        out.asideSlot = asideSlot;
        out.placed = Placed::KeptAside;
    } else {
        releaseCleanupName(asideSlot);
        // Nor can the old file be kept: replaced for good.
        if (rename(out.temp.c_str(), target) != 0) return false;
        out.placed = Placed::Replaced;
    }
    forget(out.temp, out.tempSlot);
    return true;
}

// Puts back what was at the target before putInPlace. False when it cannot.
bool OutputFiles::putBack(Output& out) {
    const char* target = out.target.c_str();
    switch (out.placed) {
        case Placed::No:
            return true;
        case Placed::Made:
            if (unlink(target) != 0) return false;
            break;
        case Placed::Exchanged:
            if (renameat2(AT_FDCWD, out.temp.c_str(), AT_FDCWD, target, RENAME_EXCHANGE) != 0) {
                return false;
            }
            break;  // the temporary name has the new file again
        case Placed::KeptAside:
            if (rename(out.aside.c_str(), target) != 0) return false;
            forget(out.aside, out.asideSlot);
            break;
        case Placed::Replaced:
            return false;
    }
    out.placed = Placed::No;
    return true;
}

bool OutputFiles::finish(bool gifTaken, bool pngTaken, std::string& error) {
    errno = 0;
    if (!closeAll(error)) {
        abandon();
        return false;
    }
    const bool keep[COUNT] = {true, gifTaken, pngTaken};
    std::vector<Output*> placing;
    for (int i = 0; i < COUNT; ++i) {
        Output& out = outputs_[i];
        if (out.unnamedFd < 0 && out.temp.empty()) continue;
        if (keep[i]) {
            placing.push_back(&out);
        } else {
            removeTemp(out);
        }
    }

    // No signal may leave some outputs in place and others not.
    CleanupSignalsHeld held;
    for (size_t i = 0; i < placing.size(); ++i) {
        Output& failed = *placing[i];
        if (putInPlace(failed)) continue;
        error = describe(failed.option, failed.path) +
                ": cannot put it in place: " + std::strerror(errno);
        std::string changed;
        for (size_t j = i; j-- > 0;) {
            Output& done = *placing[j];
            if (putBack(done)) continue;
            changed += (changed.empty() ? "" : ", ") + describe(done.option, done.path);
            // An old file that could not be put back stays where it is now.
            if (done.placed == Placed::Exchanged) {
                changed += " (its old file is " + done.temp + ")";
                forget(done.temp, done.tempSlot);
            }
            if (done.placed == Placed::KeptAside) {
                changed += " (its old file is " + done.aside + ")";
                forget(done.aside, done.asideSlot);
            }
        }
        if (placing.size() > 1) {
            error += changed.empty() ? "; no output was changed" : "; changed: " + changed;
        }
        abandon();
        return false;
    }
    // Every output is in place: the old files go.
    for (Output* out : placing) {
        if (out->placed == Placed::Exchanged) {
            unlink(out->temp.c_str());
            forget(out->temp, out->tempSlot);
        }
        if (out->placed == Placed::KeptAside) {
            unlink(out->aside.c_str());
            forget(out->aside, out->asideSlot);
        }
        if (out->unnamedFd >= 0) {
            ::close(out->unnamedFd);
            out->unnamedFd = -1;
        }
        out->placed = Placed::No;
    }
    return true;
}

void OutputFiles::abandon() {
    std::string ignored;
    closeAll(ignored);
    for (Output& out : outputs_) removeTemp(out);
}

}  // namespace replay
