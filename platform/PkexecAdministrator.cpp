/*
 * Runs one command through pkexec and reports how it ended. The child's standard error goes into a
 * pipe that is read until it closes, and only then is the child waited for. The trimmed text
 * becomes the message and the exit status decides the outcome. The calling thread is blocked from
 * the spawn to the end.
 */
#include "platform/PkexecAdministrator.h"

#include "model/UniqueFd.h"
#include "platform/SpawnSetup.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vellicor {

namespace {

// Blank text comes out empty: the first search gives npos, which min cuts to the whole length, and
// in the second npos + 1 wraps to 0.
std::string trimmed(std::string text) {
    const auto blank = " \t\r\n";
    text.erase(0, std::min(text.size(), text.find_first_not_of(blank)));
    text.erase(text.find_last_not_of(blank) + 1);
    return text;
}

} // namespace

PkexecAdministrator::PkexecAdministrator(std::string pkexec) : pkexec_(std::move(pkexec)) {}

AdministratorResult PkexecAdministrator::run(const std::string& program,
                                             const std::vector<std::string>& arguments) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]); // the child's standard error

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    // The copy on descriptor 2 does not inherit close-on-exec, so it survives the exec. It has to
    // be made before the next action closes everything from 3 up, the pipe's own ends included.
    posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.get(), 2);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

    std::vector<char*> argv{const_cast<char*>(pkexec_.c_str()), const_cast<char*>(program.c_str())};
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // pkexec finds the user's session through its parent and takes what it needs of the
    // environment itself (it clears the rest for the command).
    const int rc = ::posix_spawn(&pid, pkexec_.c_str(), &setup.actions, &setup.attributes,
                                 argv.data(), environ);
    // The parent's write end must go before the loop: while it is open the pipe never reports its
    // end, and read would wait for ever.
    writeEnd.reset();
    if (rc != 0) return {};

    // Blocking is the point: the caller waits for the user's answer.
    std::string message;
    char buf[4096];
    for (;;) {
        ssize_t got = ::read(readEnd.get(), buf, sizeof buf);
        if (got > 0) {
            // Keeps what still fits: with 16000 bytes held and 4096 read, 384 are added. Reading
            // goes on past the limit so that the child never blocks on a full pipe.
            message.append(buf, std::min(static_cast<std::size_t>(got),
                                         maxMessage - std::min(maxMessage, message.size())));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    readEnd.reset();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    AdministratorResult result;
    result.message = trimmed(std::move(message));
    // Any other exit status, 127 included, and death by a signal leave the outcome that
    // AdministratorResult starts with.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        result.outcome = AdministratorResult::Outcome::succeeded;
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 126)
        result.outcome = AdministratorResult::Outcome::cancelled;
    return result;
}

} // namespace vellicor
