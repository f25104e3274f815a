/*
 * Checks which entries walkFolder reports, in what order, and how the callback's answer steers it.
 * The callback gets an entry with its path, name, depth and kind, and returns whether to go into
 * it. Both tests walk a small tree that is made anew for them and removed when the Tree ends.
 */
#include "platform/FolderWalk.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

// "outside" lies next to "a", so a walk of "a" could reach it just through a/link.
struct Tree {
    fs::path root = fs::temp_directory_path() / ("vellicor-walk-" + std::to_string(::getpid()));
    Tree() {
        fs::remove_all(root);
        fs::create_directories(root / "a/b/c");
        fs::create_directories(root / "skip/inner");
        fs::create_directories(root / "outside/deep");
        std::ofstream(root / "a/file.txt") << "x";
        fs::create_directory_symlink(root / "outside", root / "a/link");
    }
    ~Tree() { fs::remove_all(root); }
};

} // namespace

TEST(FolderWalk, VisitsDepthFirstWithoutFollowingLinks) {
    Tree tree;
    std::map<std::string, std::tuple<int, bool, bool>> seen; // depth, folder, link
    std::vector<std::string> order;
    walkFolder(tree.root / "a", [&](const FolderEntry& e) {
        const std::string rel = fs::path(e.path).lexically_relative(tree.root).string();
        seen[rel] = {e.depth, e.isDirectory.value_or(false), e.isLink};
        order.push_back(rel);
        return true; // asks to enter everything, links included
    });
    using Row = std::tuple<int, bool, bool>;
    // Direct children have depth 1. The link is reported but not as a folder, and outside/deep
    // does not show up below it.
    EXPECT_EQ(seen, (std::map<std::string, Row>{{"a/b", Row{1, true, false}},
                                                {"a/b/c", Row{2, true, false}},
                                                {"a/file.txt", Row{1, false, false}},
                                                {"a/link", Row{1, false, true}}}));
    // A folder's contents come right after it.
    auto at = [&](const std::string& rel) { return std::find(order.begin(), order.end(), rel); };
    EXPECT_EQ(at("a/b") + 1, at("a/b/c"));
}

TEST(FolderWalk, EntersOnlyWhereAsked) {
    Tree tree;
    std::vector<std::string> names;
    walkFolder(tree.root, [&](const FolderEntry& e) {
        names.emplace_back(e.name);
        // Had one of the three been entered, "b", "inner" or "deep" would join the names.
        return e.name != "skip" && e.name != "outside" && e.name != "a";
    });
    // The order of siblings is up to the file system.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "outside", "skip"}));

    // A root that cannot be opened gives nothing.
    int calls = 0;
    walkFolder(tree.root / "missing", [&](const FolderEntry&) { return ++calls, true; });
    EXPECT_EQ(calls, 0);
}
