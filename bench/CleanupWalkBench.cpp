// The project walk of Dev Cleanup over a home folder of 200,000 entries: 200 projects in the
// default folders, each a source tree four to six levels deep with a "node_modules" folder (not
// walked once recognised), some Rust crates with "target" beside "Cargo.toml", a ".git" folder
// per project (never entered) and plain files. The walk alone, build folders found but not
// sized. Goal: under 1 s; the figure to read is entries per second over the whole tree.
// The files stay in the page cache after they are made, so this is the warm walk.

#include "fix/cleanup/CleanupScanner.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

constexpr int totalEntries = 200'000;

struct Tree {
    fs::path home =
        fs::temp_directory_path() / ("vellicor-walk-bench-" + std::to_string(::getpid()));
    int entries = 0;
    int buildFolders = 0;

    void folder(const fs::path& path) {
        fs::create_directory(path);
        ++entries;
    }
    void file(const fs::path& path) {
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        ++entries;
    }

    Tree() {
        fs::remove_all(home);
        fs::create_directories(home);
        const char* roots[] = {"Projects", "Code", "src", "Developer"};
        for (auto r : roots)
            folder(home / r);
        for (int p = 0; entries < totalEntries; ++p) {
            const fs::path project = home / roots[p % 4] / ("project-" + std::to_string(p));
            folder(project);
            const bool rust = p % 5 == 0;
            file(project / (rust ? "Cargo.toml" : "package.json"));
            file(project / "README.md");
            folder(project / ".git");
            for (int i = 0; i < 40; ++i)
                file(project / ".git" / ("object-" + std::to_string(i)));
            // The build folder with a little inside: recognised, then never entered.
            const fs::path build = project / (rust ? "target" : "node_modules");
            folder(build);
            for (int i = 0; i < 60; ++i)
                file(build / ("dep-" + std::to_string(i)));
            ++buildFolders;
            // The sources: 6 modules of 4 packages of 2 levels with files at each level.
            for (int m = 0; m < 6 && entries < totalEntries; ++m) {
                const fs::path module = project / "src" / ("module-" + std::to_string(m));
                if (m == 0) folder(project / "src");
                folder(module);
                for (int k = 0; k < 4; ++k) {
                    const fs::path package = module / ("package-" + std::to_string(k));
                    folder(package);
                    folder(package / "impl");
                    for (int f = 0; f < 20; ++f) {
                        file(package / ("file-" + std::to_string(f) + ".ts"));
                        file(package / "impl" / ("part-" + std::to_string(f) + ".ts"));
                    }
                }
            }
        }
    }
    ~Tree() { fs::remove_all(home); }
};

Tree& tree() {
    static Tree t;
    return t;
}

void BM_ProjectWalk(benchmark::State& state) {
    Tree& t = tree();
    const auto roots = CleanupScanner::projectRootFolders({}, t.home);
    std::size_t found = 0;
    for (auto _ : state) {
        auto folders = CleanupScanner::walkProjects(roots);
        found = folders.size();
        benchmark::DoNotOptimize(folders);
    }
    if (found != static_cast<std::size_t>(t.buildFolders))
        state.SkipWithError("build folders missed");
    state.counters["entries"] = t.entries;
    state.counters["entries/s"] = benchmark::Counter(static_cast<double>(t.entries),
                                                     benchmark::Counter::kIsIterationInvariantRate);
    state.counters["build folders"] = static_cast<double>(found);
}
BENCHMARK(BM_ProjectWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
