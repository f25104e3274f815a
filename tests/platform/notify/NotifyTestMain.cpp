// The notification tests need an event loop for D-Bus; ctest runs them on a private session
// bus of their own (dbus-run-session), with config and data folders of their own.

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    std::string home = (std::filesystem::temp_directory_path() / "vellicor-notify-XXXXXX").string();
    if (!::mkdtemp(home.data())) return 1;
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(home);
    return result;
}
