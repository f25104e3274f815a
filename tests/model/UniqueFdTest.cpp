/*
 * Checks that a UniqueFd closes its descriptor exactly when it should: on destruction, replacement
 * or request, but not after handing it over. The tests keep the plain number and ask the kernel
 * whether it is still open.
 */
#include "model/UniqueFd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <utility>

using namespace vellicor;

namespace {

int openSomething() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

bool isOpen(int fd) {
    // F_GETFD fails on a closed descriptor. Numbers are reused, so ask before opening anything
    // else.
    return ::fcntl(fd, F_GETFD) != -1;
}

} // namespace

TEST(UniqueFd, ClosesWhatItOwnsOnceAndNothingElse) {
    const int fd = openSomething();
    ASSERT_GE(fd, 0);
    { UniqueFd owner(fd); }
    EXPECT_FALSE(isOpen(fd)) << "dropped";

    UniqueFd owner(openSomething());
    const int first = owner.get();
    // The new descriptor is opened before the old one is closed, so it cannot get the same number
    // and make the next check fail.
    owner.reset(openSomething());
    EXPECT_FALSE(isOpen(first)) << "replaced";
    EXPECT_TRUE(isOpen(owner.get()));
    const int second = owner.get();
    // Closing first here would leave the owner holding a dead number.
    owner.reset(second);
    EXPECT_TRUE(isOpen(second)) << "reset to the descriptor it owns already";
    EXPECT_EQ(owner.close(), 0);
    EXPECT_FALSE(isOpen(second)) << "closed on request";
    EXPECT_FALSE(owner);
    EXPECT_EQ(owner.close(), 0) << "nothing owned, nothing closed";
}

TEST(UniqueFd, MovingAndReleasingHandTheDescriptorOver) {
    UniqueFd first(openSomething());
    const int fd = first.get();
    UniqueFd second(std::move(first));
    // With -1 left behind, the moved-from object has nothing to close.
    EXPECT_EQ(first.get(), -1);
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), fd);

    UniqueFd third(openSomething());
    const int replaced = third.get();
    third = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(third.get(), fd);
    EXPECT_FALSE(isOpen(replaced)) << "what the target owned before is closed";

    const int released = third.release();
    EXPECT_EQ(released, fd);
    EXPECT_FALSE(third);
    // After release there is nothing to close, so the descriptor survives this.
    third.reset();
    EXPECT_TRUE(isOpen(released)) << "released: the caller closes it";
    ::close(released);
}
