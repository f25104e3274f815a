/*
 * Checks who closes a descriptor given to UniqueDir::adopt: a listing keeps it open, even through
 * a move, until reset, while a descriptor that is no folder is closed at once.
 */
#include "platform/UniqueDir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <utility>

using namespace vellicor;

namespace {

bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

} // namespace

TEST(UniqueDir, TheListingOwnsItsFolderDescriptor) {
    UniqueFd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int fd = folder.get();
    UniqueDir dir = UniqueDir::adopt(std::move(folder));
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir.fd(), fd);
    EXPECT_NE(::readdir(dir.get()), nullptr);

    UniqueDir moved(std::move(dir));
    EXPECT_FALSE(dir);
    EXPECT_TRUE(isOpen(fd));
    moved.reset();
    EXPECT_FALSE(isOpen(fd)) << "closed with the listing";
}

TEST(UniqueDir, AFileGivesNoListingAndIsClosed) {
    UniqueFd file(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int fd = file.get();
    // Cleared first, so that the ENOTDIR checked below comes from this adopt and survives the
    // closing.
    errno = 0;
    EXPECT_FALSE(UniqueDir::adopt(std::move(file)));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_FALSE(isOpen(fd));
}
