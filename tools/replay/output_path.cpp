// SPDX-License-Identifier: MIT
// Following an output path to the file it names, a folder at a time.
#include "tools/replay/output_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace replay {

namespace {

constexpr int MAX_LINKS = 40;  // as the kernel allows in one lookup

bool failWith(int error, std::string& why) {
    why = std::strerror(error);
    return false;
}

}  // namespace

bool locateOutput(const std::string& path, OutputPath& found, std::string& why) {
    found = OutputPath{};
    if (stat(path.c_str(), &found.st) == 0) {
        found.exists = true;
        if (!S_ISREG(found.st.st_mode)) return true;  // written where it is
    } else if (errno != ENOENT) {
        return failWith(errno, why);
    }

    // Each step: the folder part is opened (from the working folder, or from
    // the folder of the link that named it), and the name looked at there.
    platform::OwnedDescriptor folder;
    int base = AT_FDCWD;
    std::string name = path;
    for (int hops = 0;; ++hops) {
        size_t slash = name.rfind('/');
        std::string folderPart = slash == std::string::npos ? "."
                                 : slash == 0               ? "/"
                                                            : name.substr(0, slash);
        std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
        int fd = openat(base, folderPart.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return failWith(errno, why);
        folder.reset(fd);
        if (leaf.empty() || leaf == "." || leaf == "..") return failWith(EISDIR, why);

        struct stat st {};
        if (fstatat(fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || found.exists) return failWith(errno, why);
            found.name = leaf;  // to be made
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            // What the first look found, unless it changed meanwhile.
            if (!found.exists || st.st_dev != found.st.st_dev || st.st_ino != found.st.st_ino) {
                return failWith(found.exists ? ENOENT : EEXIST, why);
            }
            found.name = leaf;
            break;
        }
        if (hops == MAX_LINKS) return failWith(ELOOP, why);
        char text[PATH_MAX];
        ssize_t n = readlinkat(fd, leaf.c_str(), text, sizeof text - 1);
        if (n < 0) return failWith(errno, why);
        name.assign(text, static_cast<size_t>(n));
        base = name.starts_with("/") ? AT_FDCWD : fd;
        if (name.empty()) return failWith(ENOENT, why);
    }
    found.folderFd = std::move(folder);
    return true;
}

}  // namespace replay
