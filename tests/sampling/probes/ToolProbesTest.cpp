/*
 * Checks the probes that run docker, brew and lsof, with a fake launcher that plays back recorded
 * or made-up output. Each case sets which tool is installed and what it prints, calls the probe,
 * and compares both the parsed result and the exact command that was launched. For docker and brew
 * a missing tool gives nullopt, which callers can tell from an empty list; volumeHolders returns a
 * plain list that is empty in either case.
 */
#include "sampling/probes/ToolProbes.h"

#include "fakes/FakeProcessSource.h"
#include "fakes/FakeToolLauncher.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

const fs::path tools = fs::path(VELLICOR_FIXTURES) / "tools";

std::string fixture(const std::string& name) {
    // The marker makes a missing fixture fail the comparison visibly. A nullopt or an empty text
    // would pass for a timeout or for a tool that printed nothing.
    return readFile(tools / name).value_or("<missing fixture>");
}

using Containers = std::optional<std::vector<DockerContainer>>;
using Packages = std::optional<std::vector<BrewPackage>>;

} // namespace

TEST(ToolProbes, DockerContainers) {
    const DockerContainer web{"a1b2c3d4e5f6",       "web",          "0.25%",
                              "24.1MiB / 1.944GiB", "1.2kB / 648B", "0B / 0B"};
    const DockerContainer db{"0f9e8d7c6b5a", "db", "1.50%", "100MiB / 1.944GiB", "0B / 0B", ""};
    // A line that is a JSON object still counts as a container, even if only one of its fields can
    // be used.
    const DockerContainer oddTypes{"", "", "3.00%", "", "", ""};
    struct Case {
        const char* what;
        bool installed;
        std::optional<std::string> output;
        Containers expected;
    };
    const Case cases[] = {
        {"not in the tool folders", false, "", std::nullopt},
        {"no output at all (timed out)", true, std::nullopt, std::nullopt},
        {"printing nothing", true, "", std::vector<DockerContainer>{}},
        {"only an error text", true, fixture("docker-stats-errors.txt"),
         std::vector<DockerContainer>{}},
        // Lines that are not JSON objects are skipped; keys that are missing or not texts
        // give empty fields.
        {"stats lines among others", true, fixture("docker-stats.txt"),
         std::vector<DockerContainer>{web, db, oddTypes}},
    };
    for (const auto& c : cases) {
        // A new launcher for each case, so that `calls` holds this case's launches alone.
        FakeProcessSource source;
        FakeToolLauncher launcher;
        if (c.installed) launcher.executables.insert("/usr/local/bin/docker");
        launcher.output = c.output;
        EXPECT_EQ(dockerContainers(ProbeContext{source, launcher, "/home/u", 501}), c.expected)
            << c.what;
        if (!c.installed) {
            // When the tool is not found, the probe must return before it launches anything.
            EXPECT_TRUE(launcher.calls.empty());
            continue;
        }
        ASSERT_EQ(launcher.calls.size(), 1u);
        EXPECT_EQ(launcher.calls[0].path, "/usr/local/bin/docker");
        // --no-stream makes docker print one reading and exit; without it the command would keep
        // running until the timeout. The format gives one JSON object per line, which is what the
        // parser expects.
        EXPECT_EQ(launcher.calls[0].arguments,
                  (std::vector<std::string>{"stats", "--no-stream", "--format", "{{json .}}"}));
        EXPECT_EQ(launcher.calls[0].timeout, std::chrono::seconds(15));
    }
}

TEST(ToolProbes, BrewPackages) {
    // These keys are the argument lists joined by spaces, and the fake launcher picks its output
    // by them, so they have to match the runs listed further down.
    const std::string outdated = "outdated --verbose";
    const std::string formulae = "list --formula --versions";
    const std::string casks = "list --cask --versions";
    // Formulae come first and casks last. Newer versions are matched by name alone, so the git
    // cask also gets 2.41 from the outdated list. Several installed versions stay in one text, as
    // for node, and a package without any, such as jq, is still listed.
    std::vector<BrewPackage> all = {
        {"git", "2.40", "2.41", false},
        {"node", "20.1.0 20.2.0", "21.0.0", false},
        {"jq", "", std::nullopt, false},
        {"wget", "1.21.3", "1.21.5", false}, // the later outdated line wins
        {"firefox", "120.0", std::nullopt, true},
        {"git", "1.0", "2.41", true},
    };
    std::vector<BrewPackage> noneOutdated = all;
    // If the outdated run fails, the packages are still listed, just without a newer version.
    for (auto& p : noneOutdated)
        p.outdated.reset();
    // The first four entries of `all` are the formulae, so a formula added there also changes this
    // bound.
    std::vector<BrewPackage> formulaeOnly(all.begin(), all.begin() + 4);

    using Outputs = std::map<std::string, std::optional<std::string>>;
    const Outputs normal = {{outdated, fixture("brew-outdated.txt")},
                            {formulae, fixture("brew-formula.txt")},
                            {casks, fixture("brew-cask.txt")}};
    Outputs outdatedTimedOut = normal;
    outdatedTimedOut[outdated] = std::nullopt;
    Outputs casksTimedOut = normal;
    casksTimedOut[casks] = std::nullopt;
    struct Case {
        const char* what;
        bool installed;
        Outputs outputs;
        Packages expected;
    };
    // Only the missing tool gives nullopt; a failed run merely drops its own part of the result,
    // and with no output at all the list is empty.
    const Case cases[] = {
        {"not in the tool folders", false, normal, std::nullopt},
        {"formulae then casks", true, normal, all},
        {"outdated times out", true, outdatedTimedOut, noneOutdated},
        {"the cask list times out", true, casksTimedOut, formulaeOnly},
        {"nothing printed", true, {}, std::vector<BrewPackage>{}},
    };
    for (const auto& c : cases) {
        FakeProcessSource source;
        FakeToolLauncher launcher;
        if (c.installed) launcher.executables.insert("/home/linuxbrew/.linuxbrew/bin/brew");
        launcher.outputFor = c.outputs;
        EXPECT_EQ(brewPackages(ProbeContext{source, launcher, "/home/u", 501}), c.expected)
            << c.what;
        if (!c.installed) continue;
        // All three commands run in every installed case, so a timeout in one does not stop those
        // after it.
        ASSERT_EQ(launcher.calls.size(), 3u);
        // Listed in launch order, each with its timeout in seconds; the outdated check is allowed
        // twice as long as the lists.
        const std::pair<std::vector<std::string>, int> runs[] = {
            {{"outdated", "--verbose"}, 60},
            {{"list", "--formula", "--versions"}, 30},
            {{"list", "--cask", "--versions"}, 30}};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(launcher.calls[i].path, "/home/linuxbrew/.linuxbrew/bin/brew");
            EXPECT_EQ(launcher.calls[i].arguments, runs[i].first);
            EXPECT_EQ(launcher.calls[i].timeout, std::chrono::seconds(runs[i].second));
        }
    }
}

TEST(ToolProbes, VolumeHolders) {
    struct Case {
        const char* what;
        std::optional<std::string> output;
        std::vector<OpenFileHolder> expected;
    };
    const Case cases[] = {
        // One record per open file, duplicates kept; files under no process, or under an
        // id that is not a positive number, are left out (they would get a Quit button).
        {"several processes",
         fixture("lsof-volume.txt"),
         {{4242, "vim", "/media/usb/notes.txt"},
          {4242, "vim", "/media/usb/draft.txt"},
          {4242, "vim", "/media/usb/notes.txt"},
          {5000, "rsync", "/media/usb/backup"},
          {5001, "", "/media/usb/no command"}}},
        {"lsof timed out", std::nullopt, {}},
        {"nothing open", "", {}},
    };
    for (const auto& c : cases) {
        FakeProcessSource source;
        FakeToolLauncher launcher;
        launcher.executables.insert("/usr/bin/lsof");
        launcher.output = c.output;
        // The path also contains a space and must reach lsof as one argument.
        EXPECT_EQ(volumeHolders("-media usb", ProbeContext{source, launcher, "/home/u", 501}),
                  c.expected)
            << c.what;
        ASSERT_EQ(launcher.calls.size(), 1u);
        // The mount path goes after "--", so one that begins with "-" is no option.
        EXPECT_EQ(launcher.calls[0].arguments,
                  (std::vector<std::string>{"-nP", "-Fpcn", "+f", "--", "-media usb"}));
        EXPECT_EQ(launcher.calls[0].timeout, std::chrono::seconds(15));
    }
    // Without lsof the list is simply empty, so a caller cannot tell this from a volume that
    // nobody uses.
    FakeProcessSource source;
    FakeToolLauncher missing;
    EXPECT_TRUE(volumeHolders("/media/usb", ProbeContext{source, missing, "/home/u", 501}).empty());
}
