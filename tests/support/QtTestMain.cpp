// The Qt-side tests run inside an offscreen application, with config and data folders of
// their own, so nothing touches the user's settings or the display.

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    std::string home = (std::filesystem::temp_directory_path() / "vellicor-core-XXXXXX").string();
    if (!::mkdtemp(home.data())) return 1;
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(home);
    return result;
}
