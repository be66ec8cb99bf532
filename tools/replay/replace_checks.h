// SPDX-License-Identifier: MIT
// replace_checks.h: whether a file may be made or replaced by renaming,
// found out before the run rather than after it.
#pragma once

#include <string>

namespace replay {

// Whether a new file can be renamed into place as `name` in the folder
// open as folderFd, replacing what is there when `exists`. Refuses
// what the kernel would refuse only at the rename: an immutable or
// append-only file or folder, a file that is a mount point, and someone
// else's file in a folder with the sticky bit. False with why.
bool canPutInPlace(int folderFd, const std::string& name, bool exists, std::string& why);

}  // namespace replay
