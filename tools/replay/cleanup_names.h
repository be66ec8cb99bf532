// SPDX-License-Identifier: MIT
// cleanup_names.h: the names of the run's own files that a terminating
// signal removes before the process ends.
//
// The table is fixed storage, so that the handler touches nothing but what
// unlink() needs. A name is entered while the signals are held, so that none
// comes between making a file and entering it.
#pragma once

#include <csignal>

namespace replay {

// Enters the name, in the folder open as folderFd (which must stay open
// while the name is entered); -1 when the table is full or the name too
// long (errno is then ENAMETOOLONG). The first entry installs the handlers.
// Only a file of the run's own is ever entered, never one of the user's.
int claimCleanupName(int folderFd, const char* name);
// Takes the name out of the table: the file is gone, or is to stay.
void releaseCleanupName(int slot);

// Holds the signals that clean up, for as long as it lives.
class CleanupSignalsHeld {
public:
    CleanupSignalsHeld();
    ~CleanupSignalsHeld();
    CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
    CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

private:
    sigset_t old_;
};

}  // namespace replay
