// The widget tests run in an offscreen application with the kit's faces registered and config
// and data folders of their own. Like the app, closing the last window does not quit.
//
// Each target names its folder (VELLICOR_TEST_HOME, a short word) and may let an explicit
// QT_QPA_PLATFORM win (VELLICOR_TEST_ANY_PLATFORM), so that the window tests can also run on a
// real X server; the others always run offscreen, where their pixels are known.

#include "ui/kit/Fonts.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#ifndef VELLICOR_TEST_HOME
#error "name the test folder with VELLICOR_TEST_HOME"
#endif
#ifndef VELLICOR_TEST_ANY_PLATFORM
#define VELLICOR_TEST_ANY_PLATFORM 0
#endif

namespace {

// The offscreen platform notes that it cannot pass size hints on for fixed-size windows, raise
// a window or grab the keyboard for a popup; that says nothing about what is tested.
QtMessageHandler qtHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints")) ||
        message.contains(QLatin1String("does not support raise")) ||
        message.contains(QLatin1String("does not support grabbing")))
        return;
    if (qtHandler) qtHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    qtHandler = qInstallMessageHandler(quietHandler);
    std::string home =
        (std::filesystem::temp_directory_path() / ("vellicor-" VELLICOR_TEST_HOME "-XXXXXX"))
            .string();
    if (!::mkdtemp(home.data())) return 1;
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", VELLICOR_TEST_ANY_PLATFORM ? 0 : 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    vellicor::setUpKit();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(home);
    return result;
}
