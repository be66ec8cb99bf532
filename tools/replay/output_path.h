// SPDX-License-Identifier: MIT
// output_path.h: which file an output path names, links followed.
#pragma once

#include <sys/stat.h>

#include <string>

namespace replay {

struct OutputPath {
    bool exists = false;
    struct stat st {};   // when it exists
    std::string target;  // a regular file or one to be made: its full path,
                         // with every link followed; else the path as given
};

// Finds what the path names. A symbolic link is followed to its last target,
// also when that does not exist yet (the file to be made is then the
// target); the folder of a file to be made must exist. False with why
// (an errno text, or a short phrase) when the path cannot be written.
bool locateOutput(const std::string& path, OutputPath& found, std::string& why);

// The folder part and the name part of a full path.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

}  // namespace replay
