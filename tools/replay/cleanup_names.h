// SPDX-License-Identifier: MIT
// cleanup_names.h: the names of the run's own files that a terminating
// signal removes before the process ends.
//
// The table is fixed storage, so that the handler touches nothing but what
// unlink() needs. A name is entered while the signals are held, so that none
// comes between making a file and entering it.
#pragma once

#include <csignal>
#include <string>

namespace replay {

// Enters the name; -1 when the table is full or the name too long (errno
// is then ENAMETOOLONG). The first entry installs the handlers.
int claimCleanupName(const std::string& path);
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
