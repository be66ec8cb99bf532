// SPDX-License-Identifier: MIT
// Following an output path to the file it names.
#include "tools/replay/output_path.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace replay {

namespace {

constexpr int MAX_LINKS = 40;  // as the kernel allows in one lookup

// realpath() as a string; empty when it fails (errno tells why).
std::string resolved(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string out = real;
    std::free(real);
    return out;
}

}  // namespace

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool locateOutput(const std::string& path, OutputPath& found, std::string& why) {
    found = OutputPath{};
    if (stat(path.c_str(), &found.st) == 0) {
        found.exists = true;
        if (!S_ISREG(found.st.st_mode)) {
            found.target = path;
            return true;
        }
        // The folder to write beside it in is that of the file itself.
        found.target = resolved(path);
        struct stat again {};
        if (found.target.empty() || stat(found.target.c_str(), &again) != 0 ||
            again.st_dev != found.st.st_dev || again.st_ino != found.st.st_ino) {
            why = "cannot tell which folder the file is in";
            return false;
        }
        return true;
    }
    if (errno != ENOENT) {
        why = std::strerror(errno);
        return false;
    }

    // Nothing there yet: follow dangling links to the name to be made.
    std::string name = path;
    for (int hops = 0;; ++hops) {
        struct stat link {};
        if (lstat(name.c_str(), &link) != 0) {
            if (errno != ENOENT) {
                why = std::strerror(errno);
                return false;
            }
            break;
        }
        if (!S_ISLNK(link.st_mode) || hops == MAX_LINKS) {
            why = std::strerror(S_ISLNK(link.st_mode) ? ELOOP : ENOENT);
            return false;
        }
        char text[PATH_MAX];
        ssize_t n = readlink(name.c_str(), text, sizeof text - 1);
        if (n < 0) {
            why = std::strerror(errno);
            return false;
        }
        std::string to(text, static_cast<size_t>(n));
        name = to.starts_with("/") ? to : folderOf(name) + "/" + to;
    }

    std::string leaf = nameOf(name);
    if (leaf.empty() || leaf == "." || leaf == "..") {
        why = std::strerror(EISDIR);
        return false;
    }
    std::string folder = resolved(folderOf(name));
    if (folder.empty()) {
        why = std::strerror(errno);
        return false;
    }
    found.target = (folder == "/" ? "" : folder) + "/" + leaf;
    return true;
}

}  // namespace replay
