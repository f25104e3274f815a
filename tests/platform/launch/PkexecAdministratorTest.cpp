/*
 * Runs an administrator launcher against a shell script that takes the place of pkexec, so that a
 * grant, a dismissal and a refusal are played without any password prompt. Each test gets a
 * temporary folder, the script written there ends in a chosen way, and the test checks the outcome
 * and message that come back from run().
 */
#include "platform/PkexecAdministrator.h"

#include "platform/FileSystem.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;
using Outcome = AdministratorResult::Outcome;

namespace {

// pkexec played by a script: what it does with the command stands for what polkit decides.
class Pkexec : public ::testing::Test {
protected:
    fs::path top;

    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "vellicor-pkexec-XXXXXX").string();
        // mkdtemp fills in the six X's in place, which is why the name is kept in a writable
        // string.
        ASSERT_TRUE(::mkdtemp(name.data()));
        top = name;
    }
    void TearDown() override { fs::remove_all(top); }

    PkexecAdministrator standIn(const std::string& body) {
        const fs::path script = top / "pkexec";
        // The stream is a temporary, so the file is closed by the end of this statement; a script
        // still open for writing could not be executed.
        std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(script, fs::perms::owner_all);
        return PkexecAdministrator(script.string());
    }
};

} // namespace

TEST_F(Pkexec, TheCommandRunsWithItsArgumentsUntouched) {
    // Granted: pkexec runs the command as given.
    auto admin = standIn("exec \"$@\"");
    // Blanks, a quote and $( ) would be changed if a shell read the path again. The target need
    // not exist, as ln -s does not look for it.
    const fs::path target = top / "it's a $(bundle)" / "tavry-cli";
    const fs::path link = top / "bin" / "tavry";
    fs::create_directories(link.parent_path());
    auto result = admin.run("/usr/bin/ln", {"-sfnT", "--", target.string(), link.string()});
    EXPECT_EQ(result.outcome, Outcome::succeeded) << result.message;
    EXPECT_EQ(readLink(link), target.string());

    // The command's own failure comes back with its words.
    result =
        admin.run("/usr/bin/ln", {"-sfnT", "--", target.string(), (top / "no/tavry").string()});
    // The folder "no" is never created, so ln itself fails here, not the launcher.
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_NE(result.message.find("No such file or directory"), std::string::npos)
        << result.message;
}

TEST_F(Pkexec, DismissedRefusedAndMissing) {
    EXPECT_EQ(standIn("exit 126").run("/usr/bin/true", {}).outcome, Outcome::cancelled);

    // The second echo adds a blank line, which must be gone from the message expected below.
    auto refused = standIn("echo 'Error executing command as another user: Not authorized' >&2\n"
                           "echo >&2\nexit 127")
                       .run("/usr/bin/true", {});
    EXPECT_EQ(refused.outcome, Outcome::failed);
    EXPECT_EQ(refused.message, "Error executing command as another user: Not authorized");

    // No script exists at this path, so there are no words to pass on and the message stays empty.
    auto missing = PkexecAdministrator((top / "none").string()).run("/usr/bin/true", {});
    EXPECT_EQ(missing.outcome, Outcome::failed);
    EXPECT_EQ(missing.message, "");
}
