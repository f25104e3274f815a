/*
 * Checks the in-place list sorts by running them on small hand-built lists and comparing the
 * resulting order of names. Metric sorts are expected largest first and name sorts ascending, with
 * ties left in input order. Several cases sort the same list again, so the order left by one sort
 * is the input of the next.
 */
#include "sampling/ListSorts.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

AppUsage app(std::string name, double cpu = 0, std::uint64_t memory = 0) {
    AppUsage a;
    // The right-hand assignment runs first: the argument is moved into name, then copied from
    // there into id.
    a.id = a.name = std::move(name);
    a.cpu = cpu;
    a.memory = memory;
    return a;
}

template <class T> std::vector<std::string> names(const std::vector<T>& list) {
    std::vector<std::string> out;
    for (const auto& x : list)
        out.push_back(x.name);
    return out;
}

using Names = std::vector<std::string>;

} // namespace

TEST(ListSorts, AppsLargestFirstAndStable) {
    std::vector<AppUsage> apps = {app("a", 5), app("b", 9), app("c", 5), app("d", 1)};
    sortAppsByCPU(apps);
    EXPECT_EQ(names(apps), (Names{"b", "a", "c", "d"}));

    // Read as a signed 64-bit number this would be negative, and "huge" would end last.
    const std::uint64_t big = (1ULL << 63) + 5;
    apps = {app("small", 0, 10), app("huge", 0, big), app("mid", 0, 1ULL << 62)};
    sortAppsByMemory(apps);
    EXPECT_EQ(names(apps), (Names{"huge", "mid", "small"})); // compared unsigned

    apps = {app("x"), app("y"), app("z")};
    apps[2].energy = 3;
    sortAppsByEnergy(apps);
    EXPECT_EQ(names(apps), (Names{"z", "x", "y"}));
}

TEST(ListSorts, AppsByKey) {
    std::vector<AppUsage> apps = {app("b"), app("A"), app("a")};
    sortAppsByKey(apps, AppSortKey::name);
    EXPECT_EQ(names(apps), (Names{"A", "a", "b"}));

    // Both directions count: "four" totals 1 + 3 = 4 against 3, though its netIn alone is smaller.
    apps = {app("three"), app("four")};
    apps[0].netIn = 3;
    apps[1].netIn = 1;
    apps[1].netOut = 3;
    sortAppsByKey(apps, AppSortKey::network);
    EXPECT_EQ(names(apps), (Names{"four", "three"}));

    // Indexes follow the previous sort, so apps[0] is now "four".
    apps[0].diskWrite = 2;
    apps[1].diskRead = 1;
    sortAppsByKey(apps, AppSortKey::disk);
    EXPECT_EQ(names(apps), (Names{"four", "three"}));

    std::vector<AppUsage> none;
    sortAppsByKey(none, AppSortKey::name);
    EXPECT_TRUE(none.empty());
}

TEST(ListSorts, Processes) {
    auto proc = [](std::string name, double cpu, std::uint64_t memory) {
        ProcessUsage p;
        p.name = std::move(name);
        p.cpu = cpu;
        p.memory = memory;
        return p;
    };
    std::vector<ProcessUsage> ps = {proc("zsh", 1, 30), proc("Bash", 4, 10), proc("bash", 4, 20)};
    sortProcessesByCPU(ps);
    EXPECT_EQ(names(ps), (Names{"Bash", "bash", "zsh"}));
    sortProcessesByMemory(ps);
    EXPECT_EQ(names(ps), (Names{"zsh", "bash", "Bash"}));
    // The memory sort left "bash" (20) before "Bash" (10); a case-sensitive comparison would swap
    // them.
    sortProcessesByName(ps);
    EXPECT_EQ(names(ps), (Names{"bash", "Bash", "zsh"})); // equal ignoring case: order kept
    std::vector<ProcessUsage> one = {proc("only", 0, 0)};
    sortProcessesByName(one);
    EXPECT_EQ(names(one), (Names{"only"}));
}
