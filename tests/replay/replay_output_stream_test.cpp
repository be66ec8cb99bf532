// SPDX-License-Identifier: MIT
// The outputs' stream: the size limit, and the first reason a write failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/replay/output_stream.h"

namespace replay {
namespace {

// A file of the test's own, removed when the test ends.
class ScratchFile {
public:
    ScratchFile() {
        char name[] = "/tmp/quorvel-stream-XXXXXX";
        fd_ = mkstemp(name);
        path_ = name;
    }
    ~ScratchFile() {
        if (fd_ >= 0) ::close(fd_);
        unlink(path_.c_str());
    }
    int writer() const { return ::open(path_.c_str(), O_WRONLY | O_CLOEXEC); }
    off_t size() const { return lseek(fd_, 0, SEEK_END); }

private:
    int fd_ = -1;
    std::string path_;
};

TEST(OutputStream, StopsAtTheLimitWithAllThatFitsWritten) {
    // Written through stdio's buffer in pieces: the piece that would pass
    // the limit fails, and nothing after it goes through.
    for (uint64_t limit : {uint64_t{0}, uint64_t{1}, uint64_t{4095}, uint64_t{100000}}) {
        ScratchFile file;
        OutputStream stream;
        std::FILE* out = stream.open(platform::OwnedDescriptor(file.writer()), limit);
        ASSERT_NE(out, nullptr);
        const std::string line(99, 'x');
        for (int i = 0; i < 2000; ++i) std::fprintf(out, "%s\n", line.c_str());
        EXPECT_FALSE(stream.close(true)) << limit;
        EXPECT_TRUE(stream.limitReached()) << limit;
        EXPECT_EQ(stream.failure(), EFBIG) << limit;
        EXPECT_LE(static_cast<uint64_t>(file.size()), limit);
    }
}

TEST(OutputStream, WithinTheLimitEverythingIsWritten) {
    ScratchFile file;
    OutputStream stream;
    std::FILE* out = stream.open(platform::OwnedDescriptor(file.writer()), 200000);
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < 2000; ++i) std::fputs("0123456789012345678901234567890123456789\n", out);
    EXPECT_TRUE(stream.close(true));
    EXPECT_EQ(stream.failure(), 0);
    EXPECT_FALSE(stream.limitReached());
    EXPECT_EQ(file.size(), 2000 * 41);
}

// A descriptor that no write gets through, with why.
int fullDevice() {
    return ::open("/dev/full", O_WRONLY | O_CLOEXEC);
}
int pipeWithoutReader() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    ::close(ends[0]);
    return ends[1];
}

// The first failure is the reason: not the EIO or EBADF of what follows,
// nor what the close says.
TEST(OutputStream, KeepsTheFirstReasonThroughTheClose) {
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    struct Case {
        const char* name;
        int (*open)();
        int expected;
    };
    const Case cases[] = {
        {"a full device", fullDevice, ENOSPC},
        {"a pipe whose reader has gone", pipeWithoutReader, EPIPE},
    };
    for (const Case& c : cases) {
        int fd = c.open();
        ASSERT_GE(fd, 0) << c.name;
        OutputStream stream;
        std::FILE* out = stream.open(platform::OwnedDescriptor(fd), 1 << 20);
        ASSERT_NE(out, nullptr);
        for (int i = 0; i < 1000; ++i) std::fputs("a line of the trace\n", out);
        EXPECT_TRUE(std::ferror(out) != 0) << c.name;
        EXPECT_FALSE(stream.close(false)) << c.name;
        EXPECT_EQ(stream.failure(), c.expected)
            << c.name << ": " << std::strerror(stream.failure());
        EXPECT_FALSE(stream.limitReached()) << c.name;
    }
    sigaction(SIGPIPE, &old, nullptr);
}

}  // namespace
}  // namespace replay
