// SPDX-License-Identifier: MIT
// The rename rules that can be checked before anything is written.
#include "tools/replay/replace_checks.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace replay {

namespace {

// Whether the process may act as the owner of any file (root, as a rule).
bool actsAsEveryOwner() {
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// The flags that stop a rename; false when they cannot be read. An empty
// name: the folder itself.
bool readStatus(int folderFd, const std::string& name, struct statx& st) {
    int flags = name.empty() ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW;
    return statx(folderFd, name.c_str(), flags, STATX_BASIC_STATS, &st) == 0;
}

bool has(const struct statx& st, uint64_t attribute) {
    return (st.stx_attributes_mask & attribute) != 0 && (st.stx_attributes & attribute) != 0;
}

}  // namespace

bool canPutInPlace(int folderFd, const std::string& name, bool exists, std::string& why) {
    struct statx folder {};
    if (!readStatus(folderFd, "", folder)) {
        why = std::strerror(errno);
        return false;
    }
    // A rename removes a name from the folder, which neither flag allows.
    if (has(folder, STATX_ATTR_IMMUTABLE)) {
        why = "its folder is immutable";
        return false;
    }
    if (has(folder, STATX_ATTR_APPEND)) {
        why = "its folder is append-only";
        return false;
    }
    if (!exists) return true;

    struct statx file {};
    if (!readStatus(folderFd, name, file)) {
        why = std::strerror(errno);
        return false;
    }
    if (has(file, STATX_ATTR_IMMUTABLE)) {
        why = "it is immutable";
        return false;
    }
    if (has(file, STATX_ATTR_APPEND)) {
        why = "it is append-only";
        return false;
    }
    // A file mounted over the name (a bind mount) cannot be renamed onto.
    // Where the kernel cannot tell, another device is the sign of one.
    bool mounted = (file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0
                       ? (file.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0
                       : file.stx_dev_major != folder.stx_dev_major ||
                             file.stx_dev_minor != folder.stx_dev_minor;
    if (mounted) {
        why = "it is a mount point";
        return false;
    }
    // In a folder with the sticky bit only the file's owner, the folder's
    // owner or one acting as every owner may rename over a file.
    uid_t me = geteuid();
    if ((folder.stx_mode & S_ISVTX) != 0 && file.stx_uid != me && folder.stx_uid != me &&
        !actsAsEveryOwner()) {
        why = "it is someone else's in a folder with the sticky bit";
        return false;
    }
    return true;
}

}  // namespace replay
