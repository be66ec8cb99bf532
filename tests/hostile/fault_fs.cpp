// SPDX-License-Identifier: MIT
// A file system of the tests' own that fails what it is told to: the
// folder BACKING shown at MOUNTPOINT, as a file system that lacks what the
// kernel's own have (hard links, renames that exchange or refuse to
// replace, files without a name) or whose disk fills at a chosen write.
//
//   quorvel-fault-fs BACKING MOUNTPOINT [FAULT...]
//     --no-link              link() fails with EPERM, as on vfat or exFAT
//     --no-exchange          a rename with RENAME_EXCHANGE fails (EINVAL)
//     --no-noreplace         so does one with RENAME_NOREPLACE
//     --write-error E:BYTES  once BYTES bytes have been written in all,
//                            every write fails with E (ENOSPC, EDQUOT,
//                            EFBIG, EIO)
//     --write-errors N       only the first N of those fail; the writes
//                            after them go through (room made again)
//     --fsync-error E        every fsync fails with E
//     --rename-error E:N     the Nth rename (from 1) that the faults above
//                            leave it able to do fails with E
//
// It runs in the foreground, one request at a time, until it is unmounted
// (fusermount3 -u, or umount) or killed. Nothing is cached by the kernel,
// so that each write reaches it when it is made. It never makes files
// without a name (O_TMPFILE fails with EOPNOTSUPP).
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Faults {
    bool noLink = false;
    bool noExchange = false;
    bool noNoReplace = false;
    int writeError = 0;
    long long writeErrorAfter = 0;
    long long writeErrorCount = -1;  // -1: every one
    int fsyncError = 0;
    int renameError = 0;
    long renameErrorAt = 0;
};

Faults faults;
int backing = -1;
long long bytesWritten = 0;
long renames = 0;

// The path FUSE gives ("/a/b") as one under the backing folder.
std::string under(const char* path) {
    while (*path == '/') ++path;
    return *path == '\0' ? "." : path;
}

int result(int r) {
    return r < 0 ? -errno : 0;
}

int onGetattr(const char* path, struct stat* st, fuse_file_info* fi) {
    if (fi != nullptr) return result(fstat(static_cast<int>(fi->fh), st));
    return result(fstatat(backing, under(path).c_str(), st, AT_SYMLINK_NOFOLLOW));
}

int onReadlink(const char* path, char* buffer, size_t size) {
    ssize_t n = readlinkat(backing, under(path).c_str(), buffer, size - 1);
    if (n < 0) return -errno;
    buffer[n] = '\0';
    return 0;
}

int onMknod(const char* path, mode_t mode, dev_t device) {
    return result(mknodat(backing, under(path).c_str(), mode, device));
}

int onMkdir(const char* path, mode_t mode) {
    return result(mkdirat(backing, under(path).c_str(), mode));
}

int onUnlink(const char* path) {
    return result(unlinkat(backing, under(path).c_str(), 0));
}

int onRmdir(const char* path) {
    return result(unlinkat(backing, under(path).c_str(), AT_REMOVEDIR));
}

int onSymlink(const char* to, const char* path) {
    return result(symlinkat(to, backing, under(path).c_str()));
}

int onRename(const char* from, const char* to, unsigned int flags) {
    if ((flags & RENAME_EXCHANGE) != 0 && faults.noExchange) return -EINVAL;
    if ((flags & RENAME_NOREPLACE) != 0 && faults.noNoReplace) return -EINVAL;
    // Only the renames this file system can do are counted.
    ++renames;
    if (faults.renameError != 0 && renames == faults.renameErrorAt) return -faults.renameError;
    return result(renameat2(backing, under(from).c_str(), backing, under(to).c_str(), flags));
}

int onLink(const char* from, const char* to) {
    if (faults.noLink) return -EPERM;
    return result(linkat(backing, under(from).c_str(), backing, under(to).c_str(), 0));
}

int onChmod(const char* path, mode_t mode, fuse_file_info* fi) {
    if (fi != nullptr) return result(fchmod(static_cast<int>(fi->fh), mode));
    return result(fchmodat(backing, under(path).c_str(), mode, 0));
}

int onChown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
    if (fi != nullptr) return result(fchown(static_cast<int>(fi->fh), uid, gid));
    return result(fchownat(backing, under(path).c_str(), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int onTruncate(const char* path, off_t size, fuse_file_info* fi) {
    if (fi != nullptr) return result(ftruncate(static_cast<int>(fi->fh), size));
    int fd = openat(backing, under(path).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    int r = result(ftruncate(fd, size));
    close(fd);
    return r;
}

int onOpen(const char* path, fuse_file_info* fi) {
    int fd = openat(backing, under(path).c_str(), (fi->flags & ~O_NOFOLLOW) | O_CLOEXEC);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    fi->direct_io = 1;
    return 0;
}

int onCreate(const char* path, mode_t mode, fuse_file_info* fi) {
    int fd = openat(backing, under(path).c_str(), fi->flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    fi->direct_io = 1;
    return 0;
}

int onRead(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    ssize_t n = pread(static_cast<int>(fi->fh), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int onWrite(const char*, const char* bytes, size_t size, off_t offset, fuse_file_info* fi) {
    if (faults.writeError != 0 && faults.writeErrorCount != 0 &&
        bytesWritten + static_cast<long long>(size) > faults.writeErrorAfter) {
        // What still fits goes, as on a disk that fills.
        long long room = faults.writeErrorAfter - bytesWritten;
        if (room <= 0) {
            if (faults.writeErrorCount > 0) --faults.writeErrorCount;
            return -faults.writeError;
        }
        size = static_cast<size_t>(room);
    }
    ssize_t n = pwrite(static_cast<int>(fi->fh), bytes, size, offset);
    if (n < 0) return -errno;
    bytesWritten += n;
    return static_cast<int>(n);
}

int onStatfs(const char*, struct statvfs* st) {
    return result(fstatvfs(backing, st));
}

int onRelease(const char*, fuse_file_info* fi) {
    close(static_cast<int>(fi->fh));
    return 0;
}

int onFsync(const char*, int, fuse_file_info* fi) {
    if (faults.fsyncError != 0) return -faults.fsyncError;
    return result(::fsync(static_cast<int>(fi->fh)));
}

int onReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
              fuse_readdir_flags) {
    int fd = openat(backing, under(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -errno;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return -errno;
    }
    while (dirent* entry = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
    }
    closedir(dir);
    return 0;
}

int onUtimens(const char* path, const struct timespec times[2], fuse_file_info* fi) {
    if (fi != nullptr) return result(futimens(static_cast<int>(fi->fh), times));
    return result(utimensat(backing, under(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

void* onInit(fuse_conn_info*, fuse_config* config) {
    // Nothing cached: every call reaches the file system when it is made.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    return nullptr;
}

int errnoNamed(const char* name) {
    struct Named {
        const char* name;
        int value;
    };
    static const Named NAMES[] = {{"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG},
                                  {"EIO", EIO},       {"EPERM", EPERM},   {"EACCES", EACCES},
                                  {"EROFS", EROFS}};
    for (const Named& n : NAMES) {
        if (std::strcmp(n.name, name) == 0) return n.value;
    }
    return 0;
}

// "E:NUMBER" into its parts; false when it is not that.
bool errnoAndNumber(const char* text, int& error, long long& number) {
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr) return false;
    error = errnoNamed(std::string(text, colon).c_str());
    char* end = nullptr;
    number = std::strtoll(colon + 1, &end, 10);
    return error != 0 && *end == '\0' && number >= 0;
}

int usage(const char* why) {
    std::fprintf(stderr, "quorvel-fault-fs: %s\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage("usage: quorvel-fault-fs BACKING MOUNTPOINT [FAULT...]");
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        long long number = 0;
        if (arg == "--no-link") {
            faults.noLink = true;
        } else if (arg == "--no-exchange") {
            faults.noExchange = true;
        } else if (arg == "--no-noreplace") {
            faults.noNoReplace = true;
        } else if (arg == "--write-error" && i + 1 < argc &&
                   errnoAndNumber(argv[++i], faults.writeError, faults.writeErrorAfter)) {
        } else if (arg == "--write-errors" && i + 1 < argc &&
                   (faults.writeErrorCount = std::atoll(argv[++i])) > 0) {
        } else if (arg == "--fsync-error" && i + 1 < argc &&
                   (faults.fsyncError = errnoNamed(argv[++i])) != 0) {
        } else if (arg == "--rename-error" && i + 1 < argc &&
                   errnoAndNumber(argv[++i], faults.renameError, number) && number > 0) {
            faults.renameErrorAt = static_cast<long>(number);
        } else {
            return usage(("bad fault " + arg).c_str());
        }
    }
    backing = ::open(argv[1], O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (backing < 0) return usage((std::string(argv[1]) + ": " + std::strerror(errno)).c_str());

    fuse_operations ops{};
    ops.getattr = onGetattr;
    ops.readlink = onReadlink;
    ops.mknod = onMknod;
    ops.mkdir = onMkdir;
    ops.unlink = onUnlink;
    ops.rmdir = onRmdir;
    ops.symlink = onSymlink;
    ops.rename = onRename;
    ops.link = onLink;
    ops.chmod = onChmod;
    ops.chown = onChown;
    ops.truncate = onTruncate;
    ops.open = onOpen;
    ops.read = onRead;
    ops.write = onWrite;
    ops.statfs = onStatfs;
    ops.release = onRelease;
    ops.fsync = onFsync;
    ops.readdir = onReaddir;
    ops.init = onInit;
    ops.create = onCreate;
    ops.utimens = onUtimens;

    // Root's view of the files is the backing folder's: the kernel checks
    // the permissions as it would there.
    std::vector<char*> fuseArgs = {argv[0],
                                   argv[2],
                                   const_cast<char*>("-f"),
                                   const_cast<char*>("-s"),
                                   const_cast<char*>("-o"),
                                   const_cast<char*>("default_permissions,fsname=quorvel-fault")};
    return fuse_main(static_cast<int>(fuseArgs.size()), fuseArgs.data(), &ops, nullptr);
}
