/*
 * Checks that switching launch at login registers or removes the login item, and that a failure
 * goes to the system log, since setLaunchAtLogin returns nothing the caller could check.
 */
#include "app/LaunchAtLogin.h"

#include "fakes/FakeLoginItem.h"
#include "fakes/FakeSystemLog.h"

#include <gtest/gtest.h>

using namespace vellicor;

TEST(LaunchAtLogin, ChangesTheItemAndLogsAFailureWithoutTellingTheCaller) {
    FakeLoginItem item;
    FakeSystemLog log;
    setLaunchAtLogin(true, item, log);
    EXPECT_TRUE(item.registered);
    setLaunchAtLogin(false, item, log);
    EXPECT_FALSE(item.registered);
    EXPECT_TRUE(log.lines.empty());

    item.error = "No such file or directory";
    setLaunchAtLogin(false, item, log);
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "Vellicor: login item change failed: No such file or directory"});
}
