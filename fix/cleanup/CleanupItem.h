#pragma once

// One thing Dev Cleanup can clean: a cache, a build folder or what a tool's cleanup command
// removes. Plain value; `id` identifies it within one scan.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

struct CleanupItem {
    // The page's sections, in the order they are shown and sorted.
    enum class Group { xcode, packages, tools, projects };

    // What cleaning the item means: folders that go to the Trash (all inside the home folder),
    // or a tool's own cleanup command.
    struct Kind {
        enum class Type { trash, command };
        Type type = Type::trash;
        std::vector<std::string> folders; // trash: absolute paths
        std::string executable;           // command: absolute path
        std::vector<std::string> arguments;

        static Kind trash(std::vector<std::string> folders) {
            return {Type::trash, std::move(folders), {}, {}};
        }
        static Kind command(std::string executable, std::vector<std::string> arguments) {
            return {Type::command, {}, std::move(executable), std::move(arguments)};
        }
        friend bool operator==(const Kind&, const Kind&) = default;
    };

    std::string id; // cache row id, "simdevices", "brew", "docker", or the build folder's path
    Group group = Group::packages;
    std::string title;
    std::string detail;
    Kind kind;
    std::uint64_t size = 0;     // bytes freed; 0 for the simulator item (not measured)
    std::optional<int> ageDays; // projects only: whole days since last activity (0 unknown)
    bool selected = false;

    friend bool operator==(const CleanupItem&, const CleanupItem&) = default;
};

inline constexpr std::array<CleanupItem::Group, 4> allCleanupGroups = {
    CleanupItem::Group::xcode, CleanupItem::Group::packages, CleanupItem::Group::tools,
    CleanupItem::Group::projects};

// The group's raw value, which is also its section title.
constexpr std::string_view rawValue(CleanupItem::Group group) {
    constexpr std::string_view titles[] = {"Xcode", "Package managers", "Docker & Homebrew",
                                           "Old projects"};
    return titles[static_cast<int>(group)];
}

} // namespace vellicor
