// Runs the built tavry-cli against a shared folder of the test's own.

#include "cli/JsonOutput.h"
#include "cli/TextSink.h"
#include "model/JsonCodec.h"
#include "model/SharedSnapshot.h"
#include "support/ProgramRun.h"
#include "support/TempDataHome.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vellicor;
using test::runProgram;

namespace {

// Both messages are compared with the whole of standard error, so the closing newline counts and
// nothing else may be printed beside them.
const std::string kNotRunning = "Vellicor isn't running yet. Open Vellicor, then try again.\n";
const std::string kUnreadable =
    "Vellicor's snapshot file could not be read. Try again in a few seconds.\n";

// The fixture snapshot dated `age` ago.
std::string snapshotAged(std::chrono::seconds age) {
    auto shared = decodeJson<SharedSnapshot>(test::readFixture("tavry/snapshot.json"));
    // Dated relative to now because the program judges the age of the figures: a fixed date would
    // bring up the staleness note in the tests that expect an empty standard error.
    shared->snapshot.date = now() - age;
    return *encodeJson(*shared);
}

// The program is given no path: it reads the shared folder of the TempDataHome that the calling
// test keeps alive during the run.
test::ProgramResult tavry(const std::vector<std::string>& args) {
    return runProgram(TAVRY_CLI, args);
}

} // namespace

TEST(TavryCli, UnreadableSnapshotsFailWithStatusOne) {
    // One value beyond what its field holds, in a file the running app wrote.
    std::string outOfRange = test::readFixture("tavry/snapshot.json");
    const std::string cores = "\"performanceCores\": 4";
    // Without this check a changed fixture would make find return npos, and replace would throw.
    // The new number has 20 digits and is beyond even an unsigned 64-bit integer, yet the file
    // stays well-formed JSON.
    ASSERT_NE(outOfRange.find(cores), std::string::npos);
    outOfRange.replace(outOfRange.find(cores), cores.size(),
                       "\"performanceCores\": 99999999999999999999");
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"truncated", test::readFixture("tavry/snapshot-truncated.json")},
        {"wrong type", test::readFixture("tavry/snapshot-wrong-type.json")},
        {"null", test::readFixture("tavry/snapshot-null.json")},
        {"empty", test::readFixture("tavry/snapshot-empty.json")},
        {"out of range", outOfRange},
        {"no file", std::nullopt},
    };
    for (const auto& [name, content] : cases) {
        // A new folder for each case, so that "no file" does not find what the case before it
        // wrote.
        test::TempDataHome home;
        if (content) home.write("snapshot.json", *content);
        // The plain and the JSON form must fail alike, with nothing on standard output that a
        // reader of the JSON could take for a result.
        for (const auto& args : std::vector<std::vector<std::string>>{{}, {"apps", "--json"}}) {
            auto r = tavry(args);
            EXPECT_EQ(r.status, 1) << name;
            EXPECT_EQ(r.err, content ? kUnreadable : kNotRunning) << name;
            EXPECT_EQ(r.out, "") << name;
        }
    }
    // A folder where the file should be is unreadable too.
    test::TempDataHome home;
    std::filesystem::create_directories(home.sharedFolder() / "snapshot.json");
    const auto r = tavry({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kUnreadable);
}

TEST(TavryCli, HelpNeedsNoSnapshot) {
    test::TempDataHome home; // no snapshot file at all
    // Each form gives the same plain text of eight lines; --json does not change it.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"help"}, {"-h"}, {"--help"}, {"summary", "--help"}, {"help", "--json"}}) {
        auto r = tavry(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.substr(0, 6), "tavry ");
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 8);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_FALSE(std::filesystem::exists(home.sharedFolder())); // help looks for nothing
}

TEST(TavryCli, CommandsPrintTheirTables) {
    test::TempDataHome home;
    home.write("snapshot.json", snapshotAged(std::chrono::seconds(0)));
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
        int lines;
    };
    // The line counts include the heading. The fixture has five apps, so `apps` prints 6 lines,
    // `-n 3` prints 4, and `-n 0` the heading alone. `-n -2` counts as 0, while `-n x` falls back
    // to the default of 15, which is more than there are.
    const Case cases[] = {
        {{}, "Vellicor \u2014 ", 15},
        {{"summary"}, "Vellicor \u2014 ", 15},
        {{"memory"}, "Vellicor \u2014 ", 15},
        {{"Apps"}, "Vellicor \u2014 ", 15},
        {{"apps"}, "APP ", 6},
        {{"-n", "3", "apps"}, "APP ", 4},
        {{"apps", "-n", "3"}, "APP ", 4},
        {{"apps", "-n", "0"}, "APP ", 1},
        {{"apps", "-n", "x"}, "APP ", 6},
        {{"apps", "-n", "-2"}, "APP ", 1},
        {{"apps", "-n", "1", "--sort", "memory"}, "APP ", 2},
        {{"ports"}, "PORT ", 3},
        {{"servers"}, "PORT ", 3},
        {{"agents"}, "Claude Code  pid 900", 12},
    };
    for (const auto& c : cases) {
        auto r = tavry(c.args);
        std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.status, 0) << label;
        EXPECT_EQ(r.err, "") << label;
        EXPECT_EQ(r.out.substr(0, c.firstLine.size()), c.firstLine) << label;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), c.lines) << label << "\n" << r.out;
    }
    // With a single row left, the sort order decides which app is seen. "Memory" is not recognised
    // and sorts by CPU, which puts Firefox first instead of Code. The leading newline ties the
    // name to the start of a line.
    EXPECT_NE(tavry({"apps", "-n", "1", "--sort", "memory"}).out.find("\nCode "),
              std::string::npos);
    EXPECT_NE(tavry({"apps", "-n", "1", "--sort", "Memory"}).out.find("\nFirefox "),
              std::string::npos);
}

TEST(TavryCli, JsonOutputOfEveryCommand) {
    test::TempDataHome home;
    auto shared = decodeJson<SharedSnapshot>(snapshotAged(std::chrono::seconds(0)));
    // Emptied so that the ports command below has to show how it prints an empty list.
    shared->ports.clear();
    home.write("snapshot.json", *encodeJson(*shared));

    auto parse = [](const std::string& text) {
        // With exceptions turned off, bad text gives a discarded value, which then fails the
        // is_object or is_array check instead of ending the test with an exception.
        return nlohmann::json::parse(text, nullptr, false);
    };
    auto snapshot = parse(tavry({"--json"}).out);
    ASSERT_TRUE(snapshot.is_object());
    EXPECT_FALSE(snapshot.contains("ports")); // the Snapshot alone
    EXPECT_EQ(snapshot["apps"][0]["name"], "Firefox");
    EXPECT_EQ(snapshot["apps"][4]["name"], "python3"); // the file's order

    // Sorting comes before the cut to two: Code leads by memory although Firefox stands first in
    // the file.
    auto apps = parse(tavry({"apps", "--json", "-n", "2", "--sort", "memory"}).out);
    ASSERT_TRUE(apps.is_array());
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0]["name"], "Code");

    auto ports = tavry({"ports", "--json"});
    EXPECT_EQ(ports.out, "[\n\n]\n"); // an empty array, not the sentence
    auto agents = parse(tavry({"--json", "agents"}).out);
    ASSERT_TRUE(agents.is_array());
    EXPECT_EQ(agents[0]["children"].size(), 12u);
}

// The JSON is written a buffer at a time: a snapshot several buffers long, with a name longer
// than a buffer and escapes on the way, comes out as the whole text would.
TEST(TavryCli, JsonOfASnapshotLongerThanTheWriteBuffer) {
    test::TempDataHome home;
    auto shared = decodeJson<SharedSnapshot>(snapshotAged(std::chrono::seconds(0)));
    ASSERT_TRUE(shared);
    auto& processes = shared->snapshot.processes;
    ASSERT_FALSE(processes.empty());
    for (std::int32_t pid = 5000; pid < 5400; ++pid) {
        // The entry is copied before push_back, which may move the whole list. As the list grows
        // during the loop, the index may also meet an earlier copy, whose name then gains a
        // further suffix.
        ProcessUsage p = processes[pid % processes.size()];
        p.pid = pid;
        p.name += "\t\"" + std::to_string(pid);
        processes.push_back(p);
    }
    std::string longName;
    // Longer than the buffer, so this one string crosses a buffer's end wherever it starts. The
    // running alphabet makes a lost or repeated piece visible, which a single repeated letter
    // would not.
    for (std::size_t i = 0; i < TextSink::capacity + 100; ++i)
        longName += static_cast<char>('a' + i % 26);
    processes[1].name = longName + "\\\xC3\xA9";
    home.write("snapshot.json", *encodeJson(*shared));

    // The program sees the values after they were encoded and decoded once, so the expected text
    // is made from a snapshot that went the same way.
    const auto expected = prettyJson(decodeJson<SharedSnapshot>(*encodeJson(*shared))->snapshot);
    ASSERT_TRUE(expected);
    // Guards the premise: a shorter text would pass without filling the buffer several times.
    ASSERT_GT(expected->size(), 3 * TextSink::capacity);
    const auto r = tavry({"--json"});
    EXPECT_EQ(r.status, 0);
    // The one extra byte is the newline the program adds after the JSON.
    EXPECT_EQ(r.out.size(), expected->size() + 1);
    EXPECT_TRUE(r.out == *expected + "\n"); // not printed whole when they differ: too long
    const auto back = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_EQ(back["processes"].size(), processes.size());
    EXPECT_TRUE(back["processes"][1]["name"] == processes[1].name);
}

// ICU (and its data) costs a start about a millisecond: it is opened only by what needs it,
// as the loader's own log of the files it opens shows. The fixture's names are all ASCII.
TEST(TavryCli, OnlyCommandsThatNeedIcuOpenIt) {
    test::TempDataHome home;
    home.write("snapshot.json", snapshotAged(std::chrono::seconds(0)));
    ::setenv("LD_DEBUG", "files", 1);
    struct Case {
        std::vector<std::string> args;
        bool opensIcu;
    };
    const Case cases[] = {
        {{"--json"}, false},
        {{"apps"}, false},
        {{"apps", "--json"}, false},
        {{"ports"}, false},
        {{"help"}, false},
        {{}, false}, // the time in the locale's form comes from the C library
        {{"agents", "--json"}, false},
    };
    // The child inherits LD_DEBUG, and the loader writes its log to standard error, so r.err holds
    // that log here and is not expected to be empty.
    for (const auto& c : cases) {
        auto r = tavry(c.args);
        const std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.status, 0) << label;
        EXPECT_EQ(r.err.find("file=libicu") != std::string::npos, c.opensIcu) << label;
        // Finding the C library proves that there is a log at all; without one, the search for ICU
        // would find nothing and the check above would pass for no reason.
        EXPECT_NE(r.err.find("file=libc.so"), std::string::npos) << "no loader log";
    }
    ::unsetenv("LD_DEBUG");
}

TEST(TavryCli, StalenessNoteGoesToStandardError) {
    test::TempDataHome home;
    home.write("snapshot.json", snapshotAged(std::chrono::seconds(75)));
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--json"}, {"ports"}}) {
        auto r = tavry(args);
        EXPECT_EQ(r.status, 0);
        // The text around the age is compared but not the number: time passes between writing the
        // file and reading it, so 75 s may already have become 76.
        EXPECT_EQ(r.err.substr(0, 29), "Note: these figures are from ");
        EXPECT_NE(r.err.find("s ago \u2014 is Vellicor running?\n"), std::string::npos);
        EXPECT_NE(r.out, "");
    }
    home.write("snapshot.json", snapshotAged(std::chrono::seconds(0)));
    EXPECT_EQ(tavry({}).err, "");
}

TEST(TavryCli, WatchRedrawsFromTheLatestFile) {
    test::TempDataHome home;
    home.write("snapshot.json", snapshotAged(std::chrono::seconds(0)));

    int out[2];
    // The pipe's own descriptors close in the child at exec, while the copy that dup2 puts on
    // descriptor 1 stays open. With the parent's write end closed as well, the end of the program
    // shows as the end of the pipe.
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must not return into the test program: if exec fails, _exit leaves at once with
    // 127, without running the parent's exit handlers a second time.
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::execl(TAVRY_CLI, TAVRY_CLI, "watch", nullptr);
        ::_exit(127);
    }
    ::close(out[1]);

    // Change the file after the first frame: the second frame, 2 s later, shows it.
    std::string text;
    // The terminal codes for clearing the screen and moving the cursor to its top left corner.
    // Each frame starts with them, so counting them counts the frames begun.
    const std::string clear = "\x1b[2J\x1b[H";
    bool changed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Searches the whole text anew each time, because one read may end in the middle of the
    // sequence.
    auto frames = [&] {
        size_t n = 0;
        for (size_t at = 0; (at = text.find(clear, at)) != std::string::npos; at += clear.size())
            ++n;
        return n;
    };
    while (frames() < 3 && std::chrono::steady_clock::now() < deadline) {
        // Waits at most 200 ms at a time, so the deadline is still checked when the program prints
        // nothing.
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) > 0) {
            char buf[8192];
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
        // Once this heading has arrived, the program has already read the file for the first
        // frame, so the new name can't appear before a later one.
        if (!changed && text.find("PROCS\n") != std::string::npos) {
            auto shared = decodeJson<SharedSnapshot>(snapshotAged(std::chrono::seconds(0)));
            shared->snapshot.apps[0].name = "Renamed";
            home.write("snapshot.json", *encodeJson(*shared));
            changed = true;
        }
        // The second frame has begun, so the broken file is there for the third, which must go on
        // showing the last snapshot that could be read.
        if (changed && frames() == 2) home.write("snapshot.json", "{broken"); // keeps the last
    }
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT); // ends only by interrupt
    // Stops here if a frame is missing, since the positions taken below would otherwise be npos
    // and cut the text in the wrong places.
    ASSERT_GE(frames(), 3u) << text;
    EXPECT_EQ(text.substr(0, clear.size()), clear);
    // The search starts behind the sequence at position 0. The first frame thus runs up to
    // `second`, the next one up to `third`, and the last to the end of the text.
    auto second = text.find(clear, clear.size());
    auto third = text.find(clear, second + clear.size());
    EXPECT_NE(text.substr(0, second).find("\nFirefox "), std::string::npos);
    EXPECT_NE(text.substr(second, third - second).find("\nRenamed "), std::string::npos);
    EXPECT_NE(text.substr(third).find("\nRenamed "), std::string::npos);
}
