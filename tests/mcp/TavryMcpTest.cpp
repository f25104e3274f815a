// Runs the built tavry-mcp over pipes, as an AI app does.

#include "model/JsonCodec.h"
#include "support/ProgramRun.h"
#include "support/TempDataHome.h"

#include <fcntl.h>
#include <gtest/gtest.h>

using namespace vellicor;
using test::runProgram;

namespace {

// Cuts the output at each line feed and parses every piece; a piece that is not JSON throws out of
// parse and fails the test. For "{}\n{}\n" the loop ends with start at 6, the full size. Text
// after the last line feed leaves start short of the size, and empty output gives an empty list.
std::vector<Json> replies(const std::string& out) {
    std::vector<Json> list;
    size_t start = 0;
    for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
        list.push_back(Json::parse(out.substr(start, nl - start)));
    EXPECT_EQ(start, out.size()) << "output ends without a line feed";
    return list;
}

} // namespace

TEST(TavryMcp, MalformedLinesGetNoAnswerAndTheServerGoesOn) {
    test::TempDataHome home;
    home.write("snapshot.json", test::readFixture("tavry/snapshot.json"));
    // 100,000 arrays inside one another: a parser that called itself once per level could run out
    // of stack here.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    // Of these twelve lines only ids 1, 5, 6 and 7 are answered. The batch in an array, the
    // notification without an id and the request without a method stay silent, just as the broken
    // lines do. Id 5 shows that a carriage return before the line feed does no harm.
    const std::string input = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\"}\n"
                              "{\"id\":" +
                              deep +
                              ",\"method\":\"ping\"}\n"
                              "\n"
                              "not json at all\n"
                              "{\"id\":2,\"method\":\"ping\"\n"
                              "[{\"id\":3,\"method\":\"ping\"}]\n"
                              "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
                              "{\"id\":4}\n"
                              "\xFF\xFE\n"
                              "{\"id\":5,\"method\":\"tools/list\"}\r\n"
                              "{\"id\":6,\"method\":\"tools/call\",\"params\":{\"name\":"
                              "\"dev_servers\"}}\n"
                              "{\"id\":7,\"method\":\"ping\"}"; // the last line has no line feed
    auto r = runProgram(TAVRY_MCP, {}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, ""); // never writes to standard error
    auto list = replies(r.out);
    // Must stop the test on a mismatch, since the lines below index the vector without a check.
    ASSERT_EQ(list.size(), 4u) << r.out;
    EXPECT_EQ(list[0]["id"], 1);
    EXPECT_EQ(list[0]["result"]["serverInfo"]["name"], "tavry");
    EXPECT_EQ(list[1]["id"], 5);
    EXPECT_EQ(list[1]["result"]["tools"].size(), 6u);
    EXPECT_EQ(list[2]["id"], 6);
    EXPECT_EQ(list[2]["result"]["isError"], false);
    // Ten characters take in the space after the number, so "port 30001" would not pass.
    EXPECT_EQ(list[2]["result"]["content"][0]["text"].get<std::string>().substr(0, 10),
              "port 3000 ");
    EXPECT_EQ(list[3]["id"], 7);
}

TEST(TavryMcp, EndOfInputEndsWithStatusZero) {
    test::TempDataHome home;
    // Input that ends before any request, after a whole one, and in the middle of one.
    for (const std::string input :
         {"", "{\"id\":1,\"method\":\"initialize\"}\n", "{\"id\":1,\"method\":\"initia"}) {
        auto r = runProgram(TAVRY_MCP, {}, input);
        EXPECT_EQ(r.status, 0) << input;
        EXPECT_EQ(r.signal, 0) << input;
    }
}

TEST(TavryMcp, UnreadableSnapshotIsAnErrorResult) {
    for (const char* name : {"snapshot-truncated.json", "snapshot-wrong-type.json",
                             "snapshot-null.json", "snapshot-empty.json"}) {
        // Made anew on each turn, so that one fixture's folder does not carry over to the next.
        test::TempDataHome home;
        home.write("snapshot.json", test::readFixture(std::string("tavry/") + name));
        auto r = runProgram(TAVRY_MCP, {},
                            "{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":"
                            "\"get_vitals\"}}\n{\"id\":2,\"method\":\"ping\"}\n");
        EXPECT_EQ(r.status, 0) << name;
        auto list = replies(r.out);
        // Two replies mean that the ping after the failed tool call was answered too.
        ASSERT_EQ(list.size(), 2u) << name;
        EXPECT_EQ(list[0]["result"]["isError"], true) << name;
        EXPECT_EQ(list[0]["result"]["content"][0]["text"],
                  "Vellicor isn't running. Ask the user to open Vellicor.");
    }
}

// Answering initialize, listing the tools and reading the vitals open no ICU, which costs a
// start about a millisecond; a search by name opens it when it is asked for.
TEST(TavryMcp, IcuIsOpenedOnlyByToolsThatNeedIt) {
    test::TempDataHome home;
    home.write("snapshot.json", test::readFixture("tavry/snapshot.json"));
    const std::string start = "{\"id\":1,\"method\":\"initialize\"}\n"
                              "{\"id\":2,\"method\":\"tools/list\"}\n"
                              "{\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":"
                              "\"get_vitals\"}}\n";
    // The query is in capitals while the expected match is "python3", so the search has to ignore
    // case.
    const std::string search = "{\"id\":4,\"method\":\"tools/call\",\"params\":{\"name\":"
                               "\"find_process\",\"arguments\":{\"query\":\"PYTHON\"}}}\n";
    ::setenv("LD_DEBUG", "files", 1);
    // With LD_DEBUG=files in the environment, glibc's loader logs the libraries it opens to
    // standard error, which is where the checks below look.
    auto quiet = runProgram(TAVRY_MCP, {}, start);
    auto searched = runProgram(TAVRY_MCP, {}, start + search);
    ::unsetenv("LD_DEBUG");

    EXPECT_EQ(replies(quiet.out).size(), 3u);
    // Without this check, a run that produced no log at all would pass the next line.
    EXPECT_NE(quiet.err.find("file=libc.so"), std::string::npos) << "no loader log";
    EXPECT_EQ(quiet.err.find("file=libicu"), std::string::npos);
    auto list = replies(searched.out);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_NE(list[3]["result"]["content"][0]["text"].get<std::string>().find("python3"),
              std::string::npos);
    EXPECT_NE(searched.err.find("file=libicuuc"), std::string::npos);
}

TEST(TavryMcp, AClientThatGoesAwayEndsItWithStatusZero) {
    int in[2], out[2];
    // O_CLOEXEC closes the child's own copies at exec, while dup2 leaves descriptors 0 and 1 open.
    // If the server still held out[0], its pipe would keep a reader and its write would not fail.
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::execl(TAVRY_MCP, TAVRY_MCP, nullptr);
        ::_exit(127);
    }
    ::setpgid(pid, pid); // as the child does, whichever runs first
    test::ChildGroups::track(pid);
    ::close(in[0]);
    ::close(out[1]);
    ::close(out[0]); // nobody reads the answers any more
    // If the server has already gone, the write below would otherwise kill the test program. This
    // comes after the fork, so the server does not inherit the ignored signal.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string request = "{\"id\":1,\"method\":\"ping\"}\n";
    (void)!::write(in[1], request.data(), request.size());

    // The failed write ends the server; the pipe to it stays open, so it is not end of input.
    int status = 0;
    pid_t done = 0;
    // Waits up to 100 times 50 ms, five seconds; done stays 0 as long as the child runs.
    for (int i = 0; i < 100 && done == 0; ++i) {
        done = ::waitpid(pid, &status, WNOHANG);
        if (done == 0) ::usleep(50000);
    }
    // Kills and reaps a server that is still running, but leaves done at 0 so that the assertion
    // below reports it.
    if (done == 0) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    test::ChildGroups::end(pid);
    ::close(in[1]);
    // Comes after the cleanup because a failed ASSERT returns from the test at once.
    ASSERT_NE(done, 0) << "tavry-mcp kept running after its client went away";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // A failed exec would show here as 127.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
