// The history tests run in a fixed time zone with daylight saving time (central Europe, as a
// POSIX rule, so no time-zone database is needed), with data and config folders of their own.

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    std::string home = (std::filesystem::temp_directory_path() / "vellicor-hist-XXXXXX").string();
    if (!::mkdtemp(home.data())) return 1;
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(home);
    return result;
}
