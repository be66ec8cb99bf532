// SPDX-License-Identifier: MIT
// Writing the outputs beside their files and putting them in place.
#include "tools/replay/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>
#include <vector>

#include "tools/replay/output_path.h"

namespace replay {

namespace {

// The temporary files, for a signal handler to remove: fixed storage, so
// that the handler touches nothing but what unlink() needs.
constexpr int MAX_TEMPS = 3;
constexpr size_t MAX_TEMP_PATH = PATH_MAX + 256;
char tempPaths[MAX_TEMPS][MAX_TEMP_PATH];
volatile sig_atomic_t tempInUse[MAX_TEMPS];

constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Removes the temporary files, then lets the signal do what it does.
void removeTempsAndRaise(int sig) {
    for (int i = 0; i < MAX_TEMPS; ++i) {
        if (tempInUse[i]) unlink(tempPaths[i]);
    }
    raise(sig);  // SA_RESETHAND has put back the default action
}

void installCleanup() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int sig : CLEANUP_SIGNALS) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // ignored by whoever started us
        struct sigaction action {};
        action.sa_handler = removeTempsAndRaise;
        action.sa_flags = SA_RESETHAND;
        sigfillset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

// While a temporary file is made and entered in the table, no cleanup
// signal may come between.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int sig : CLEANUP_SIGNALS) sigaddset(&held, sig);
        sigprocmask(SIG_BLOCK, &held, &old_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_;
};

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

bool OutputFiles::check(const Options& options, int scriptFd, const StandardStreams& closed,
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

bool OutputFiles::makeTemp(Output& out, std::string& error) {
    installCleanup();
    int slot = 0;
    while (slot < MAX_TEMPS && tempInUse[slot]) ++slot;
    // The name part is cut short so that the temporary name stays legal.
    std::string stem = folderOf(out.target) + "/." + nameOf(out.target).substr(0, 200) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = stem + randomSuffix();
        if (slot == MAX_TEMPS || temp.size() >= MAX_TEMP_PATH) {
            error = std::string(out.option) + " " + out.path + ": " + std::strerror(ENAMETOOLONG);
            return false;
        }
        SignalsHeld held;
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = std::string(out.option) + " " + out.path +
                    ": cannot make a file beside it: " + std::strerror(errno);
            return false;
        }
        std::memcpy(tempPaths[slot], temp.c_str(), temp.size() + 1);
        tempInUse[slot] = 1;
        out.temp = temp;
        out.tempSlot = slot;
        if (out.replaces) {
            fchmod(fd, out.mode);
            // Only root may give a file away; others keep the group if they
            // may, and else the file is theirs, as a new one would be.
            if (fchown(fd, out.uid, out.gid) != 0) {
                int kept = fchown(fd, static_cast<uid_t>(-1), out.gid);
                static_cast<void>(kept);
            }
        }
        out.file = fdopen(fd, "wb");
        if (out.file == nullptr) {
            error = std::string(out.option) + " " + out.path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        return true;
    }
    error = std::string(out.option) + " " + out.path + ": cannot make a file beside it";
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
            error = std::string(out.option) + " " + out.path + ": " + std::strerror(errno);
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
            failed = std::fclose(out.file) != 0 || failed;
        }
        out.file = nullptr;
        if (failed && ok) {
            error = std::string(out.option) + " " + out.path +
                    ": cannot write: " + std::strerror(errno != 0 ? errno : EIO);
            ok = false;
        }
    }
    return ok;
}

void OutputFiles::removeTemp(Output& out) {
    if (out.temp.empty()) return;
    SignalsHeld held;
    unlink(out.temp.c_str());
    tempInUse[out.tempSlot] = 0;
    out.temp.clear();
    out.tempSlot = -1;
}

bool OutputFiles::finish(bool gifTaken, bool pngTaken, std::string& error) {
    errno = 0;
    if (!closeAll(error)) {
        abandon();
        return false;
    }
    const bool keep[COUNT] = {true, gifTaken, pngTaken};
    for (int i = 0; i < COUNT; ++i) {
        Output& out = outputs_[i];
        if (out.temp.empty()) continue;
        if (!keep[i]) {
            removeTemp(out);
            continue;
        }
        SignalsHeld held;
        if (rename(out.temp.c_str(), out.target.c_str()) != 0) {
            error = std::string(out.option) + " " + out.path +
                    ": cannot put it in place: " + std::strerror(errno);
            abandon();
            return false;
        }
        tempInUse[out.tempSlot] = 0;
        out.temp.clear();
        out.tempSlot = -1;
    }
    return true;
}

void OutputFiles::abandon() {
    std::string ignored;
    closeAll(ignored);
    for (Output& out : outputs_) removeTemp(out);
}

}  // namespace replay
