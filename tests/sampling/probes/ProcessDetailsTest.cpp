/*
 * Runs readProcessDetails on a fake process source and a fake launcher that plays back lsof
 * output, then turns the result into report rows with inspectorRows. One test fills in nearly
 * everything, one leaves out whatever can be missing, and one sets the details directly to check
 * number and flag texts. Later tests address rows by index, so the row order spelled out in the
 * first test is part of what they rely on.
 */
#include "sampling/probes/ProcessDetails.h"

#include "fakes/FakeProcessSource.h"
#include "fakes/FakeToolLauncher.h"
#include "model/Formatters.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

const fs::path tools = fs::path(VELLICOR_FIXTURES) / "tools";

Time at(int seconds) {
    return Time{} + std::chrono::seconds(1'740'821'400 + seconds); // 2025-03-01T09:30:00Z
}

// The start time is fixed at at(0), which is why the "Started" row can be compared as text.
FakeProcess process(std::int32_t ppid, std::uint32_t uid, std::string name) {
    FakeProcess p;
    p.basics = ProcessBasics{ppid, uid, std::move(name), at(0)};
    return p;
}

using Rows = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST(ProcessDetails, ReadsEverythingTheInspectorShows) {
    FakeProcessSource source;
    source.add(1, process(0, 0, "systemd"));
    // The name given here differs from the file name in the path below; the expected "python3.11"
    // shows that the path's last part wins.
    auto& p = source.add(4242, process(1, 0, "kname"));
    p.path = "/usr/bin/python3.11";
    p.cwd = "/home/u/code";
    // The length is given because the text holds NUL bytes, at which a plain literal would be cut
    // off: 8 + 3 + 12 = 23, counting the NUL after each argument.
    p.commandLine = std::string("python3\0-m\0http.server\0", 23);
    // The CPU counter is in nanoseconds: 3.14159e9 becomes "3.14" seconds in the rows.
    p.counters = ProcessCounters{3.14159e9, 5 * 1024 * 1024, 9 * 1024 * 1024, 0, 0, 0, 7};
    FakeToolLauncher launcher;
    launcher.executables.insert("/usr/bin/lsof");
    launcher.output = readFile(tools / "lsof-process.txt");

    auto d = readProcessDetails(4242, ProbeContext{source, launcher, "/home/u", 0});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "python3.11");
    EXPECT_EQ(d->parentName, "systemd");
    EXPECT_EQ(d->user, "root");
    EXPECT_EQ(d->arguments, (std::vector<std::string>{"python3", "-m", "http.server"}));
    EXPECT_EQ(d->threads, 7);
    // Sockets without a remote end are ports; regular files and folders held by a descriptor
    // are open files; pipes, local sockets and devices are neither, and nor are the working
    // folder, the executable and the mapped libraries, which no descriptor holds.
    EXPECT_EQ(d->ports, (std::vector<std::string>{"*:8080", "[::1]:9090"}));
    EXPECT_EQ(d->openFiles, (std::vector<std::string>{"/tmp/log.txt", "/home/u/code/src"}));
    // A single lsof run supplies both the ports and the open files.
    ASSERT_EQ(launcher.calls.size(), 1u);
    // -nP keeps addresses and ports numeric, as the port texts above need; -Fftn prints
    // descriptor, type and name as separate fields.
    EXPECT_EQ(launcher.calls[0].arguments,
              (std::vector<std::string>{"-nP", "-p", "4242", "-Fftn"}));
    EXPECT_EQ(launcher.calls[0].timeout, std::chrono::seconds(8));

    // The comparison covers order as well as text. Values that are absent keep their row with an
    // empty text, several ports are joined by a space, and open files appear only as a count.
    const Rows expected = {
        {"PID", "4242"},
        {"Name", "python3.11"},
        {"Path", "/usr/bin/python3.11"},
        {"Parent", "1 systemd"},
        {"User", "root"},
        {"Command line", "python3 -m http.server"},
        {"Working directory", "/home/u/code"},
        {"Started", "2025-03-01T09:30:00Z"},
        {"CPU time (s)", "3.14"},
        {"Memory", formatBytes(5 * 1024 * 1024)},
        {"Peak memory", formatBytes(9 * 1024 * 1024)},
        {"Threads", "7"},
        {"Signing ID", ""},
        {"Team ID", ""},
        {"Signed by", ""},
        {"Signature valid", ""},
        {"Hardened runtime", ""},
        {"Sandboxed", ""},
        {"Listening ports", "*:8080 [::1]:9090"},
        {"Open files", "2"},
    };
    EXPECT_EQ(inspectorRows(*d), expected);
}

TEST(ProcessDetails, WhatCannotBeReadStaysAbsent) {
    FakeProcessSource source;
    // With no name found for the uid, the number itself becomes the user text.
    auto& p = source.add(12, process(11, 4'000'000'000u, "worker")); // parent 11 is not there
    p.counters.reset();
    FakeToolLauncher launcher; // no lsof
    auto d = readProcessDetails(12, ProbeContext{source, launcher, "/home/u", 0});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "worker");
    EXPECT_EQ(d->user, "4000000000");
    EXPECT_FALSE(d->cpuTime || d->memory || d->peakMemory);
    EXPECT_EQ(d->threads, 0);
    EXPECT_TRUE(d->ports.empty() && d->openFiles.empty());

    auto rows = inspectorRows(*d);
    ASSERT_EQ(rows.size(), 20u);
    // The parent's pid is still known, so the row keeps it, with the separating space and an empty
    // name after it.
    EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"Parent", "11 "}));
    // The indexes left out are PID, name, parent, user, start time, threads and the open file
    // count, which have a text even here.
    for (size_t i : {2, 5, 6, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18})
        EXPECT_EQ(rows[i].second, "") << rows[i].first;
    EXPECT_EQ(rows[19].second, "0");

    // A process that is gone gives no details at all, unlike one whose values merely cannot be
    // read.
    source.processes[12].vanished = true;
    EXPECT_FALSE(readProcessDetails(12, ProbeContext{source, launcher, "/home/u", 0}));
}

TEST(ProcessDetails, ReportRowsOfFilledValues) {
    struct Case {
        double cpuTime;
        std::optional<bool> flag;
        std::string cpuText, flagText;
    };
    // Zero CPU time prints as "0.00", while an absent one is empty in the test above. An unset
    // flag is likewise empty and not "no".
    const Case cases[] = {
        {3.14159, true, "3.14", "yes"},
        {12.5, false, "12.50", "no"},
        {0, std::nullopt, "0.00", ""},
    };
    for (const auto& c : cases) {
        ProcessDetails d;
        d.cpuTime = c.cpuTime;
        // All three flags get the same value, so rows 15 to 17 must show the same text.
        d.signatureValid = d.hardenedRuntime = d.sandboxed = c.flag;
        auto rows = inspectorRows(d);
        EXPECT_EQ(rows[8].second, c.cpuText);
        EXPECT_EQ(rows[15].second, c.flagText);
        EXPECT_EQ(rows[16].second, c.flagText);
        EXPECT_EQ(rows[17].second, c.flagText);
    }
}
