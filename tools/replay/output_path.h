// SPDX-License-Identifier: MIT
// output_path.h: which file an output path names, links followed, and the
// folder it is in, held open.
//
// Everything later is done from the folder's descriptor (openat, renameat2,
// linkat, unlinkat): the folder stays the one found here when it is renamed
// or something is mounted over it during the run, and a working folder
// deeper than PATH_MAX works as well as any.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/owned/owned_descriptor.h"

namespace replay {

struct OutputPath {
    bool exists = false;
    struct stat st {};  // when it exists
    // A regular file, or one to be made: the folder that holds it and its
    // name there, every symbolic link followed. Else (a device, a fifo, a
    // folder) none, and the path is opened as given.
    platform::OwnedDescriptor folderFd;
    std::string name;
};

// Finds what the path names. A symbolic link is followed to its last target,
// also when that does not exist yet (the file to be made is then the
// target); the folder of a file to be made must exist. False with why
// (an errno text) when the path cannot be written.
bool locateOutput(const std::string& path, OutputPath& found, std::string& why);

}  // namespace replay
