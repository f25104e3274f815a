#include "cli/CliMain.h"

#include "cli/Arguments.h"
#include "cli/JsonOutput.h"
#include "cli/TextOutput.h"
#include "model/JsonCodec.h"
#include "model/SharedFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vellicor {

namespace {

constexpr const char* kNotRunning = "Vellicor isn't running yet. Open Vellicor, then try again.";
// A file there that does not decode was written by a running app (or damaged since): saying
// the app is not running would send the user looking in the wrong place.
constexpr const char* kUnreadable =
    "Vellicor's snapshot file could not be read. Try again in a few seconds.";

void writeOut(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "";
}

template <class T> void printJson(const T& value) {
    printPrettyJson(value, stdout);
}

[[noreturn]] void watchLoop(SharedSnapshot current, const std::filesystem::path& file, bool json) {
    for (;;) {
        writeOut(stdout, "\x1b[2J\x1b[H");
        writeOut(stdout, summaryText(current.snapshot, json));
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if (auto fresh = loadSharedSnapshot(file)) current = std::move(*fresh);
    }
}

} // namespace

std::optional<SharedSnapshot> loadSharedSnapshot(const std::filesystem::path& file) {
    return decodeJsonFile<SharedSnapshot>(file, DateForm::iso8601);
}

int cliMain(const std::vector<std::string>& args) {
    const Arguments arguments = scanArguments(args);
    if (arguments.help) {
        writeOut(stdout, usageText());
        return 0;
    }

    const auto file = sharedFolderURL() / "snapshot.json";
    // Kept to the end of the process and never freed: tavry ends as soon as it has printed,
    // and freeing a snapshot's hundreds of texts one by one cost a twentieth of a call. Held
    // from a static, it is no leak to a leak checker.
    static auto* const kept = new std::optional<SharedSnapshot>();
    auto& shared = *kept;
    shared = loadSharedSnapshot(file);
    if (!shared) {
        struct stat st {};
        const bool there = ::lstat(file.c_str(), &st) == 0;
        writeOut(stderr, std::string(there ? kUnreadable : kNotRunning) + "\n");
        return 1;
    }
    if (auto note = stalenessWarning(shared->snapshot.date, now()); !note.empty()) {
        writeOut(stderr, note);
        std::fflush(stderr);
    }

    const std::string& command = arguments.command;
    if (command == "apps") {
        auto apps = topApps(shared->snapshot.apps, arguments.sortKey, arguments.count);
        if (arguments.json)
            printJson(apps);
        else
            writeOut(stdout, appsTable(apps));
    } else if (command == "ports" || command == "servers") {
        if (arguments.json)
            printJson(shared->ports);
        else
            writeOut(stdout, portsText(shared->ports));
    } else if (command == "agents") {
        if (arguments.json)
            printJson(shared->agents);
        else
            writeOut(stdout, agentsText(shared->agents, homeFolder()));
    } else if (command == "watch") {
        watchLoop(std::move(*shared), file, arguments.json);
    } else if (arguments.json) {
        printJson(shared->snapshot);
    } else {
        writeOut(stdout, summaryText(shared->snapshot, false));
    }
    return 0;
}

} // namespace vellicor
