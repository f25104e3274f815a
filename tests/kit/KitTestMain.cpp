// The UI kit's tests run in an offscreen application with the kit's faces registered and
// config and data folders of their own. Rendered pictures go to the build folder.

#include "ui/kit/Fonts.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    std::string home = (std::filesystem::temp_directory_path() / "vellicor-kit-XXXXXX").string();
    if (!::mkdtemp(home.data())) return 1;
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    QApplication app(argc, argv);
    vellicor::setUpKit();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(home);
    return result;
}
