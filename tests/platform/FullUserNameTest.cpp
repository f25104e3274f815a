// The user's full name from the user database: the GECOS field up to its first comma.

#include "platform/FullUserName.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace vellicor;

TEST(FullUserName, TheNameIsTheGecosFieldUpToItsFirstComma) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ada Lovelace,Room 4,555-1234,", "Ada Lovelace"},
        {"Ada Lovelace", "Ada Lovelace"},
        {",,,", ""},
        {"", ""},
        {"  Grace  Hopper ,", "  Grace  Hopper "}, // the blanks are the greeting's to split
    };
    for (const auto& [gecos, name] : cases)
        EXPECT_EQ(gecosFullName(gecos), name) << gecos;
}

TEST(FullUserName, ReadsTheEntryOfTheUserAndNothingForAnUnknownOne) {
    const passwd* own = ::getpwuid(::getuid());
    ASSERT_TRUE(own);
    EXPECT_EQ(LinuxFullUserName().fullName(), gecosFullName(own->pw_gecos ? own->pw_gecos : ""));
    EXPECT_EQ(LinuxFullUserName(uid_t(3'999'999'999u)).fullName(), "");
}
