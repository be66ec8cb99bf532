// SPDX-License-Identifier: MIT
// Removing the run's named temporary files when a signal ends it.
#include "tools/replay/cleanup_names.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace replay {

namespace {

// One for each output: its new file while that has a name beside the
// target. An old file kept aside is never entered: it is the user's.
constexpr int MAX_NAMES = 3;
constexpr size_t MAX_NAME_BYTES = NAME_MAX + 1;
// Plain descriptors, borrowed from the outputs that own them (and hold them
// open while their names are entered): the handler only reads them, and
// may run no destructor.
int folders[MAX_NAMES];
char names[MAX_NAMES][MAX_NAME_BYTES];
volatile sig_atomic_t inUse[MAX_NAMES];

// Every signal whose default action ends the process and that a handler may
// catch; SIGPIPE and SIGXFSZ are ignored, so that writes fail instead.
constexpr int CLEANUP_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,
                                   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

// Removes the files, then lets the signal do what it does.
void removeAndRaise(int sig) {
    for (int i = 0; i < MAX_NAMES; ++i) {
        if (inUse[i]) unlinkat(folders[i], names[i], 0);
    }
    raise(sig);  // SA_RESETHAND has put back the default action
}

void installHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int sig : CLEANUP_SIGNALS) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // ignored by whoever started us
        struct sigaction action {};
        action.sa_handler = removeAndRaise;
        action.sa_flags = SA_RESETHAND;
        sigfillset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

}  // namespace

int claimCleanupName(int folderFd, const char* name) {
    installHandlers();
    size_t length = std::strlen(name);
    if (length >= MAX_NAME_BYTES) {
        errno = ENAMETOOLONG;
        return -1;
    }
    for (int slot = 0; slot < MAX_NAMES; ++slot) {
        if (inUse[slot]) continue;
        folders[slot] = folderFd;
        std::memcpy(names[slot], name, length + 1);
        inUse[slot] = 1;
        return slot;
    }
    errno = ENAMETOOLONG;
    return -1;
}

void releaseCleanupName(int slot) {
    if (slot >= 0 && slot < MAX_NAMES) inUse[slot] = 0;
}

CleanupSignalsHeld::CleanupSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : CLEANUP_SIGNALS) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, &old_);
}

CleanupSignalsHeld::~CleanupSignalsHeld() {
    sigprocmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace replay
