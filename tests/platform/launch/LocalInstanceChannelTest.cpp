#include "platform/LocalInstanceChannel.h"

#include "platform/FileSystem.h"
#include "support/ChildGroups.h"
#include "support/SpinUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vellicor;
using vellicor::test::spinUntil;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

struct Received {
    std::vector<std::pair<InstanceMessage, std::string>> messages;
    auto handler() {
        return [this](InstanceMessage m, const std::string& sender) {
            messages.emplace_back(m, sender);
        };
    }
};

class Channel : public ::testing::Test {
protected:
    fs::path top;
    fs::path folder;
    const std::string self = fs::canonical("/proc/self/exe").string();

    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "vellicor-line-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(name.data()));
        top = name;
        folder = top / "dev.vellicor.Vellicor";
    }
    void TearDown() override { fs::remove_all(top); }
};

// Runs `child` in a forked process as the user nobody; its exit status.
int asNobody(const std::function<int()>& child) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
        ::_exit(child());
    }
    int status = 0;
    // The parent answers the child's connection meanwhile.
    spinUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 5000);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int connectTo(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        return -error;
    }
    return fd;
}

// Whether the other end has hung up on `fd` (an end of file or a reset), without waiting.
bool hungUp(int fd) {
    char c;
    const ssize_t got = ::recv(fd, &c, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Starts `child` in a forked process with the descriptor limit this process was started with;
// its pid.
pid_t startChild(const std::function<int()>& child) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::_exit(child());
    }
    ::setpgid(pid, pid); // as the child does, whichever runs first
    test::ChildGroups::track(pid);
    return pid;
}

// The descriptor limit that leaves this process room for just `free` more descriptors. The
// limit bounds descriptor numbers, not their count, so gaps below it are room too and a
// descriptor above it none.
rlim_t limitLeaving(int free) {
    std::vector<int> open;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
        open.push_back(std::stoi(entry.path().filename().string()));
    // The listing's own descriptor is closed by now.
    std::erase_if(open, [](int fd) { return ::fcntl(fd, F_GETFD) < 0; });
    int limit = 0;
    for (int room = 0; room < free; ++limit)
        room += std::find(open.begin(), open.end(), limit) == open.end();
    return static_cast<rlim_t>(limit);
}

} // namespace

TEST_F(Channel, ALaterCopyFindsTheRunningOneTalksToItAndTakesOver) {
    LocalInstanceChannel first(folder, "/media/u/Disk/Vellicor/vellicor");
    Received toFirst;
    first.setMessageHandler(toFirst.handler());
    EXPECT_FALSE(first.answeringCopy());
    ASSERT_TRUE(first.listen());
    EXPECT_EQ(modeOf(folder), 0700u);
    const auto socket = readLink(first.linkPath());
    ASSERT_TRUE(socket);
    EXPECT_EQ(modeOf(folder / *socket) & 077, 0u) << "the socket is the user's alone";

    LocalInstanceChannel later(folder, "/home/u/Applications/Vellicor/vellicor");
    Received toLater;
    later.setMessageHandler(toLater.handler());
    // The answering copy's program is what the kernel says runs it: here, this test.
    EXPECT_EQ(later.answeringCopy(), self);
    EXPECT_TRUE(later.send(InstanceMessage::activate));
    EXPECT_EQ(later.answeringCopy(), self);
    EXPECT_TRUE(later.send(InstanceMessage::terminate));
    ASSERT_TRUE(spinUntil([&] { return toFirst.messages.size() == 2; }));
    using enum InstanceMessage;
    const std::vector<std::pair<InstanceMessage, std::string>> expected = {
        {activate, "/home/u/Applications/Vellicor/vellicor"},
        {terminate, "/home/u/Applications/Vellicor/vellicor"}};
    EXPECT_EQ(toFirst.messages, expected);

    // The later copy takes over before the first has quit; the first's end keeps its link.
    ASSERT_TRUE(later.listen());
    const auto laterSocket = readLink(later.linkPath());
    EXPECT_NE(laterSocket, socket);
    first.close();
    EXPECT_FALSE(fs::exists(folder / *socket));
    EXPECT_EQ(readLink(later.linkPath()), laterSocket);

    LocalInstanceChannel third(folder, "/opt/Vellicor/vellicor");
    EXPECT_EQ(third.answeringCopy(), self);
    EXPECT_TRUE(third.send(InstanceMessage::activate));
    ASSERT_TRUE(spinUntil([&] { return !toLater.messages.empty(); }));
    EXPECT_EQ(toLater.messages.front().second, "/opt/Vellicor/vellicor");
    EXPECT_TRUE(toFirst.messages.size() == 2) << "the first copy hears nothing more";

    // The last copy to quit leaves neither socket nor link.
    later.close();
    EXPECT_FALSE(fs::exists(folder / *laterSocket));
    EXPECT_FALSE(fs::is_symlink(later.linkPath()));
}

TEST_F(Channel, ASocketLeftByAKilledCopyIsNoAnswer) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    // Bound but never listened on: what a killed copy leaves.
    const fs::path stale = folder / "instance-99999-1";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    fs::create_symlink(stale.filename(), folder / "instance");

    LocalInstanceChannel channel(folder, "/opt/Vellicor/vellicor");
    EXPECT_FALSE(channel.answeringCopy());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(channel.listen());
    LocalInstanceChannel later(folder, "/opt/Vellicor/vellicor");
    EXPECT_TRUE(later.answeringCopy());
}

TEST_F(Channel, MalformedMessagesAreDroppedAndTheLineStaysUp) {
    LocalInstanceChannel channel(folder, "/opt/Vellicor/vellicor");
    Received received;
    channel.setMessageHandler(received.handler());
    ASSERT_TRUE(channel.listen());
    const QByteArray lines[] = {
        "garbage\n",
        R"({"message": "reboot", "program": "/x"})"
        "\n",
        R"({"message": "activate"})"
        "\n",
        R"({"message": "terminate", "program": 5})"
        "\n",
        R"(["activate", "/x"])"
        "\n",
        QByteArray(LocalInstanceChannel::maxMessage + 10, 'x'),
        R"({"message": "activate", "program": "/fine"})"
        "\n",
    };
    for (const auto& line : lines) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(channel.linkPath().string()));
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(line);
        socket.waitForBytesWritten(1000);
        // The channel hangs up once it has read a line, or too much without one.
        spinUntil([&] { return socket.state() != QLocalSocket::ConnectedState; }, 1000);
        if (line.endsWith('\n')) {
            EXPECT_NE(socket.state(), QLocalSocket::ConnectedState);
        }
    }
    spinUntil([&] { return !received.messages.empty(); });
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages[0].second, "/fine");
}

TEST_F(Channel, AFolderThatIsNotTheUsersOwnIsRefused) {
    fs::create_directories(top / "elsewhere");
    fs::create_directory_symlink(top / "elsewhere", folder);
    LocalInstanceChannel linked(folder, "/opt/Vellicor/vellicor");
    EXPECT_FALSE(linked.answeringCopy());
    EXPECT_FALSE(linked.listen());
    EXPECT_TRUE(fs::is_empty(top / "elsewhere"));

    // A folder left open to others is closed again.
    fs::remove(folder);
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::all);
    LocalInstanceChannel open(folder, "/opt/Vellicor/vellicor");
    EXPECT_EQ(modeOf(folder), 0700u);

    if (::geteuid() != 0) GTEST_SKIP() << "making another user's folder needs root";
    const fs::path theirs = top / "theirs";
    fs::create_directory(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    LocalInstanceChannel foreign(theirs, "/opt/Vellicor/vellicor");
    EXPECT_FALSE(foreign.listen());
}

TEST_F(Channel, AnotherUserCanNeitherReachTheLineNorBeHeardOnIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    // The test folder is reachable by everyone, as /run/user is; the channel's own is not.
    fs::permissions(top, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    LocalInstanceChannel channel(folder, "/opt/Vellicor/vellicor");
    Received received;
    channel.setMessageHandler(received.handler());
    ASSERT_TRUE(channel.listen());
    const fs::path link = channel.linkPath();
    EXPECT_EQ(asNobody([&] { return connectTo(link) == -EACCES ? 0 : 1; }), 0);

    // Even with the folder and socket opened up, a stranger's message goes unheard: the
    // channel hangs up on it unread.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(folder / *readLink(link), fs::perms::all);
    const int status = asNobody([&] {
        const int fd = connectTo(link);
        if (fd < 0) return 2;
        const timeval limit{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        const char line[] = "{\"message\": \"terminate\", \"program\": \"/evil\"}\n";
        (void)!::write(fd, line, sizeof line - 1);
        // Hung up on: an end of file, or a reset since the channel closed with the line unread.
        char buf[16];
        const ssize_t got = ::read(fd, buf, sizeof buf);
        return got == 0 || (got < 0 && errno == ECONNRESET) ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.messages.empty());
}

TEST_F(Channel, ConnectionsThatSayNothingAreHungUpOnAndOnlyAFewAreHeld) {
    LocalInstanceChannel channel(folder, "/opt/Vellicor/vellicor");
    ASSERT_TRUE(channel.listen());
    std::vector<int> idle;
    for (int i = 0; i < 3 * LocalInstanceChannel::maxConnections; ++i) {
        idle.push_back(connectTo(channel.linkPath()));
        ASSERT_GE(idle.back(), 0);
    }
    const auto hungUpOn = [&] { return std::count_if(idle.begin(), idle.end(), hungUp); };
    // Those beyond the few held are hung up on as they come; the rest once they stay silent.
    ASSERT_TRUE(spinUntil([&] { return hungUpOn() >= 2 * LocalInstanceChannel::maxConnections; }));
    ASSERT_TRUE(spinUntil([&] { return hungUpOn() == std::ssize(idle); },
                          static_cast<int>(15 * LocalInstanceChannel::idleLimit.count())));
    for (int fd : idle)
        ::close(fd);
}

TEST_F(Channel, AFloodOfIdleConnectionsWithFewDescriptorsLeftLeavesTheLineUp) {
    LocalInstanceChannel channel(folder, "/opt/Vellicor/vellicor");
    Received received;
    channel.setMessageHandler(received.handler());
    ASSERT_TRUE(channel.listen());
    const fs::path link = channel.linkPath();
    const fs::path socketFile = folder / *readLink(link);
    const char line[] = "{\"message\": \"activate\", \"program\": \"/fine\"}\n";

    // Before the flood the line hears one copy and hangs up on one that stays silent. Besides,
    // the sanitizers' type check reads memory through a pipe the first time it meets a type, and
    // a process out of descriptors has no room for the pipe: here it has met them all.
    const int silent = connectTo(link);
    const int heardBefore = connectTo(link);
    ASSERT_GE(silent, 0);
    ASSERT_GE(heardBefore, 0);
    ASSERT_EQ(::send(heardBefore, line, sizeof line - 1, MSG_NOSIGNAL), std::ssize(line) - 1);
    ASSERT_TRUE(spinUntil([&] { return received.messages.size() == 1 && hungUp(silent); },
                          static_cast<int>(3 * LocalInstanceChannel::idleLimit.count())));
    ::close(silent);
    ::close(heardBefore);
    received.messages.clear();

    // Another process opens hundreds of connections and holds them without a word, while
    // this one has room for only two more descriptors.
    int ready[2], hold[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);
    constexpr int flood = 300;
    const pid_t flooder = startChild([&] {
        ::close(hold[1]);
        int opened = 0;
        for (int i = 0; i < flood; ++i)
            opened += connectTo(link) >= 0;
        (void)!::write(ready[1], &opened, sizeof opened);
        char c;
        (void)!::read(hold[0], &c, 1); // until the test is done
        return 0;
    });
    ::close(ready[1]);
    ::close(hold[0]);
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    rlimit low = saved;
    low.rlim_cur = limitLeaving(2);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);

    ::fcntl(ready[0], F_SETFL, O_NONBLOCK);
    int opened = 0;
    bool flooded = false;
    spinUntil([&] { return flooded = flooded || ::read(ready[0], &opened, sizeof opened) > 0; },
              10000);

    // A later copy's message still gets through: sent again until heard, as the line is
    // free again once the silent connections it holds are hung up on.
    const pid_t sender = startChild([&] {
        for (;;) {
            const int fd = connectTo(link);
            if (fd >= 0) {
                // The line may have hung up already, when it has no room: no SIGPIPE then.
                (void)!::send(fd, line, sizeof line - 1, MSG_NOSIGNAL);
                char c;
                (void)!::read(fd, &c, 1);
                ::close(fd);
            }
            ::usleep(100'000);
        }
        return 0;
    });
    const bool heard = spinUntil([&] { return !received.messages.empty(); },
                                 static_cast<int>(15 * LocalInstanceChannel::idleLimit.count()));
    ::setrlimit(RLIMIT_NOFILE, &saved);
    test::ChildGroups::end(sender);
    ::close(hold[1]);
    ::waitpid(flooder, nullptr, 0);
    test::ChildGroups::end(flooder);
    ::close(ready[0]);

    EXPECT_TRUE(flooded);
    EXPECT_EQ(opened, flood);
    ASSERT_TRUE(heard);
    EXPECT_EQ(received.messages.front().second, "/fine");
    // Still listening, at the same place.
    struct stat st {};
    EXPECT_TRUE(::lstat(socketFile.c_str(), &st) == 0 && S_ISSOCK(st.st_mode));
    LocalInstanceChannel later(folder, "/opt/Vellicor/vellicor");
    EXPECT_EQ(later.answeringCopy(), self);
}

TEST_F(Channel, ARuntimeFolderOthersCouldHaveMadeOrChangedIsRefused) {
    // Open to every user's writes, as /tmp is: another user could swap our folder in it.
    fs::permissions(top, fs::perms::all);
    LocalInstanceChannel open(folder, "/opt/Vellicor/vellicor");
    EXPECT_FALSE(open.answeringCopy());
    EXPECT_FALSE(open.listen());
    EXPECT_FALSE(fs::exists(folder));
    fs::permissions(top, fs::perms::owner_all);

    if (::geteuid() != 0) GTEST_SKIP() << "making another user's folder needs root";
    // Made first by another user, closed to everyone else: still not ours.
    ASSERT_EQ(::chown(top.c_str(), 65534, 65534), 0);
    LocalInstanceChannel theirs(folder, "/opt/Vellicor/vellicor");
    EXPECT_FALSE(theirs.listen());
    EXPECT_FALSE(fs::exists(folder));
    ASSERT_EQ(::chown(top.c_str(), 0, 0), 0);
}
