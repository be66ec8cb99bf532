// SPDX-License-Identifier: MIT
// A descriptor with one owner: closed exactly once, by whoever holds it
// last, and the closing leaves errno to the error path it serves.
#include "platform/owned/owned_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace platform {
namespace {

bool isOpen(int fd) {
    return fcntl(fd, F_GETFD) >= 0;
}

int openOne() {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return fd;
}

TEST(OwnedDescriptor, ClosesWhenTheLastOwnerGoes) {
    const int fd = openOne();
    {
        OwnedDescriptor first(fd);
        OwnedDescriptor second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), fd);
        std::vector<OwnedDescriptor> held;
        held.push_back(std::move(second));
        held.reserve(16);  // moved again inside the vector
        EXPECT_TRUE(isOpen(fd));
    }
    EXPECT_FALSE(isOpen(fd));
}

TEST(OwnedDescriptor, TakingAnotherClosesTheOldOne) {
    const int a = openOne();
    const int b = openOne();
    OwnedDescriptor owner(a);
    OwnedDescriptor other(b);
    owner = std::move(other);
    EXPECT_FALSE(isOpen(a));
    EXPECT_TRUE(isOpen(b));
    owner = std::move(owner);  // onto itself: still held
    EXPECT_TRUE(isOpen(b));
    owner.reset();
    EXPECT_FALSE(isOpen(b));
}

TEST(OwnedDescriptor, ReleasedIsNotClosed) {
    const int fd = openOne();
    int given = -1;
    {
        OwnedDescriptor owner(fd);
        given = owner.release();
    }
    EXPECT_EQ(given, fd);
    EXPECT_TRUE(isOpen(fd));
    close(fd);
}

TEST(OwnedDescriptor, ClosingOnTheWayOutKeepsErrno) {
    {
        OwnedDescriptor owner(openOne());
        errno = ENOSPC;  // the reason the error path is about to name
    }
    EXPECT_EQ(errno, ENOSPC);
}

TEST(OwnedDescriptor, CloseSaysWhenItFailed) {
    OwnedDescriptor none;
    EXPECT_TRUE(none.close());
    EXPECT_TRUE(OwnedDescriptor(-5).close());  // a negative one is none

    // Closed behind the owner's back: its own close fails with EBADF and
    // then holds nothing.
    const int fd = openOne();
    OwnedDescriptor owner(fd);
    close(fd);
    errno = 0;
    EXPECT_FALSE(owner.close());
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(owner);
}

}  // namespace
}  // namespace platform
